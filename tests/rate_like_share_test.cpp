// The rate prompt, the page like and sharing, on the headless harness with scripted dialogs
// and a share that writes real files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "game/tavrik_game_manager.h"
#include "platform/prefs/prefs_store.h"
#include "platform/services/picture_share.h"
#include "platform/services/scripted_dialogs.h"
#include "platform/ui/widgets.h"
#include "scene/game_scene.h"
#include "scene/scene_settings.h"
#include "services/fb_like_to_unlock.h"
#include "services/rate_manager.h"
#include "services/rate_us_popup.h"
#include "services/share_manager.h"
#include "support/harness.h"
#include "ui/game_over_gui.h"
#include "ui/main_menu_gui.h"

namespace fs = std::filesystem;

namespace tvk {
namespace {

using Gs = TavrikGameManager::GameState;

// Trace sink that keeps every record it is given, so a test can ask afterwards what was reported.
// The event name is stored inside the record under "ev", replacing a field of that name if the
// caller passed one.
struct Events final : Trace {
    void emit(std::string_view ev, nlohmann::json fields) override {
        fields["ev"] = ev;
        all.push_back(std::move(fields));
    }
    // Returns copies in the order they were emitted, so a result stays unchanged while more events
    // come in. Reading j["ev"] on a const record needs the key to exist; emit() sees to that.
    std::vector<nlohmann::json> of(std::string_view ev) const {
        std::vector<nlohmann::json> out;
        for (const auto& j : all)
            if (j["ev"] == ev) out.push_back(j);
        return out;
    }
    std::vector<nlohmann::json> all;
};

// A launch: the manager, the rate prompt and the page like, with dialogs held open until a
// test answers them.
struct Launch {
    // The prefs are filled before the scene loads, so the components meet them as values left by
    // an earlier launch.
    explicit Launch(int every, const std::map<std::string, std::string>& strings = {},
                    const std::map<std::string, int>& ints = {}) {
        for (auto& [k, v] : strings)
            h.prefs().setString(k, v);
        for (auto& [k, v] : ints)
            h.prefs().setInt(k, v);
        // The raw pointer is taken before the move: h.rt owns the dialogs from then on, and
        // `dialogs` is only a view for the tests to answer and inspect them.
        auto scripted = std::make_unique<ScriptedDialogs>();
        scripted->hold = true;
        dialogs = scripted.get();
        h.rt.dialogs = std::move(scripted);
        // Called after the swap above, so the services are wired to the scripted dialogs and not
        // to whatever h.rt held before.
        h.rt.wireServices();
        h.engine().setTrace(&events);
        h.load("Game", [every](Engine& e) {
            e.createObject("GameManager")->addComponent<TavrikGameManager>();
            auto* rate = e.createObject("RateUsPopup")->addComponent<RateUsPopup>();
            // These fields are set after addComponent() has returned but before the first frame,
            // so the component must not depend on them while it is being added.
            rate->showEveryXSeconds = every;
            rate->androidAppURL = "https://store.example.org/tavrik";
            rate->appleID = "12345";
            e.createObject("FBLikeToUnlock")->addComponent<FBLikeToUnlock>()->facebookURL =
                "https://social.example.org/tavrik";
        });
        // The first frame has already run when a test body starts. With a limit of 0 the offer is
        // therefore on screen before the test can change any state.
        h.step();
    }
    // `events` is declared after `h` and so is destroyed before it. Detaching here keeps the
    // engine from reporting into a dead object while it is torn down.
    ~Launch() { h.engine().setTrace(nullptr); }

