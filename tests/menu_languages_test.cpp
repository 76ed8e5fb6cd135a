// The main menu in every interface language: its texts are translated and every glyph is
// covered by the fonts found on the machine.
#include <gtest/gtest.h>

#include "platform/ui/draw_list.h"
#include "platform/ui/font_library.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/widgets.h"
#include "scene/game_scene.h"
#include "support/harness.h"
#include "ui/increase_text.h"
#include "ui/main_menu_gui.h"

namespace tvk {
namespace {

// Loads the game scene under a chosen device language and checks the texts the interface then
// holds. The parameterized test builds a UI draw list, then walks the main menu's object tree and
// asks the font library which glyphs of each label it lacks. The other tests compare texts between
// languages, reading them through the instance pointers that the scene's objects provide. A test
// that picks a language sets it on the harness before load(), because the texts are expected to
// follow the language in force at loading.
class MenuLanguages : public ::testing::TestWithParam<const char*> {};

TEST_P(MenuLanguages, MainMenuHasNoMissingGlyph) {
    testing::Harness h;
    h.rt.engine.services().deviceLanguage = GetParam();
    h.load(kGameSceneName, buildGameScene);
    h.step(30);

    // Static, so the language runs within one process share a single library.
    static FontLibrary fonts;
    ASSERT_TRUE(fonts.available());
    UiRenderer ui(fonts);
    UiDrawList list;
    ui.buildUiDrawList(h.engine(), 1280, 720, list);
    EXPECT_FALSE(list.batches.empty());

    GameObject& menu = MainMenuGUI::instance->gameObject();
    std::vector<GameObject*> todo{&menu};
    int labels = 0;
    while (!todo.empty()) {
        GameObject* o = todo.back();
        todo.pop_back();
        for (GameObject* c : o->children())
            todo.push_back(c);
        TextLabel* t = o->getComponent<TextLabel>();
        if (!t || t->text.empty()) continue;
        ++labels;
        EXPECT_TRUE(fonts.missingGlyphs(t->text).empty()) << GetParam() << ": " << t->text;
    }
    // Keeps the walk from passing on nothing: with no labels found, the loop would not check a
    // single glyph.
    EXPECT_GE(labels, 8);
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuLanguages,
                         ::testing::Values("English", "German", "Spanish", "French", "Italian",
                                           "Japanese", "Portuguese", "Russian", "Turkish",
                                           "Vietnamese", "ChineseSimplified"));

TEST(MenuLanguagesTranslated, ThePlayCaptionFollowsTheDeviceLanguage) {
    auto caption = [](const char* language) {
        testing::Harness h;
        h.rt.engine.services().deviceLanguage = language;
        h.load(kGameSceneName, buildGameScene);
        GameObject* play = MainMenuGUI::instance->gameObject().findChild("PlayButton");
        return play->findChild("Caption")->getComponent<TextLabel>()->text;
    };
    // Korean is expected to show the English caption. The German check below proves that captions
    // can differ at all, so this equality means something.
    EXPECT_EQ(caption("Korean"), caption("English"));
    EXPECT_NE(caption("German"), caption("English"));
    EXPECT_EQ(caption("ChineseTraditional"), caption("ChineseSimplified"));
}

TEST(MenuLanguagesTranslated, ThePopupMessagesAreInTheLanguageOfTheFirstLoad) {
    testing::Harness english;
    english.load(kGameSceneName, buildGameScene);
    // Copied by value, so the final comparison does not depend on what instance refers to after
    // the German load.
    std::vector<std::string> inEnglish = IncreaseText::instance->messages;
    testing::Harness german;
    german.rt.engine.services().deviceLanguage = "German";
    german.load(kGameSceneName, buildGameScene);
    ASSERT_EQ(IncreaseText::instance->messages.size(), 3u);
    EXPECT_NE(IncreaseText::instance->messages, inEnglish);
}

}  // namespace
}  // namespace tvk
