/*
 * Runs the offer made after a death, which ends through one of two buttons. The video button hides
 * the screen at once, and the run returns to the game state only when the ad reports back. The
 * give-up button hides it and ends the run through the manager. Both endings mark the chance as
 * used.
 */
#include "ui/one_more_chance_gui.h"

#include "audio/sounds_manager.h"
#include "game/tavrik_game_manager.h"
#include "platform/engine/engine.h"

namespace tvk {

namespace {
// The manager is looked up when the outcome arrives, so if it is gone by then nothing happens.
void carryOn() {
    TavrikGameManager* manager = TavrikGameManager::instance.get();
    if (!manager) return;
    manager->gameState = TavrikGameManager::GameState::game;
    manager->oneMoreChanceUsed = true;
}
}  // namespace

void OneMoreChanceGUI::Activate() {
    gameObject().setActive(true);
}

void OneMoreChanceGUI::Deactivate() {
    gameObject().setActive(false);
}

// The outcome arrives after the screen has gone and needs nothing of it.
void OneMoreChanceGUI::OnOneMoreChanceButtonClick() {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlayMenuButtonSound();
    if (VideoRewardAds* video = VideoRewardAds::instance.get()) {
        video->ShowRewardedAd([e = &engine()](ShowResult result) {
            carryOn();
            if (e->tracing())
                e->trace("video", {{"outcome", videoOutcomeName(result)}, {"coins", 0}});
        });
    }
    Deactivate();
}

void OneMoreChanceGUI::HandleShowResult(ShowResult /*result*/) {
    carryOn();
}

void OneMoreChanceGUI::OnGameOverButtonClick() {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlayMenuButtonSound();
    Deactivate();
    if (TavrikGameManager* manager = TavrikGameManager::instance.get()) {
        // Set before GameOver runs, so whatever that call reaches already sees the chance as
        // spent.
        manager->oneMoreChanceUsed = true;
        manager->GameOver(0);
    }
}

}  // namespace tvk