    // Runs frames for `s` seconds of game time.
    void play(double s) {
        // The small tolerance keeps rounding in the summed frame times from costing an extra
        // frame. The loop ends only because time().time moves on, so it needs a running clock.
        double until = h.engine().time().time + s;
        while (h.engine().time().time < until - 1e-9)
            h.step();
    }
    // Reads the stored count, not a field of the component, so it gives what a later launch would
    // find.
    int counted() { return h.prefs().getInt("POPUPSECONDS"); }
    // Steps until the first offer; returns the count in the frame before it, or -1.
    int countBeforeOffer(double maxSeconds) {
        double until = h.engine().time().time + maxSeconds;
        int before = counted();
        while (h.engine().time().time < until) {
            // Sampled ahead of the step because the offer resets the count in its own frame. With
            // a limit of 60 the last second and the reset fall into one step, so 59 is the highest
            // value seen here. No dialog may have been shown before the call, or the first step
            // already returns.
            before = counted();
            h.step();
            if (!dialogs->dialogs().empty()) return before;
        }
        return -1;
    }
    std::string status() { return h.prefs().getString("RATEPOPUPPREF"); }
    // Dereferences the static instance, so a RateUsPopup has to be alive.
    RateUsPopup& rate() { return *RateUsPopup::instance.get(); }
    // Writes the state directly, without playing a run; the prompt sees it from the next frame on.
    void setState(Gs s) { TavrikGameManager::instance->gameState = s; }

