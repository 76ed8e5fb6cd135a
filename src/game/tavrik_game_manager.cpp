#include "game/tavrik_game_manager.h"

#include "audio/sounds_manager.h"
#include "game/game_events_collection.h"
#include "game/language_choice.h"
#include "game/score_handler.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "services/ad_networks.h"
#include "ui/gui_manager.h"
#include "ui/in_game_gui.h"
#include "ui/tutorial_gui.h"

namespace tvk {

Ref<TavrikGameManager> TavrikGameManager::instance;

void TavrikGameManager::onCreate() {
    instance = this;
    chooseInterfaceLanguage(engine());
}

void TavrikGameManager::onStart() {
    engine().setTargetFrameRate(60);
    engine().setTimeScale(1.1f);
}

// The screens, sounds and ads are called for their effect only, so a scene without one
// of them still runs the game.
void TavrikGameManager::StartGame() {
    ResetGame(true, true);
    if (ScoreHandler* score = ScoreHandler::instance.get()) score->incrementNumberOfGames();
    if (GUIManager* gui = GUIManager::instance.get()) gui->ShowInGameGUI();
    if (AdNetworks* ads = AdNetworks::instance.get()) ads->ShowBanner();
    if (GameEventsCollection* events = GameEventsCollection::instance.get())
        events->GameStarted = true;
    gameState = GameState::game;
    // A new profile's first run opens with the tutorial, once; the ball waits behind it.
    ScoreHandler* score = ScoreHandler::instance.get();
    GUIManager* gui = GUIManager::instance.get();
    if (score && score->numberOfGames <= 1 && gui) {
        if (TutorialGUI* tutorial = gui->tutorialGUI.get()) tutorial->ShowIfNeverAppeared();
    }
}

void TavrikGameManager::ResetGame(bool resetScore, bool resetOneMoreChance) {
    if (resetOneMoreChance) oneMoreChanceUsed = false;
    if (resetScore) {
        if (ScoreHandler* score = ScoreHandler::instance.get()) score->reset();
    }
}

// No guard against a second call: each one pauses the loop again and runs its own routine.
void TavrikGameManager::GameOver(float delay) {
    runEnded = true;
    if (SoundsManager* sounds = SoundsManager::instance.get()) {
        if (AudioSource* fire = sounds->fireloop.get()) fire->pause();
    }
    startRoutine(GameOverRoutine(delay));
}

// Runs on this component, so a scene reload during the wait ends it with the manager.
Routine TavrikGameManager::GameOverRoutine(float delay) {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlayGameOverSound();
    co_await waitSeconds(delay);
    if (AdNetworks* ads = AdNetworks::instance.get()) ads->HideBanner();
    gameState = GameState::gameover;
    if (GUIManager* gui = GUIManager::instance.get()) gui->ShowGameOverGUI();
    if (InGameGUI* inGame = InGameGUI::instance.get()) inGame->gameObject().setActive(false);
    if (AdNetworks* ads = AdNetworks::instance.get()) ads->ShowInterstitial();
}

}  // namespace tvk
