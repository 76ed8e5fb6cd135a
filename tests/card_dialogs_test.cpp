// The dialogs the window draws as cards of our UI layer, in the whole game scene on the
// headless harness: the rate card's answers and the message card's presses, both through the
// same press routing and keyboard focus the window uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/game_events_collection.h"
#include "game/tavrik_game_manager.h"
#include "platform/engine/engine.h"
#include "platform/services/card_dialogs.h"
#include "platform/services/overlay_turns.h"
#include "platform/services/scripted_dialogs.h"
#include "platform/ui/focus.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"
#include "scene/game_scene.h"
#include "scene/texts.h"
#include "services/ad_networks.h"
#include "services/fb_like_to_unlock.h"
#include "services/rate_us_popup.h"
#include "support/event_trace.h"
#include "support/harness.h"

namespace tvk {
namespace {

// The drawn rectangle of an object of the screens, found by the UI walk.
class RectOf final : public UiVisitor {
  public:
    explicit RectOf(const GameObject* target) : target_(target) {}
    void visit(const UiElement& e) override {
        // The comma ties both assignments to the one condition. The transform takes the rectangle
        // from the element's own space to window coordinates, the ones a press is given in.
        if (e.object == target_) rect = e.transform.apply(e.rect), found = true;
    }
    UiRect rect;
    // Tells an object that was not drawn from one whose rectangle happens to be all zeros.
    bool found = false;

  private:
    const GameObject* target_;
};

// A launch of the game with the window's dialogs.
struct Game {
    Game() {
        auto made = std::make_unique<CardDialogs>(h.engine(), [this](const std::string& text) {
            return translatedText(h.rt.localization, text);
        });
        cards = made.get();
        h.rt.dialogs = std::move(made);
        h.rt.wireServices();
        h.engine().setTrace(&trace);
    }
    ~Game() { h.engine().setTrace(nullptr); }