    testing::Harness h;
    // Not owned; valid for as long as h.rt keeps the dialogs it was given.
    ScriptedDialogs* dialogs = nullptr;
    Events events;
};

TEST(RatePrompt, OffersRightAfterTheLimitWithTheFixedTexts) {
    Launch l(60);
    l.play(59.9);
    EXPECT_EQ(l.dialogs->dialogs().size(), 0u);
    // Each wait of a second ends at the first frame after it, so the 60th second is counted
    // a little after 60 s of game time; the offer comes in that same frame.
    EXPECT_EQ(l.countBeforeOffer(2), 59);
    ASSERT_EQ(l.dialogs->dialogs().size(), 1u);
    const Dialog& d = l.dialogs->dialogs()[0];
    EXPECT_EQ(d.title, "Like this game?");
    EXPECT_EQ(d.text, "Please rate to support future updates!");
    ASSERT_EQ(d.buttons.size(), 3u);
    // Each button stands at its answer's index.
    const std::pair<RateAnswer, const char*> labels[] = {{RateAnswer::Rated, "Rate"},
                                                         {RateAnswer::RemindLater, "Later"},
                                                         {RateAnswer::Declined, "Decline"}};
    for (auto [answer, label] : labels) {
        EXPECT_EQ(d.buttons[size_t(rateButtonOf(answer))].label, label);
        EXPECT_EQ(rateAnswerOf(rateButtonOf(answer)), answer);
    }
    // Closing the dialog presses no button, yet it maps to an answer of its own.
    EXPECT_EQ(rateAnswerOf(kDialogClosed), RateAnswer::Closed);
    EXPECT_EQ(l.rate().card().appleId, "12345");
    EXPECT_EQ(l.rate().card().androidUrl, "https://store.example.org/tavrik");
    // The rate button leads to the store page at its press.
    ASSERT_TRUE(d.buttons[0].pressed);
    // Running the button's handler opens the page but does not answer the dialog, which is why
    // `showing` is still true at the end.
    d.buttons[0].pressed();
    EXPECT_EQ(l.h.urls().opened(), std::vector<std::string>{"https://store.example.org/tavrik"});
    // The count goes back to zero with the offer itself, not with the answer.
    EXPECT_EQ(l.counted(), 0);
    EXPECT_TRUE(l.rate().showing);
}

TEST(RatePrompt, SecondsOfAnEarlierLaunchCount) {
    Launch l(60, {}, {{"POPUPSECONDS", 45}});
    // 45 stored seconds leave 15 to go: after 14.9 s the count is still below 60, and the next
    // full second brings the offer.
    l.play(14.9);
    EXPECT_EQ(l.dialogs->dialogs().size(), 0u);
    EXPECT_EQ(l.countBeforeOffer(2), 59);
}

TEST(RatePrompt, TheLimitReachedMidRunWaitsForTheRunsEnd) {
    Launch l(60);
    l.setState(Gs::game);
    l.play(75);
    EXPECT_EQ(l.dialogs->dialogs().size(), 0u);
    // After 75 s of a run the count stands at 60: it stops at the limit while the offer waits, and
    // one frame after the run ends the offer comes and clears it.
    EXPECT_EQ(l.counted(), 60);
    l.setState(Gs::gameover);
    l.h.step();
    EXPECT_EQ(l.dialogs->dialogs().size(), 1u);
    EXPECT_EQ(l.counted(), 0);
}

TEST(RatePrompt, NoCountingWhileTheClockStandsStill) {
    Launch l(60);
    ASSERT_TRUE(l.h.stepUntil([&] { return l.counted() == 10; }));
    l.h.engine().setTimeScale(0);
    // Steps by frames and not with play(), which waits for game time to pass.
    l.h.step(3000);
    EXPECT_EQ(l.counted(), 10);
}

TEST(RatePrompt, ZeroSecondsOffersAtOnceUnlessARunIsUnderWay) {
    {
        Launch l(0);
        EXPECT_EQ(l.dialogs->dialogs().size(), 1u);
    }
    // The offer came in the constructor's frame, before the state is set to a run, so the single
    // dialog is that one and the 100 frames add none.
    Launch running(0, {}, {});
    running.setState(Gs::game);
    running.h.step(100);
    EXPECT_EQ(running.dialogs->dialogs().size(), 1u) << "offered in the first frame";
}

TEST(RatePrompt, TheFourAnswers) {
    // One row per answer. Closed is the odd one: it stores nothing and leaves `showing` true, and
    // that is what stops another offer in the same launch.
    struct Case {
        RateAnswer answer;
        const char* stored;  // "" when nothing is written
        bool showingAfter;
        bool asksAgain;  // after another limit's worth of play
    };
    const Case cases[] = {
        {RateAnswer::Rated, "RATED", false, false},
        {RateAnswer::RemindLater, "REMIND", false, true},
        {RateAnswer::Declined, "DECLINE", false, false},
        {RateAnswer::Closed, "", true, false},
    };
    for (const Case& c : cases) {
        Launch l(10);
        l.play(10.1);
        ASSERT_EQ(l.dialogs->dialogs().size(), 1u);
        ASSERT_TRUE(l.dialogs->answer(rateButtonOf(c.answer)));
        // The effects of an answer are checked one frame after it is given.
        l.h.step();
        EXPECT_EQ(l.status(), c.stored) << rateAnswerName(c.answer);
        EXPECT_EQ(l.rate().showing, c.showingAfter) << rateAnswerName(c.answer);
        // 25 s is more than two further limits of 10 s. RemindLater still gives two dialogs and
        // not three, because the second is held open unanswered.
        l.play(25);
        EXPECT_EQ(l.dialogs->dialogs().size(), c.asksAgain ? 2u : 1u) << rateAnswerName(c.answer);
        auto traced = l.events.of("dialog");
        ASSERT_FALSE(traced.empty());
        EXPECT_EQ(traced[0]["kind"], "rate");
        EXPECT_EQ(traced[0]["answer"], rateAnswerName(c.answer));
    }
}

TEST(RatePrompt, AnAnswerOtherThanRemindEndsTheAskingInLaterLaunches) {
    for (const char* stored : {"RATED", "DECLINE", "garbage", ""}) {
        // With a limit of 0 an offer would come in the first frame, so no dialog after 5 s means
        // the stored value stopped it. An unknown word such as "garbage" stops it just as RATED
        // does, and the seconds are not counted either.
        Launch l(0, {{"RATEPOPUPPREF", stored}});
        l.play(5);
        EXPECT_EQ(l.dialogs->dialogs().size(), 0u) << stored;
        EXPECT_EQ(l.counted(), 0) << stored;
    }
}

TEST(RatePrompt, ClosedWithoutAChoiceOffersAtTheNextLaunch) {
    std::map<std::string, int> carried;
    {
        // The inner scope ends the first launch before the next begins; both use the same static
        // instances.
        Launch l(10);
        l.play(10.1);
        l.dialogs->answer(kDialogClosed);
        // The offer reset the count to 0. Twelve more seconds bring it to 10 and no further, since
        // the unanswered prompt blocks a new offer. Carried over, that 10 already meets the limit,
        // so the next launch offers in its first frame.
        l.play(12);
        carried["POPUPSECONDS"] = l.counted();
        EXPECT_EQ(carried["POPUPSECONDS"], 10);
    }
    Launch next(10, {}, carried);
    EXPECT_EQ(next.dialogs->dialogs().size(), 1u);
}

TEST(RatePrompt, GarbageCountsGiveTheDefaults) {
    {
        // A negative count is taken as 0: the offer comes within 11 s, with 9 counted before it.
        Launch negative(10, {}, {{"POPUPSECONDS", -2000000000}});
        EXPECT_EQ(negative.countBeforeOffer(11), 9);
    }
    // The largest int is already past the limit, so the offer comes in the first frame and the
    // count starts again from 0 without being added to.
    Launch huge(10, {}, {{"POPUPSECONDS", 2147483647}});
    EXPECT_EQ(huge.dialogs->dialogs().size(), 1u);
    EXPECT_EQ(huge.counted(), 0);
}

TEST(RatePrompt, OneRoutineForTheWholeLaunchAcrossReloads) {
    Launch l(60);
    // About 20 s are counted before the reload, which leaves 40. If the reload restarted the
    // count, 60 s would be needed, the 41 s below would run out and the helper would return -1.
    l.play(20.05);
    l.h.engine().reloadScene();
    l.h.step();
    // The reload builds the scene again, RateUsPopup included, so a surviving copy from before
    // would show up here as a second object.
    EXPECT_EQ(l.h.engine().findAll("RateUsPopup").size(), 1u);
    EXPECT_EQ(l.countBeforeOffer(41), 59);
}

// ---- the page like ----

TEST(PageLike, FirstLikeOpensThePageThanksAfterTwoSecondsAndRecords) {
    // The limit of 1000 s keeps the rate prompt out of the page-like tests, so the dialogs they
    // look at are not its own.
    Launch l(1000);
    l.h.clock().setUtcMicroseconds(1'798'070'412'900'000);  // 12.9 s past a minute
    FBLikeToUnlock& like = *FBLikeToUnlock::instance.get();
    like.LikePage();
    EXPECT_EQ(l.h.urls().opened(), std::vector<std::string>{"https://social.example.org/tavrik"});
    // 1.9 s and then 0.2 s step across the two-second wait: nothing is recorded or shown before it
    // ends, and both have happened after it.
    l.play(1.9);
    EXPECT_FALSE(like.Liked());
    EXPECT_TRUE(l.dialogs->messages().empty());
    l.play(0.2);
    ASSERT_EQ(l.dialogs->messages().size(), 1u);
    EXPECT_EQ(l.dialogs->messages()[0].first, "Thanks!");
    EXPECT_EQ(l.dialogs->messages()[0].second,
              "Thanks for liking our page! Enjoy the game without ads for one hour!");
    EXPECT_EQ(l.h.prefs().getInt("FACEBOOKLIKED"), 1);
    // The fraction is dropped: 1'798'070'412.9 s is stored as 1'798'070'412.
    EXPECT_EQ(l.h.prefs().getInt("FACEBOOKLIKEDDATE"), 1'798'070'412);
    EXPECT_EQ(l.events.of("dialog").at(0)["kind"], "message");
    EXPECT_EQ(l.events.of("url").at(0)["url"], "https://social.example.org/tavrik");
}

TEST(PageLike, WhenLikedOnlyTheDateIsRefreshed) {
    // Any non-zero value is meant to count as liked, hence 7 and not 1. The old date 5 must give
    // way to the clock's time, with no page opened and no thanks shown.
    Launch l(1000, {}, {{"FACEBOOKLIKED", 7}, {"FACEBOOKLIKEDDATE", 5}});
    FBLikeToUnlock& like = *FBLikeToUnlock::instance.get();
    like.LikePage();
    l.play(3);
    EXPECT_TRUE(l.h.urls().opened().empty());
    EXPECT_TRUE(l.dialogs->messages().empty());
    EXPECT_EQ(l.h.prefs().getInt("FACEBOOKLIKEDDATE"), l.h.clock().utcSeconds());
}

TEST(PageLike, CurrentTimeInWholeSecondsAndTheAdFreeHour) {
    Launch l(1000);
    FBLikeToUnlock& like = *FBLikeToUnlock::instance.get();
    // Fractions are cut towards zero, so -12.9 s gives -12 and not -13. 2^55 microseconds are
    // about 36 billion seconds, more than an int32_t holds, and give INT32_MAX instead of
    // wrapping.
    for (auto [micros, seconds] : {std::pair<int64_t, int32_t>{12'900'000, 12},
                                   {-12'900'000, -12},
                                   {int64_t(1) << 55, INT32_MAX}}) {
        l.h.clock().setUtcMicroseconds(micros);
        EXPECT_EQ(like.GetCurrentTime(), seconds) << micros;
    }
    l.h.clock().setUtcSeconds(1'800'000'000);
    EXPECT_FALSE(like.adFree());
    like.SetPageLiked();
    l.play(2.1);
    EXPECT_TRUE(like.adFree());
    // 3600 s is the hour the thanks message promises; once it has passed, the ads are back.
    l.h.clock().advance(3600);
    l.play(2.1);
    EXPECT_FALSE(like.adFree());
}

// ---- sharing ----

struct TempDir {
    // Only picks a free name and clears what may be left under it; it does not create the folder.
    // The process id separates test processes running side by side, the counter separates uses
    // within one.
    TempDir() {
        path = fs::temp_directory_path() /
               ("tavrik-share-" + std::to_string(getpid()) + "-" + std::to_string(++count));
        fs::remove_all(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
    static inline int count = 0;
};

// Binary mode keeps the bytes of a picture as they are. A file that cannot be opened reads as an
// empty string.
std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(Share, PngKeepsThePixelsAndCarriesTheTextInItsTextChunk) {
    PixelImage img;
    img.width = 3;
    img.height = 2;
    img.rgba = {255, 0,  0,  255, 0,  255, 0,  255, 0,  0,  255, 255,
                10,  20, 30, 255, 40, 50,  60, 255, 70, 80, 90,  255};
    const std::string text = "Ich bin süchtig nach Tavrik! 我迷上了Tavrik！";
    std::vector<uint8_t> png = encodePngWithText(img, "Description", text);
    std::string bytes(png.begin(), png.end());
    // The length 20 is given because the literal contains zero bytes and would otherwise end at
    // the first. It is 4 for the chunk type, 11 for the keyword and 5 zeros: the keyword's end,
    // the compression flag and method, an empty language tag and an empty translated keyword. The
    // text follows uncompressed.
    EXPECT_NE(bytes.find(std::string("iTXtDescription\0\0\0\0\0", 20) + text), std::string::npos);
    int w = 0, h = 0;
    // Asks for 4 channels whatever the file holds, so the result can be compared byte by byte with
    // the 3 x 2 x 4 = 24 source bytes.
    unsigned char* px = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, nullptr, 4);
    ASSERT_NE(px, nullptr) << "a valid PNG (every chunk's check sum holds)";
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_TRUE(std::equal(img.rgba.begin(), img.rgba.end(), px));
    stbi_image_free(px);
}

TEST(Share, NeverReplacesAFileThatIsNotOurs) {
    TempDir dir;
    fs::create_directories(dir.path);
    // One fixed time for all calls gives them the same base name, which forces the numbered names.
    std::time_t when = 1'798'070'400;
    std::vector<uint8_t> bytes = {1, 2, 3};
    std::string error;
    fs::path first = writeNewPicture(dir.path, "game", when, bytes, &error);
    ASSERT_FALSE(first.empty()) << error;
    EXPECT_EQ(first.filename().string().rfind("game-share-", 0), 0u) << first;
    // Without a prefix the name starts at the word.
    fs::path bare = writeNewPicture(dir.path / "bare", "", when, bytes, &error);
    EXPECT_EQ(bare.filename().string().rfind("share-", 0), 0u) << bare;
    // Someone else's file and a link to elsewhere take the next names.
    { std::ofstream(first.parent_path() / (first.stem().string() + "-2.png")) << "theirs"; }
    // The link's target exists and has content, so writing through the link would show as a
    // changed "keep".
    fs::path elsewhere = dir.path / "elsewhere";
    { std::ofstream(elsewhere) << "keep"; }
    fs::create_symlink(elsewhere, first.parent_path() / (first.stem().string() + "-3.png"));
    // The plain name, -2 and -3 are taken, so the picture goes to -4.
    fs::path next = writeNewPicture(dir.path, "game", when, bytes, &error);
    EXPECT_EQ(next.filename().string(), first.stem().string() + "-4.png");
    EXPECT_EQ(fileText(first.parent_path() / (first.stem().string() + "-2.png")), "theirs");
    EXPECT_EQ(fileText(elsewhere), "keep");
    EXPECT_EQ(fileText(first), std::string("\1\2\3"));

    // A file where our folder should be is an error, not a write.
    fs::path blocked = dir.path / "Tavrik";
    { std::ofstream(blocked) << "not a folder"; }
    EXPECT_TRUE(writeNewPicture(blocked, "game", when, bytes, &error).empty());
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(fileText(blocked), "not a folder");
}

// From the game-over screen's button to a file: exactly the share text, the trace event, and
// the menu's rate and like buttons reaching their pages.
TEST(Share, TheGameScreensReachTheServices) {
    // Declared before the harness and so destroyed after it: the folder is removed only once
    // nothing can write there any more.
    TempDir dir;
    testing::Harness h;
    PictureShare::Config config;
    config.folder = dir.path / "Tavrik";
    h.rt.share = std::make_unique<PictureShare>(config);
    h.rt.dialogs = std::make_unique<ScriptedDialogs>();
    h.rt.wireServices();
    Events events;
    h.engine().setTrace(&events);
    h.load(kGameSceneName, buildGameScene);
    h.step();

    MainMenuGUI::instance->OnRateButtonClick();
    EXPECT_EQ(h.urls().opened().back(), SceneSettings{}.storeUrl);
    EXPECT_NE(SceneSettings{}.storeUrl.find("example.org"), std::string::npos);

    GameObject* likeButton = h.find("LikeButton");
    ASSERT_NE(likeButton, nullptr);
    likeButton->getComponent<Button>()->click();
    EXPECT_EQ(h.urls().opened().back(), SceneSettings{}.pageUrl);
    // The result is not needed, as the next line checks the same condition. The wait covers the
    // delay between the press and the recorded like.
    h.stepUntil([&] { return !likeButton->activeSelf(); }, 600);
    EXPECT_FALSE(likeButton->activeSelf()) << "the like button leaves once liked";

    h.find("GameOverGUI")->setActive(true);
    // The screen is activated and given a frame before its instance is used.
    h.step();
    ASSERT_TRUE(GameOverGUI::instance);
    GameOverGUI::instance->OnShareButtonClick();
    // The picture is not there when the click returns; the share event tells when it is done and
    // names the file.
    ASSERT_TRUE(h.stepUntil([&] { return !events.of("share").empty(); }, 10));
    std::string file = events.of("share")[0]["file"];
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(fs::path(file).parent_path(), dir.path / "Tavrik");
    std::string shared = ShareManager::instance->shareMessage;
    EXPECT_FALSE(shared.empty());
    // A plain search in the file's bytes works because the text chunk is not compressed.
    EXPECT_NE(fileText(file).find(shared), std::string::npos);
    // `events` goes out of scope before `h`, so the engine must let go of it first.
    h.engine().setTrace(nullptr);
}

// When the desktop cannot open the page (its helper exits with an error), the menu says so in
// the interface language for a moment; an opening that works says nothing.
TEST(PageLike, APageTheMenuCouldNotOpenIsToldOnTheMenu) {
    testing::Harness h;
    // Set before the scene loads, so its texts come up in German.
    h.engine().services().deviceLanguage = "German";
    h.load(kGameSceneName, buildGameScene);
    h.step();
    GameObject* notice = h.find("MainMenuGUI")->findChild("Notice");
    GameObject* hint = h.find("MainMenuGUI")->findChild("Hint");
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(hint, nullptr);
    const std::string failed = "Die Seite konnte nicht geöffnet werden";
    // Presses a menu button and runs one frame, so the notice has had its chance to change before
    // it is checked.
    auto press = [&](const char* button) {
        h.find("MainMenuGUI")->findChild(button)->getComponent<Button>()->click();
        h.step();
    };
    // The working case comes first: the same press must leave the notice hidden while pages can be
    // opened.
    press("RateButton");
    EXPECT_FALSE(notice->activeSelf());

    h.urls().setFailing(true);
    for (const char* button : {"RateButton", "LikeButton"}) {
        SCOPED_TRACE(button);
        press(button);
        ASSERT_TRUE(notice->activeInHierarchy());
        EXPECT_EQ(notice->getComponent<TextLabel>()->text, failed);
        EXPECT_FALSE(hint->activeSelf()) << "the hint under the notice steps aside";
        // At about 60 frames a second this is just over two seconds. The notice is gone and the
        // hint back by then, so the second button starts from the same state as the first.
        h.step(125);
        EXPECT_FALSE(notice->activeSelf()) << "gone after about two seconds";
        EXPECT_TRUE(hint->activeSelf());
    }
}

// A double tap on Like or Share acts once: one page, one thank-you, one picture.
TEST(Share, ADoubleTapOnLikeOrShareActsOnce) {
    TempDir dir;
    testing::Harness h;
    PictureShare::Config config;
    config.folder = dir.path / "Tavrik";
    h.rt.share = std::make_unique<PictureShare>(config);
    auto dialogs = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs* shown = dialogs.get();
    h.rt.dialogs = std::move(dialogs);
    h.rt.wireServices();
    Events events;
    h.engine().setTrace(&events);
    h.load(kGameSceneName, buildGameScene);
    h.step(2);

    Button* like = h.find("LikeButton")->getComponent<Button>();
    like->click();
    // Six frames lie between the taps, well inside the two-second wait, so the second tap comes
    // before the like is recorded.
    h.step(6);
    like->click();
    // Long enough for the thanks of a second tap to appear too, had it been accepted.
    h.step(200);
    EXPECT_EQ(h.urls().opened(), std::vector<std::string>{SceneSettings{}.pageUrl});
    EXPECT_EQ(shown->messages().size(), 1u);

    h.find("GameOverGUI")->setActive(true);
    h.step();
    Button* share = h.find("GameOverGUI")->findChild("ShareButton")->getComponent<Button>();
    share->click();
    share->click();  // before the first is written
    h.step(30);
    EXPECT_EQ(events.of("share").size(), 1u);
    size_t files = 0;
    // Counts files as well as events: a second picture would get a name of its own instead of
    // replacing the first, so it could not hide.
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(dir.path / "Tavrik"))
        ++files;
    EXPECT_EQ(files, 1u);
    h.engine().setTrace(nullptr);
}

}  // namespace
}  // namespace tvk
