#include "ui/pause_gui.h"

#include "audio/sounds_manager.h"
#include "platform/engine/engine.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"
#include "ui/gui_manager.h"
#include "ui/resume_countdown.h"

namespace tvk {

// The clock stops first, so the screen appears with the game already frozen. One
// clock-stopping screen at a time: over the tutorial, or over itself, it would record a
// stopped clock and leave the other screen open beneath it.
void PauseGUI::Activate() {
    if (gameObject().activeInHierarchy()) return;
    if (GUIManager* gui = GUIManager::instance.get(); gui && gui->ClockStoppingScreenShown())
        return;
    // Paused again during the count: the run's own pace is what the count was to restore.
    float scale = engine().time().timeScale;
    if (ResumeCountdown* count = ResumeCountdown::instance.get()) scale = count->Cancel(scale);
    timeScaleBeforePause = scale;
    engine().setTimeScale(0);
    gameObject().setActive(true);
}

void PauseGUI::Deactivate(float newTimeScale) {
    engine().setTimeScale(newTimeScale);
    gameObject().setActive(false);
}

// The picture follows the switch every frame, whoever flipped it.
void PauseGUI::onFrame() {
    Button* button = soundButton.get();
    if (!button) return;
    if (Image* image = button->gameObject().getComponent<Image>())
        image->sprite = SoundsManager::audioEnabled ? soundEnabledImage : soundDisabledImage;
}

void PauseGUI::remapRefs(const RefMap& map) {
    soundButton.remap(map);
}

// A ball in flight goes on at the run's pace after a count, which leaves time to put the
// finger back on before it moves. One still waiting for its first touch, or without the
// in-game display to count on, at once.
void PauseGUI::OnCloseButtonClick() {
    PlayerController* player = PlayerController::instance.get();
    ResumeCountdown* count = ResumeCountdown::instance.get();
    if (player && player->gameStart && count && count->Begin(timeScaleBeforePause)) {
        gameObject().setActive(false);
        return;
    }
    Deactivate(timeScaleBeforePause);
}

// Hidden first: a reload outside a frame rebuilds the scene at once and takes this screen.
void PauseGUI::onHomeButtonClick() {
    Deactivate(timeScaleBeforePause);
    engine().reloadScene();
}

void PauseGUI::OnSettingsButtonClick() {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlayMenuButtonSound();
    if (GUIManager* gui = GUIManager::instance.get()) gui->ShowSettingsGUI();
}

void PauseGUI::OnSoundButtonClick() {
    SoundsManager::SetAudioEnabled(!SoundsManager::audioEnabled);
}

}  // namespace tvk
