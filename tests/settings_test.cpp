// The settings card and what it keeps: the switches, the language, the player's name; and
// what a share says and shows once a run has ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/background_music.h"
#include "audio/sounds_manager.h"
#include "game/game_events_collection.h"
#include "game/player_name.h"
#include "game/player_settings.h"
#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/localization.h"
#include "platform/core/random.h"
#include "platform/engine/game_object.h"
#include "platform/services/picture_share.h"
#include "platform/services/share_service.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"
#include "scene/game_scene.h"
#include "services/share_manager.h"
#include "support/harness.h"
#include "ui/gui_manager.h"
#include "ui/main_menu_gui.h"
#include "ui/pause_gui.h"
#include "ui/settings_gui.h"

namespace tvk {
namespace {

// Presses the controls of a loaded game scene and compares the places that must agree afterwards:
// the stored preferences, the live audio or localization state, and the labels on the card. The
// name rules and the digit grouping are checked as plain functions, without a scene. Sharing is
// followed from both ends: a recording service shows what the game asks for, and a PictureShare
// fed with one-shade frames shows which frame a share ends up with. Some audio state is static and
// outlives a harness, so it is put back for the next test.
std::string caption(GameObject& screen, const char* button) {
    GameObject* b = screen.findChild(button);
    return b ? b->findChild("Caption")->getComponent<TextLabel>()->text : std::string("?");
}

// The rows stand on both sides of each rule: 16 letters pass and 17 fail, and "---" fails although
// a hyphen is fine inside "Jean-Luc_7 x", because a name needs at least one letter or digit.
TEST(PlayerName, WhatANameMayHold) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"SwiftOtter42", true},
        {"a", true},
        {"Jean-Luc_7 x", true},
        {"Đức Trí", true},
        {"Ёжик", true},
        {"\xe5\xa4\xaa\xe9\x83\x8e", true},              // 太郎
        {"\xe3\x81\x9f\xe3\x82\x8d\xe3\x81\x86", true},  // たろう
        {"ABCDEFGHIJKLMNOP", true},                      // 16
        {"ABCDEFGHIJKLMNOPQ", false},                    // 17
        {"", false},
        {" lead", false},
        {"trail ", false},
        {"---", false},  // no letter or digit
        {"a/b", false},
        {"a'b", false},
        {"tab\there", false},
        {"emoji\xf0\x9f\x98\x80", false},
        {"\xff\xfe", false},  // not UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(player_name::valid(c.name), c.valid) << c.name;
}

TEST(PlayerName, TypingKeepsWhatANameMayHoldAndCountsCharactersNotBytes) {
    // Sixteen characters of three bytes each: the seventeenth is not taken.
    std::string cjk;
    for (int i = 0; i < 17; ++i)
        cjk = player_name::append(cjk, "\xe5\xa4\xaa");
    EXPECT_EQ(player_name::length(cjk), 16);
    // 16 characters of 3 bytes. A limit counted in bytes would have stopped after the fifth
    // character, at 15.
    EXPECT_EQ(cjk.size(), 48u);
    EXPECT_TRUE(player_name::valid(cjk));

    // Refused characters are skipped one at a time and the rest is still taken: the slash, the
    // exclamation mark and the newline go, the space stays.
    EXPECT_EQ(player_name::append("Ab", "c/d!e\n f"), "Abcde f");
    EXPECT_EQ(player_name::eraseLast("Ab\xc3\xa9"), "Ab");  // é is two bytes, one character
    EXPECT_EQ(player_name::eraseLast(""), "");
    // Only the outer spaces go. This turns typed text into something valid() accepts, since a
    // space at either end makes a name invalid.
    EXPECT_EQ(player_name::finished("  Ann Lee  "), "Ann Lee");
    EXPECT_EQ(player_name::finished("   "), "");

    // The fixed seed repeats the same 200 draws on each run, so a bad name found once is found
    // again.
    SeededRandom random(7);
    for (int i = 0; i < 200; ++i) {
        std::string name = player_name::generate(random);
        EXPECT_TRUE(player_name::valid(name)) << name;
    }
}

