#include "scene/settings_screen.h"

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "scene/palette.h"
#include "scene/screen_kit.h"
#include "ui/settings_gui.h"

namespace tvk {
namespace {

using namespace palette;
using namespace screen_kit;

// Dark enough that the screen it opens over does not read through it.
constexpr Rgba kDim{0.07f, 0.05f, 0.13f, 0.95f};
constexpr Rgba kField{0.17f, 0.15f, 0.26f, 1};

struct Row {
    const char* name;
    const char* key;
};

}  // namespace

// In portrait one column: the switches and the language with their names to the left, then
// the player's name, a new one and done. In landscape the switches make the left column and
// the language and the name the right one, with done under both.
SettingsGUI* buildSettingsScreen(Engine& e) {
    ScreenBuilder b(e);
    b.panel("Backdrop", kDim);
    landscape(b.label("Title", "settings.title", {{0.5f, 0.925f}, {900, 130}}, 96, kLight, -1),
              mid({0, 405}, {1000, 130}));

    const Row rows[] = {{"Sound", "settings.sound"},
                        {"Music", "settings.music"},
                        {"Vibration", "settings.vibration"},
                        {"ReducedMotion", "settings.reducedmotion"},
                        {"Language", "settings.language"}};
    TextLabel* values[5] = {};
    Button* buttons[5] = {};
    for (int i = 0; i < 5; ++i) {
        const float y = 0.84f - 0.085f * float(i);
        const std::string caption = std::string(rows[i].name) + "Caption";
        const std::string button = std::string(rows[i].name) + "Button";
        TextLabel* name =
            b.label(caption.c_str(), rows[i].key, {{0.3f, y}, {560, 110}}, 48, kLight, -1);
        name->alignment = TextAlignment::Right;
        name->sizeGroup = "settings.names";
        buttons[i] = b.button(button.c_str(), "settings.on", {{0.76f, y}, {400, 130}}, 48, kButton,
                              -1, "settings.values");
        // The card sets the value every frame.
        values[i] = buttons[i]->gameObject().getComponentInChildren<TextLabel>();
        values[i]->localizationKey.clear();
        // In landscape the language heads the right column.
        const float ly = i < 4 ? 255 - 155 * float(i) : 255;
        landscape(name, i < 4 ? mid({-560, ly}, {620, 110}) : mid({230, ly}, {400, 110}));
        landscape(buttons[i], i < 4 ? mid({-110, ly}, {240, 130}) : mid({680, ly}, {440, 130}));
    }

    landscape(b.label("NameCaption", "settings.name", {{0.5f, 0.43f}, {900, 90}}, 48, kLight, -1),
              mid({480, 100}, {760, 90}));
    TextLabel* name =
        landscape(b.label("NameText", nullptr, {{0.5f, 0.375f}, {800, 110}}, 60, kGold, -1),
                  mid({480, -10}, {640, 110}));
    name->plate = kField;
    Button* newName = landscape(b.button("NewNameButton", "settings.newname",
                                         {{0.5f, 0.295f}, {520, 130}}, 48, kButton, -1),
                                mid({480, -160}, {460, 130}));
    Button* done = landscape(b.button("CloseButton", "settings.close", {{0.5f, 0.185f}, {560, 150}},
                                      70, kPlayButton, -1),
                             mid({0, -400}, {420, 130}));
    done->cancel = true;

    GameObject* root = b.screen("SettingsGUI", 24);
    root->getComponent<Canvas>()->blocksPresses = true;
    auto* settings = root->addComponent<SettingsGUI>();
    settings->soundValue = values[0];
    settings->musicValue = values[1];
    settings->vibrationValue = values[2];
    settings->reducedMotionValue = values[3];
    settings->languageValue = values[4];
    settings->nameValue = name;
    onClick(buttons[0], settings, &SettingsGUI::OnSoundButtonClick);
    onClick(buttons[1], settings, &SettingsGUI::OnMusicButtonClick);
    onClick(buttons[2], settings, &SettingsGUI::OnVibrationButtonClick);
    onClick(buttons[3], settings, &SettingsGUI::OnReducedMotionButtonClick);
    onClick(buttons[4], settings, &SettingsGUI::OnLanguageButtonClick);
    onClick(newName, settings, &SettingsGUI::OnNewNameButtonClick);
    onClick(done, settings, &SettingsGUI::OnCloseButtonClick);
    root->setActive(false);
    return settings;
}

}  // namespace tvk
