#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "audio/sounds_manager.h"
#include "game/game_events_collection.h"
#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/audio/audio.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"
#include "support/harness.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/in_game_gui.h"
#include "ui/increase_text.h"
#include "ui/main_menu_gui.h"

namespace tvk {
namespace {

class SoundTrace : public Trace {
  public:
    void emit(std::string_view ev, nlohmann::json fields) override {
        if (ev == "sound") played.push_back(fields.value("clip", std::string()));
    }
    std::vector<std::string> played;
};

TextLabel* label(Engine& e, const char* name, GameObject* parent, std::string text = {}) {
    auto* l = e.createObject(name, parent)->addComponent<TextLabel>();
    l->text = std::move(text);
    return l;
}

// The screens with the game flow behind them; each screen starts as the scene sets it.
struct ScreensScene {
    std::string highScoreCaption = "Best: ";
    std::string gamesCaption = "Games";
    float playerX = 0;
    std::vector<std::string> messages{"Nice", "Great", "Awesome"};

    Ref<TavrikGameManager> manager;
    Ref<ScoreHandler> score;
    Ref<GUIManager> gui;
    Ref<MainMenuGUI> menu;
    Ref<InGameGUI> inGame;
    Ref<GameOverGUI> gameOver;
    Ref<IncreaseText> popup;

    void build(Engine& e) {
        GameObject* game = e.createObject("Game");
        manager = game->addComponent<TavrikGameManager>();
        game->addComponent<GameEventsCollection>();
        score = game->addComponent<ScoreHandler>();

        GameObject* soundsObject = e.createObject("Sounds");
        auto* sounds = soundsObject->addComponent<SoundsManager>();
        sounds->baseSource =
            e.createObject("BaseSource", soundsObject)->addComponent<AudioSource>();
        for (const char* name : {"Button", "GameOver", "Ring", "Level", "Smash", "Swoosh"}) {
            auto c = std::make_shared<AudioClip>();
            c->name = name;
            c->length = 0.2f;
            sounds->gameSounds.push_back(c);
        }

        gui = e.createObject("GUI")->addComponent<GUIManager>();

        GameObject* menuObject = e.createObject("MainMenu");
        menu = menuObject->addComponent<MainMenuGUI>();
        menu->highscoreText = label(e, "HighScore", menuObject, highScoreCaption);
        menu->gamesPlayedText = label(e, "GamesPlayed", menuObject, gamesCaption);

        GameObject* inGameObject = e.createObject("InGame");
        inGame = inGameObject->addComponent<InGameGUI>();
        inGame->scoreText = label(e, "Distance", inGameObject);
        inGame->specialPointsText = label(e, "Points", inGameObject);
        inGameObject->setActive(false);

        GameObject* overObject = e.createObject("GameOverScreen");
        gameOver = overObject->addComponent<GameOverGUI>();
        gameOver->scoreText = label(e, "Score", overObject);
        gameOver->highScoreText = label(e, "Best", overObject);
        gameOver->diamondText = label(e, "Diamonds", overObject);
        overObject->setActive(false);

        gui->mainMenuGUI = menu;
        gui->inGameGUI = inGame;
        gui->gameOverGUI = gameOver;

        GameObject* popupObject = e.createObject("Popup");
        popupObject->addComponent<TextLabel>();
        popup = popupObject->addComponent<IncreaseText>();
        popup->messageText = label(e, "Message", popupObject, "scene text");
        popup->messages = messages;
        popup->anim = popupObject->addComponent<AnimationPlayer>();

        // Switched off: only its registration and position are read.
        GameObject* ball = e.createObject("Player");
        ball->setPosition({playerX, 0, 0});
        ball->addComponent<PlayerController>()->setEnabled(false);
    }
};

class ScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SoundsManager::audioEnabled = true;
        h.engine().setTrace(&sounds);
    }
    void load() {
        h.load("Game", [this](Engine& e) { scene.build(e); });
        h.step();
    }
    TextLabel& text(const char* object) { return *h.find(object)->getComponent<TextLabel>(); }

    testing::Harness h;
    SoundTrace sounds;
    ScreensScene scene;
};

TEST_F(ScreensTest, MainMenuAppendsTheNumbersToTheSceneCaptions) {
    h.prefs().setInt("HIGHSCORE", 42);
    h.prefs().setInt("NUMBEROFGAMES", 7);
    load();
    EXPECT_EQ(text("HighScore").text, "Best: 42");
    EXPECT_EQ(text("GamesPlayed").text, "Games7");

    // The captions were taken once: later frames do not pile the numbers up.
    scene.score->highScore = 5;
    h.step(3);
    EXPECT_EQ(text("HighScore").text, "Best: 5");
}

TEST_F(ScreensTest, MainMenuPlayStartsTheRunAndClosesTheMenu) {
    load();
    scene.menu->OnPlayButtonClick();
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"Button"}));
    EXPECT_EQ(scene.manager->gameState, TavrikGameManager::GameState::game);
    EXPECT_FALSE(scene.menu->gameObject().activeSelf());
    EXPECT_TRUE(scene.inGame->gameObject().activeSelf());
}