// Tests call load() themselves instead of having it in SetUp, which leaves room to change the
// engine first; the language test sets the device's language that way.
class SettingsCard : public ::testing::Test {
  protected:
    void load() {
        // Has to be stored before the scene loads: with the tutorial seen, Play starts the run at
        // once.
        h.prefs().setInt("TUTORIALSHOWN", 1);
        h.load(kGameSceneName, buildGameScene);
        h.step();
        gui = GUIManager::instance.get();
        settings = gui->settingsGUI.get();
        ASSERT_NE(settings, nullptr);
    }
    // The sound switch is static. Left off by a test, it would silence the next harness in the
    // same process.
    void TearDown() override {
        h.engine().shutdown();
        SoundsManager::audioEnabled = true;
    }
    std::string value(const Ref<TextLabel>& label) { return label ? label->text : "?"; }
    // Looks the key up at the moment of the call, so after a change of language the same key gives
    // the new language's words.
    std::string text(const char* key) {
        return std::string(h.engine().services().localization->text(key));
    }

    testing::Harness h;
    // Both pointers belong to the scene load() built. After a reload, go through
    // GUIManager::instance again, as the end of the language test does.
    GUIManager* gui = nullptr;
    SettingsGUI* settings = nullptr;
};

TEST_F(SettingsCard, OpensOverTheMenuAndOverThePauseAndLeavesThemAsTheyWere) {
    load();
    MainMenuGUI& menu = *gui->mainMenuGUI;
    GameObject* open = menu.gameObject().findChild("SettingsButton");
    ASSERT_NE(open, nullptr);
    open->getComponent<Button>()->click();
    h.step();
    EXPECT_TRUE(settings->shown());
    EXPECT_TRUE(menu.gameObject().activeSelf());
    // Escape (or a pad's Back) takes the card's way back.
    settings->gameObject().findChild("CloseButton")->getComponent<Button>()->click();
    // Read without a step in between: closing takes effect within the click.
    EXPECT_FALSE(settings->shown());
    EXPECT_TRUE(menu.gameObject().activeSelf());

    menu.OnPlayButtonClick();
    h.step(2);
    gui->pauseGUI->Activate();
    h.step();
    gui->pauseGUI->gameObject().findChild("SettingsButton")->getComponent<Button>()->click();
    // The card has to open while the time scale is 0, so nothing it needs for that may wait on
    // scaled time.
    h.step(5);
    EXPECT_TRUE(settings->shown());
    EXPECT_EQ(h.engine().time().timeScale, 0.f) << "the run stays paused under the card";
    // With the card over the pause screen, one Escape closes the card alone and must not reach the
    // pause below it, which would resume the run.
    gui->OnEscapeKey();
    EXPECT_FALSE(settings->shown());
    EXPECT_TRUE(gui->pauseGUI->gameObject().activeSelf()) << "the card goes, the pause stays";
    EXPECT_EQ(h.engine().time().timeScale, 0.f);
}

TEST_F(SettingsCard, EverySwitchIsSavedAndShown) {
    load();
    settings->Activate();
    h.step();
    const std::string on = text("settings.on"), off = text("settings.off");
    for (auto* v : {&settings->soundValue, &settings->musicValue, &settings->vibrationValue})
        EXPECT_EQ(value(*v), on);
    // The one switch that starts off. One press on each of the four therefore swaps the expected
    // words: three go to off, this one to on.
    EXPECT_EQ(value(settings->reducedMotionValue), off);

    settings->OnSoundButtonClick();
    settings->OnMusicButtonClick();
    settings->OnVibrationButtonClick();
    settings->OnReducedMotionButtonClick();
    h.step();
    EXPECT_FALSE(SoundsManager::audioEnabled);
    EXPECT_FALSE(player_settings::sound(h.prefs()));
    EXPECT_FALSE(player_settings::music(h.prefs()));
    EXPECT_FALSE(player_settings::vibration(h.prefs()));
    EXPECT_TRUE(player_settings::reducedMotion(h.prefs()));
    for (auto* v : {&settings->soundValue, &settings->musicValue, &settings->vibrationValue})
        EXPECT_EQ(value(*v), off);
    Button* musicButton = settings->gameObject().findChild("MusicButton")->getComponent<Button>();
    EXPECT_TRUE(musicButton->looksDisabled) << "no music is heard with the sound off";
    EXPECT_EQ(value(settings->reducedMotionValue), on);

    // The pause screen's sound button is the same switch, and saves it too.
    gui->pauseGUI->OnSoundButtonClick();
    EXPECT_TRUE(player_settings::sound(h.prefs()));
    h.step();
    EXPECT_EQ(value(settings->soundValue), on);
    // The music itself is still switched off here, as its button was pressed once only. The
    // disabled look follows the sound switch, not the music's own value.
    EXPECT_FALSE(musicButton->looksDisabled);
}