    // A launch of the game whose rate prompt comes after `rateEvery` seconds of play.
    void launch(int rateEvery, const char* language = "English") {
        h.engine().services().deviceLanguage = language;
        SceneSettings s;
        s.rateEverySeconds = rateEvery;
        // A player who has seen the tutorial: Play starts the run at once.
        h.prefs().setInt("TUTORIALSHOWN", 1);
        h.load(kGameSceneName, gameSceneBuilder(s));
        h.step(2);
    }
    bool waitForRateCard() {
        return h.stepUntil([this] { return cards->dialogOpen(); }, 600);
    }
    UiRect rectOf(const GameObject* o, int w = 720, int hgt = 1280) {
        RectOf find(o);
        std::vector<Canvas*> scratch;
        walkUi(h.engine(), w, hgt, scratch, find);
        EXPECT_TRUE(find.found) << o->name() << " is not shown";
        return find.rect;
    }
    void tap(float x, float y) {
        h.pointer().press(x, y);
        h.step(3);
        h.pointer().release();
        h.step(2);
    }
    void tapOn(const GameObject* o) {
        UiRect r = rectOf(o);
        tap((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    }
    std::string stored() { return h.prefs().getString("RATEPOPUPPREF", "(none)"); }
    // The cards and ads take turns on the screen, as in the window.
    void takeTurns() { h.engine().services().provide<OverlayTurns>(&turns); }
    // Frames as the window runs them: it tells the cards every frame whether a run is played.
    void stepPlaying(int frames) {
        for (int i = 0; i < frames; ++i) {
            TavrikGameManager* gm = TavrikGameManager::instance.get();
            cards->setPlaying(gm && gm->gameState == TavrikGameManager::GameState::game &&
                              h.find("InGameGUI")->activeInHierarchy());
            h.step();
        }
    }

    OverlayTurns turns;  // outlives the cards, which give their turns back when they go
    testing::Harness h;
    testing::EventTrace trace{"dialog"};
    CardDialogs* cards = nullptr;
};

// Each TEST_F gets a Game of its own. The table test uses plain TEST under another suite name,
// because gtest does not let the two kinds share one and that test needs a new Game for every row.
class CardDialogsTest : public ::testing::Test, public Game {};

TEST(CardDialogs, EachWayOfClosingTheRateCardGivesItsAnswer) {
    struct Case {
        const char* way;  // the button pressed, or "Escape"
        RateAnswer answer;
        const char* stored;  // "RATEPOPUPPREF" afterwards
        bool opensStore;
    } cases[] = {
        {"RateButton", RateAnswer::Rated, "RATED", true},
        {"LaterButton", RateAnswer::RemindLater, "REMIND", false},
        {"DeclineButton", RateAnswer::Declined, "DECLINE", false},
        {"CloseButton", RateAnswer::Closed, "(none)", false},
        {"Escape", RateAnswer::Closed, "(none)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        Game g;
        g.launch(1);
        ASSERT_TRUE(g.waitForRateCard());
        ASSERT_TRUE(RateUsPopup::instance->showing);

        // The card is modal: a press on the menu's Shop button below it goes nowhere.
        GameObject* shop = g.h.find("MainMenuGUI")->findChild("ShopButton");
        UiRect r = g.rectOf(shop);
        PressTarget under =
            pressTarget(g.h.engine(), 720, 1280, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        EXPECT_TRUE(under.blocked);
        EXPECT_EQ(under.button, nullptr);

        if (std::string(c.way) == "Escape") {
            ASSERT_TRUE(g.cards->closeTop(true));
            g.h.step();
        } else {
            g.tapOn(&g.cards->dialogButton(rateButtonOf(c.answer))->gameObject());
        }
        EXPECT_FALSE(g.cards->dialogOpen());
        EXPECT_EQ(g.h.find("RateDialog"), nullptr) << "the card is gone";
        EXPECT_EQ(g.stored(), c.stored);
        EXPECT_EQ(RateUsPopup::instance->showing, c.answer == RateAnswer::Closed);
        ASSERT_EQ(g.trace.events.size(), 1u);
        EXPECT_EQ(g.trace.events[0]["kind"], "rate");
        EXPECT_EQ(g.trace.events[0]["answer"], rateAnswerName(c.answer));
        ASSERT_EQ(g.h.urls().opened().size(), size_t(c.opensStore ? 1 : 0));
        if (c.opensStore) {
            EXPECT_EQ(g.h.urls().opened().back(), SceneSettings{}.storeUrl);
        }
    }
}

// The desktop cannot open the store page (its helper exits with an error): the screen behind
// the card says so in the interface language for a moment, as the menu's own Rate button does.
TEST(CardDialogs, AStorePageTheRateButtonCouldNotOpenIsToldOnTheScreenBehind) {
    for (const char* screen : {"MainMenuGUI", "GameOverGUI", "ShopGUI"}) {
        SCOPED_TRACE(screen);
        Game g;
        g.h.urls().setFailing(true);
        g.launch(1, "German");
        if (std::string(screen) != "MainMenuGUI") {
            g.h.find("MainMenuGUI")->setActive(false);
            g.h.find(screen)->setActive(true);
        }
        ASSERT_TRUE(g.waitForRateCard());
        GameObject* notice = g.h.find(screen)->findChild("Notice");
        ASSERT_NE(notice, nullptr);
        EXPECT_FALSE(notice->activeSelf());

        g.tapOn(&g.cards->dialogButton(rateButtonOf(RateAnswer::Rated))->gameObject());
        ASSERT_EQ(g.h.urls().opened().size(), 1u);
        EXPECT_EQ(g.stored(), "RATED") << "the player did answer";
        ASSERT_TRUE(notice->activeInHierarchy());
        EXPECT_EQ(notice->getComponent<TextLabel>()->text,
                  "Die Seite konnte nicht geöffnet werden");
        g.h.step(125);
        EXPECT_FALSE(notice->activeSelf()) << "gone after about two seconds";
    }
}

TEST_F(CardDialogsTest, AnAnswerComesAtThePollNeverInsideThePressAndOnlyOnce) {
    h.load("empty", [](Engine&) {});
    std::vector<int> got;
    int pressed = 0;
    Dialog d;
    d.title = "Keep going?";
    d.buttons = {
        {"Yes", "Yes", [&pressed] { ++pressed; }}, {"No", "No", {}}, {"Maybe", "Maybe", {}}};
    cards->showDialog(d, [&got](int a) { got.push_back(a); });
    Button* no = cards->dialogButton(1);
    Button* maybe = cards->dialogButton(2);
    ASSERT_TRUE(no && maybe);
    EXPECT_EQ(cards->dialogButton(3), nullptr);
    no->click();
    maybe->click();  // the same frame: the card has already answered
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(cards->closeTop(true)) << "nothing left to close";
    cards->poll();
    cards->poll();
    EXPECT_EQ(got, std::vector<int>{1});
    EXPECT_EQ(pressed, 0) << "only the pressed button acts";

    // A second question while one is open: the first closed without a choice. A button's
    // own action runs at the press, its answer at the poll.
    got.clear();
    cards->showDialog(d, [&got](int a) { got.push_back(a); });
    cards->showDialog(d, [&got](int a) { got.push_back(10 + a); });
    cards->dialogButton(0)->click();
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(got.empty());
    cards->poll();
    EXPECT_EQ(got, (std::vector<int>{kDialogClosed, 10}));
}

TEST_F(CardDialogsTest, TheTextsShowInTheInterfaceLanguageAndTheCardOutlivesAReload) {
    launch(1, "German");
    ASSERT_TRUE(waitForRateCard());
    GameObject* card = h.find("RateDialog");
    ASSERT_NE(card, nullptr);
    auto text = [card](const char* name) {
        GameObject* o = card->findChild(name);
        return o ? o->getComponent<TextLabel>()->text : std::string("(missing)");
    };
    EXPECT_EQ(text("Title"), "Gefällt dir das Spiel?");
    EXPECT_EQ(text("Message"), "Bewerte es und unterstütze künftige Updates!");
    EXPECT_EQ(cards->dialogButton(rateButtonOf(RateAnswer::RemindLater))
                  ->gameObject()
                  .findChild("Caption")
                  ->getComponent<TextLabel>()
                  ->text,
              "Später");

    // The note's button caption is translated as its texts are.
    h.engine().services().deviceLanguage = "Turkish";
    h.load(kGameSceneName, gameSceneBuilder(SceneSettings{}));
    h.step(2);
    cards->showMessage("Thanks!", "Thanks for liking our page!");
    h.step();
    ASSERT_NE(cards->messageButton(), nullptr);
    EXPECT_EQ(cards->messageButton()
                  ->gameObject()
                  .findChild("Ok")
                  ->findChild("Caption")
                  ->getComponent<TextLabel>()
                  ->text,
              "Tamam");

    h.load(kGameSceneName, gameSceneBuilder(SceneSettings{}));
    h.step(2);
    ASSERT_TRUE(cards->dialogOpen()) << "a reload behind the card leaves it up";
    tapOn(&cards->dialogButton(rateButtonOf(RateAnswer::Declined))->gameObject());
    EXPECT_EQ(stored(), "DECLINE");
}

// Any number of buttons, the rate card's three among them, and the close control fit the
// card apart from each other.
TEST_F(CardDialogsTest, CardsStayInsideTheWindowInEitherShape) {
    h.load("empty", [](Engine&) {});
    cards->showMessage("Thanks!", "Thanks for liking our page!");
    for (int count : {1, 3, 5}) {
        Dialog d = rateDialog(RateCard{}, {});
        d.buttons.resize(size_t(count), {"More", "More", {}});
        cards->showDialog(d, nullptr);
        for (auto [w, hgt] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
            SCOPED_TRACE(std::to_string(count) + " buttons, " + std::to_string(w) + "x" +
                         std::to_string(hgt));
            std::vector<UiRect> rects;
            for (int i = kDialogClosed; i < count; ++i)
                rects.push_back(rectOf(&cards->dialogButton(i)->gameObject(), w, hgt));
            const size_t own = rects.size();
            rects.push_back(rectOf(&cards->messageButton()->gameObject(), w, hgt));
            for (size_t i = 0; i < rects.size(); ++i) {
                const UiRect& a = rects[i];
                EXPECT_TRUE(a.x0 >= 0 && a.y0 >= 0 && a.x1 <= float(w) && a.y1 <= float(hgt)) << i;
                EXPECT_GE(a.height(), 40) << "big enough for a finger";
                for (size_t j = i + 1; j < own && i < own; ++j) {
                    const UiRect& b = rects[j];
                    bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
                    EXPECT_TRUE(apart) << "buttons " << i << " and " << j << " overlap";
                }
            }
        }
    }
}

// A thank-you that comes during a run waits for its end; one up when a run starts goes. On
// the menu it takes only the presses on itself.
TEST_F(CardDialogsTest, TheThanksCardNeverCoversARunAndTakesOnlyThePressesOnItself) {
    takeTurns();
    launch(600);
    FBLikeToUnlock::instance->LikePage();
    tapOn(h.find("MainMenuGUI")->findChild("PlayButton"));
    ASSERT_EQ(TavrikGameManager::instance->gameState, TavrikGameManager::GameState::game);
    stepPlaying(240);  // the ball waits for its first touch: the run goes on
    EXPECT_EQ(trace.count("kind", "message"), 1);
    EXPECT_FALSE(cards->messageOpen()) << "not over the run";
    GameEventsCollection::instance->Death();
    ASSERT_TRUE(h.stepUntil(
        [this] {
            stepPlaying(1);
            return cards->messageOpen();
        },
        200));
    EXPECT_EQ(TavrikGameManager::instance->gameState, TavrikGameManager::GameState::gameover);

    // A press on the card closes it.
    tapOn(&cards->messageButton()->gameObject());
    EXPECT_FALSE(cards->messageOpen());
    EXPECT_EQ(h.find("MessageDialog"), nullptr);

    // On the menu a press beside the card goes on, and the run it starts puts the card away.
    h.load(kGameSceneName, gameSceneBuilder(SceneSettings{}));
    stepPlaying(2);
    cards->showMessage("Thanks!", "Thanks for liking our page!");
    ASSERT_TRUE(cards->messageOpen());
    UiRect card = rectOf(&cards->messageButton()->gameObject());
    ASSERT_FALSE(pressTarget(h.engine(), 720, 1280, 360, card.y1 + 150).taken());
    tapOn(h.find("MainMenuGUI")->findChild("PlayButton"));
    stepPlaying(2);
    EXPECT_FALSE(cards->messageOpen());
    EXPECT_EQ(h.find("MessageDialog"), nullptr);
}

// One card or ad at a time: the rate prompt due at the end of a run waits for the game over's
// interstitial, and the thanks for a like waits for the rate prompt's answer.
TEST_F(CardDialogsTest, OneCardOrAdAtATime) {
    takeTurns();
    launch(3);
    tapOn(h.find("MainMenuGUI")->findChild("PlayButton"));
    stepPlaying(200);  // the prompt's seconds run out during the run
    GameEventsCollection::instance->Death();
    for (int i = 0; i < 200 && !cards->dialogOpen(); ++i) {
        stepPlaying(1);
        ASSERT_FALSE(h.ads().interstitialOnScreen() && cards->dialogOpen()) << "frame " << i;
    }
    ASSERT_TRUE(cards->dialogOpen());
    EXPECT_EQ(h.ads().interstitialsShown(), 1) << "after the game over's ad had closed";

    FBLikeToUnlock::instance->LikePage();
    stepPlaying(200);
    EXPECT_EQ(trace.count("kind", "message"), 1);
    EXPECT_FALSE(cards->messageOpen()) << "not over the question";
    tapOn(&cards->dialogButton(rateButtonOf(RateAnswer::Declined))->gameObject());
    EXPECT_FALSE(cards->dialogOpen());
    EXPECT_TRUE(cards->messageOpen()) << "the thanks once the question is answered";

    // While the note is up, a full-screen ad asked for waits for it.
    stepPlaying(3);  // the next ad has loaded
    AdNetworks::instance->ShowInterstitialOnButtonClick();
    stepPlaying(3);
    EXPECT_EQ(h.ads().interstitialsShown(), 1);
    tapOn(&cards->messageButton()->gameObject());
    stepPlaying(2);
    EXPECT_EQ(h.ads().interstitialsShown(), 2);
}

TEST_F(CardDialogsTest, TheFocusKeepsToTheCardsButtons) {
    launch(1);
    ASSERT_TRUE(waitForRateCard());
    FocusNavigator focus;
    focus.refresh(h.engine(), 1280, 720);
    std::vector<Button*> own;
    for (int i = 0; i < 4; ++i)
        own.push_back(cards->dialogButton(rateButtonOf(RateAnswer(i))));
    for (FocusMove m : {FocusMove::Up, FocusMove::Left, FocusMove::Down, FocusMove::Right,
                        FocusMove::Down, FocusMove::Up, FocusMove::Up}) {
        focus.move(m);
        EXPECT_NE(std::find(own.begin(), own.end(), focus.focused()), own.end());
    }
    // Back takes the card's close control, never a menu's way back below it.
    ASSERT_TRUE(focus.cancel());
    h.step();
    EXPECT_FALSE(cards->dialogOpen());
    EXPECT_EQ(trace.count("answer", "closed"), 1);

    // Outside a run the thanks card takes the focus, and Back closes it.
    cards->showMessage("Thanks!", "Thanks for liking our page!");
    focus.refresh(h.engine(), 1280, 720);
    ASSERT_TRUE(focus.cancel());
    h.step();
    EXPECT_FALSE(cards->messageOpen());
}

// Headless answers: a scripted or fixed answer naming no button closes without a choice, and
// the seeded draws reach every button and the close.
TEST(ScriptedDialogs, AnswersNameAButtonOrTheClose) {
    Dialog two;
    two.buttons = {{"A", "A", {}}, {"B", "B", {}}};
    std::vector<int> got;
    auto keep = [&got](int a) { got.push_back(a); };

    ScriptedDialogs fixed(1, 5);
    fixed.script = {1, 2};
    for (int i = 0; i < 3; ++i)
        fixed.showDialog(two, keep);
    fixed.poll();
    EXPECT_EQ(got, (std::vector<int>{1, kDialogClosed, kDialogClosed}));

    got.clear();
    ScriptedDialogs drawn(7);
    for (int i = 0; i < 60; ++i)
        drawn.showDialog(two, keep);
    drawn.poll();
    ASSERT_EQ(got.size(), 60u);
    for (int a : {kDialogClosed, 0, 1})
        EXPECT_NE(std::count(got.begin(), got.end(), a), 0) << a;
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](int a) { return a < -1 || a > 1; }), 0);
}

}  // namespace
}  // namespace tvk