TEST_F(ScreensTest, ShowMainMenuSetsTheMenuStateAndShowsTheMenu) {
    load();
    scene.menu->OnPlayButtonClick();
    scene.gui->ShowGameOverGUI();
    EXPECT_TRUE(scene.gameOver->gameObject().activeSelf());
    scene.gui->HideGameOverGUI();
    EXPECT_FALSE(scene.gameOver->gameObject().activeSelf());
    scene.gui->ShowMainMenuGUI();
    EXPECT_EQ(scene.manager->gameState, TavrikGameManager::GameState::menu);
    EXPECT_TRUE(scene.menu->gameObject().activeSelf());
}

TEST_F(ScreensTest, AScreenManagerWithoutScreensDoesNothing) {
    h.load("Bare", [](Engine& e) { e.createObject("GUI")->addComponent<GUIManager>(); });
    GUIManager& gui = *GUIManager::instance;
    gui.ShowInGameGUI();
    gui.ShowGameOverGUI();
    gui.HideGameOverGUI();
    gui.ShowMainMenuGUI();
    h.step();
}

TEST(InGameGUIFormat, DistanceAlwaysHasOneDecimal) {
    struct Case {
        float distance;
        const char* shown;
    };
    for (Case c : std::vector<Case>{{12, "12.0"},
                                    {127.4f, "127.4"},
                                    {0, "0.0"},
                                    {9.96f, "10.0"},
                                    {59.9f / 6, "10.0"},
                                    {-1.5f, "-1.5"}}) {
        EXPECT_EQ(InGameGUI::formatDistance(c.distance), c.shown) << c.distance;
    }
}

TEST_F(ScreensTest, InGameDisplayShowsDistanceAndPointsEveryFrame) {
    scene.playerX = 72;
    h.prefs().setInt("SPECIALPOINTS", 31);
    load();
    scene.gui->ShowInGameGUI();
    h.step();
    EXPECT_EQ(text("Distance").text, "12.0");
    EXPECT_EQ(text("Points").text, "31");

    PlayerController::instance->gameObject().setPosition({100, 0, 0});
    scene.score->increaseSpecialPoints(2);
    h.step();
    EXPECT_EQ(text("Distance").text, "16.7");
    EXPECT_EQ(text("Points").text, "33");
}

TEST_F(ScreensTest, PopupShowsThePointsAndTheMatchingMessage) {
    struct Case {
        int value;
        const char* points;
        const char* message;  // null: hidden and emptied
    };
    load();
    TextLabel& points = text("Popup");
    TextLabel& message = text("Message");
    int plays = 0;
    for (Case c : std::vector<Case>{{1, "+1", nullptr},
                                    {2, "+2", "Nice"},
                                    {4, "+4", "Awesome"},
                                    {5, "+5", nullptr},
                                    {0, "+0", nullptr},
                                    {-3, "+-3", nullptr},
                                    {INT_MIN, "+-2147483648", nullptr},
                                    {3, "+3", "Great"},
                                    {3, "+3", "Great"}}) {
        SCOPED_TRACE(c.value);
        scene.popup->ActivateEffect(c.value);
        EXPECT_EQ(points.text, c.points);
        EXPECT_TRUE(points.enabled());
        EXPECT_EQ(message.enabled(), c.message != nullptr);
        EXPECT_EQ(message.text, c.message ? c.message : "");
        EXPECT_EQ(scene.popup->anim->plays(), ++plays);
    }
}

TEST_F(ScreensTest, PopupWithoutMessagesShowsThePointsAlone) {
    scene.messages.clear();
    load();
    scene.popup->ActivateEffect(2);
    EXPECT_EQ(text("Popup").text, "+2");
    EXPECT_FALSE(text("Message").enabled());
}

TEST_F(ScreensTest, GameOverScreenShowsTheResultsAndPlayReloads) {
    h.prefs().setInt("HIGHSCORE", 20);
    h.prefs().setInt("SPECIALPOINTS", 8);
    load();
    scene.score->increaseScore(12);
    scene.gui->ShowGameOverGUI();
    h.step();
    EXPECT_EQ(text("Score").text, "12");
    EXPECT_EQ(text("Best").text, "20");
    EXPECT_EQ(text("Diamonds").text, "8");
    scene.score->increaseSpecialPoints(75);  // a reward shows from the next frame on
    h.step();
    EXPECT_EQ(text("Diamonds").text, "83");

    Ref<GameOverGUI> old = scene.gameOver;
    sounds.played.clear();
    scene.gameOver->OnPlayButtonClick();
    h.step();
    EXPECT_FALSE(old);
    EXPECT_FALSE(scene.gameOver->gameObject().activeSelf());
    EXPECT_TRUE(scene.menu->gameObject().activeSelf());
    EXPECT_TRUE(sounds.played.empty());

    scene.gui->ShowGameOverGUI();
    scene.gameOver->Deactivate();
    EXPECT_FALSE(scene.gameOver->gameObject().activeSelf());
}

TEST_F(ScreensTest, EveryScreenRegistersWhenCreated) {
    load();
    EXPECT_EQ(GUIManager::instance.get(), scene.gui.get());
    EXPECT_EQ(MainMenuGUI::instance.get(), scene.menu.get());
    EXPECT_EQ(IncreaseText::instance.get(), scene.popup.get());
    // The inactive screens register when first shown.
    EXPECT_FALSE(InGameGUI::instance);
    scene.gui->ShowInGameGUI();
    scene.gui->ShowGameOverGUI();
    EXPECT_EQ(InGameGUI::instance.get(), scene.inGame.get());
    EXPECT_EQ(GameOverGUI::instance.get(), scene.gameOver.get());
}

}  // namespace
}  // namespace tvk