TEST_F(SettingsCard, TheMusicHoldsAndGoesOnWithoutStartingOver) {
    load();
    AudioSource* music = BackgroundMusic::instance->audio.get();
    ASSERT_TRUE(music->isPlaying());
    // Moves the playing position away from 0. Without this a restart and a resume could not be
    // told apart below.
    h.step(30);
    settings->OnMusicButtonClick();
    h.step();
    EXPECT_TRUE(music->isPaused());
    // The music switch pauses its own source and leaves the listener alone; the sound switch is
    // the one that brings the listener's volume to 0.
    EXPECT_EQ(AudioListener::volume(), 1.f) << "the sounds go on";
    const float at = music->time();
    h.step(30);
    settings->OnMusicButtonClick();
    h.step();
    EXPECT_TRUE(music->isPlaying());
    // A track begun anew would stand one frame in, well short of the position reached in the first
    // 30 frames.
    EXPECT_GE(music->time(), at);
    EXPECT_GT(at, 0.f);
}

// Each launch starts with the switches as the player left them.
TEST(SettingsAtLaunch, TheSavedSwitchesHoldFromTheFirstFrame) {
    testing::Harness h;
    // Stored before the load, as an earlier session would have left them; no button is pressed in
    // this test.
    player_settings::setSound(h.prefs(), false);
    player_settings::setMusic(h.prefs(), false);
    h.load(kGameSceneName, buildGameScene);
    h.step(3);
    EXPECT_FALSE(SoundsManager::audioEnabled);
    EXPECT_EQ(AudioListener::volume(), 0.f);
    EXPECT_FALSE(BackgroundMusic::instance->audio->isPlaying());
    // There is no fixture here to clean up, so the test itself restores the static switch and the
    // listener's volume, after the engine has stopped.
    h.engine().shutdown();
    SoundsManager::audioEnabled = true;
    AudioListener::setVolume(1);
}

TEST_F(SettingsCard, TheLanguageChangesAtOnceAndAtTheNextLaunch) {
    h.rt.engine.services().deviceLanguage = "German";
    load();
    GameObject& menu = gui->mainMenuGUI->gameObject();
    // Kept as a copy, because the caption it is read from changes with the language further down.
    const std::string germanPlay = caption(menu, "PlayButton");
    settings->Activate();
    h.step();
    EXPECT_EQ(value(settings->languageValue), text("settings.device"));

    settings->OnLanguageButtonClick();  // the device's, then English first
    h.step();
    EXPECT_EQ(player_settings::language(h.prefs()), "English");
    EXPECT_EQ(value(settings->languageValue), "English");
    EXPECT_EQ(caption(menu, "PlayButton"), "PLAY");
    EXPECT_NE(caption(menu, "PlayButton"), germanPlay);
    EXPECT_EQ(ShareManager::instance->message(), text("share.message"));
    // The captions the menu keeps in front of its numbers follow too.
    EXPECT_EQ(menu.findChild("HighScoreText")
                  ->getComponent<TextLabel>()
                  ->text.rfind(text("menu.best"), 0),
              0u);

    for (int i = 0; i < 5; ++i)
        settings->OnLanguageButtonClick();  // German, Spanish, French, Italian, Japanese
    h.step();
    EXPECT_EQ(player_settings::language(h.prefs()), "Japanese");
    // The preference keeps the language's English name, while the label shows a different text for
    // it.
    EXPECT_EQ(value(settings->languageValue), "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
    EXPECT_EQ(h.engine().services().localization->language(), "Japanese");

    // A reload (a later launch alike) keeps the choice over the device's language.
    h.engine().reloadScene();
    h.step();
    EXPECT_EQ(h.engine().services().localization->language(), "Japanese");

    // Round the list back to the device's.
    for (int i = 0; i < 6; ++i)
        GUIManager::instance->settingsGUI->OnLanguageButtonClick();
    // Twelve presses close the ring: one to English, five more to Japanese and these six. That
    // makes eleven languages and the entry for the device.
    EXPECT_EQ(player_settings::language(h.prefs()), "");
    EXPECT_EQ(h.engine().services().localization->language(), "German");
}

TEST_F(SettingsCard, TheNameIsDrawnAtFirstThenTypedAndSaved) {
    load();
    EXPECT_EQ(player_settings::playerName(h.prefs()), "") << "nothing before the card opens";
    settings->Activate();
    h.step();
    // Opening the card for the first time draws a name and stores it at once, before anything is
    // typed.
    const std::string first = player_settings::playerName(h.prefs());
    EXPECT_TRUE(player_name::valid(first)) << first;
    EXPECT_EQ(value(settings->nameValue), first);
    EXPECT_TRUE(h.engine().input().textWanted());

    // Typed through the keyboard's path: erased whole, then a new one.
    std::string erase(size_t(player_name::length(first)), '\b');
    // One backspace for each character, not each byte, since erasing takes a whole character at a
    // time.
    h.engine().input().addTyped(erase);
    h.step();
    EXPECT_EQ(value(settings->nameValue), "");
    EXPECT_EQ(player_settings::playerName(h.prefs()), first) << "an empty name is not saved";
    h.engine().input().addTyped("Zo\xc3\xab/ 9");
    h.step();
    // Typed input passes the same filter as append(): the slash is dropped, the two-byte letter
    // and the space are kept.
    EXPECT_EQ(value(settings->nameValue), "Zo\xc3\xab 9");
    EXPECT_EQ(player_settings::playerName(h.prefs()), "Zo\xc3\xab 9");

    settings->OnNewNameButtonClick();
    const std::string drawn = player_settings::playerName(h.prefs());
    EXPECT_TRUE(player_name::valid(drawn));
    EXPECT_NE(drawn, "Zo\xc3\xab 9");

    settings->OnCloseButtonClick();
    // Closing gives up the keyboard, so the text typed next finds no field to go to.
    EXPECT_FALSE(h.engine().input().textWanted());
    h.engine().input().addTyped("late");
    h.step();
    EXPECT_EQ(player_settings::playerName(h.prefs()), drawn) << "typing elsewhere edits nothing";
}

// A stand-in for the platform's sharing: what was asked of it.
class RecordingShare final : public ShareService {
  public:
    std::vector<std::string> texts;
    std::vector<bool> holds;
    // Only records the request. The callback is held back until poll(), so a caller cannot count
    // on an answer inside share().
    void share(const std::string& text, ShareCallback done) override {
        texts.push_back(text);
        ShareResult r;
        r.ok = true;
        pending_ = [done, r] { done(r); };
    }
    void holdNextFrame(bool hold) override { holds.push_back(hold); }
    void poll() override {
        // The slot is emptied before the callback runs, so a callback that shares again can fill
        // it without its request being wiped.
        if (pending_) std::exchange(pending_, nullptr)();
    }

  private:
    std::function<void()> pending_;
};

// 999 gets no separator, 100000 gets none in front, and a minus sign does not count as a digit. A
// separator may be several bytes long. The last expected text is split in two because the digits
// 243 would otherwise be read as part of the hex escape.
TEST(ShareText, NumbersAreGroupedAsTheLanguageWritesThem) {
    struct Case {
        long long value;
        const char* separator;
        const char* text;
    } cases[] = {{0, ",", "0"},
                 {999, ",", "999"},
                 {1243, ",", "1,243"},
                 {1243, ".", "1.243"},
                 {1234567, ",", "1,234,567"},
                 {100000, ",", "100,000"},
                 {-1243, ",", "-1,243"},
                 {1243, "\xe2\x80\xaf",
                  "1\xe2\x80\xaf"
                  "243"}};
    for (const Case& c : cases)
        EXPECT_EQ(groupDigits(c.value, c.separator), c.text) << c.value;
}

class ShareAfterARun : public ::testing::TestWithParam<const char*> {};

TEST_P(ShareAfterARun, SaysTheDistanceAndTheBestAndKeepsTheMomentOfDeath) {
    testing::Harness h;
    RecordingShare share;
    // Provided before the scene loads, so that the hold asked for while the scene starts is
    // recorded too.
    h.engine().services().provide<ShareService>(&share);
    h.rt.engine.services().deviceLanguage = GetParam();
    h.prefs().setInt("TUTORIALSHOWN", 1);
    // Far above the 1243 of this run, so the run sets no new best and the message has to name both
    // numbers.
    h.prefs().setInt("HIGHSCORE", 20480);
    h.load(kGameSceneName, buildGameScene);
    h.step();
    const Localization& loc = *h.engine().services().localization;
    ShareManager* sharing = ShareManager::instance.get();
    EXPECT_EQ(sharing->message(), sharing->shareMessage) << "no run yet";
    // Loading the scene releases a picture kept from an earlier run.
    EXPECT_EQ(share.holds, std::vector<bool>{false});

    TavrikGameManager::instance->StartGame();
    h.step();
    // The ball dies at a distance of 1243.
    GameObject& ball = PlayerController::instance->gameObject();
    Vec3 at = ball.position();
    // Distance is the x position over the divider. The extra half keeps the whole number at 1243
    // even if x is off by a little; y and z stay as they were.
    ball.setPosition({1243.5f * float(PlayerController::instance->distanceDivider), at.y, at.z});
    GameEventsCollection::instance->Death();
    h.step();
    EXPECT_EQ(share.holds, (std::vector<bool>{false, true})) << "kept once, in the frame of death";
    h.step(3);
    EXPECT_EQ(share.holds.size(), 2u);

    std::string sep(loc.text("share.thousands"));
    std::string expected(loc.text("share.score"));
    // The 3 is the length of the placeholder "{n}". The separator comes from the language's own
    // table, so one test serves each language.
    expected.replace(expected.find("{n}"), 3, "1" + sep + "243");
    std::string best(loc.text("share.best"));
    best.replace(best.find("{n}"), 3, "20" + sep + "480");
    EXPECT_EQ(sharing->message(), expected + " " + best);
    sharing->share();
    h.step(2);
    ASSERT_EQ(share.texts.size(), 1u);
    EXPECT_EQ(share.texts[0], expected + " " + best);
    // The other languages are compared with text put together from their tables; only English is
    // also checked against a full sentence.
    if (std::string_view(GetParam()) == "English") {
        EXPECT_EQ(expected, "I swung 1,243 m in Tavrik \xe2\x80\x94 can you beat it?");
    }

    // A new best says the distance alone.
    ScoreHandler::instance->highScore = 1243;
    EXPECT_EQ(sharing->message(), expected);
    h.engine().shutdown();
    // The recorder is declared after the harness and destroyed before it, so the engine must not
    // keep a pointer to it.
    h.engine().services().provide<ShareService>(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, ShareAfterARun,
                         ::testing::Values("English", "German", "French", "Russian", "Japanese",
                                           "ChineseSimplified"));

TEST(SharePicture, AKeptFrameIsThePictureOfTheSharesThatFollow) {
    // The process id keeps test processes that run side by side out of each other's folder.
    const std::string folder = ::testing::TempDir() + "settings_share_" + std::to_string(getpid());
    std::vector<PixelImage> shown;
    PictureShare::Config config;
    config.folder = folder;
    config.framesFromWindow = true;
    config.showPanel = [&](const ShareResult&, std::shared_ptr<const PixelImage> picture,
                           const std::string&) { shown.push_back(*picture); };
    PictureShare sharing(config);
    auto frame = [](uint8_t shade) {
        PixelImage p;
        p.width = 4;
        p.height = 2;
        // 4 x 2 pixels of 4 bytes. Each frame has a single shade, so the first byte tells which
        // frame a picture came from.
        p.rgba.assign(32, shade);
        return p;
    };
    EXPECT_FALSE(sharing.wantsFrame());
    sharing.holdNextFrame(true);
    EXPECT_TRUE(sharing.wantsFrame());
    sharing.takeFrame(frame(10));  // the moment of death
    EXPECT_FALSE(sharing.wantsFrame());
    // Must not replace the kept frame: the hold was for one frame and is already filled.
    sharing.takeFrame(frame(20));  // the game-over screen
    sharing.share("one", nullptr);
    sharing.takeFrame(frame(30));
    sharing.share("two", nullptr);
    sharing.takeFrame(frame(40));
    // Forgotten, the shares take the frame shown again.
    sharing.holdNextFrame(false);
    sharing.share("three", nullptr);
    sharing.takeFrame(frame(50));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].rgba[0], 10);
    // The first share does not use the kept frame up; it serves until holdNextFrame(false).
    EXPECT_EQ(shown[1].rgba[0], 10);
    // With nothing kept, a share waits for the next frame: 50, not the 40 that came before it.
    EXPECT_EQ(shown[2].rgba[0], 50);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tvk
