#include "ui/tutorial_gui.h"

#include "audio/sounds_manager.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"
#include "ui/gui_manager.h"
#include "ui/resume_countdown.h"

namespace tvk {

void TutorialGUI::remapRefs(const RefMap& map) {
    soundButton.remap(map);
}

// Written on every opening, from the in-game button too, so it never shows by itself again.
// Not over the pause screen: one clock-stopping screen at a time.
void TutorialGUI::Activate() {
    if (gameObject().activeInHierarchy()) return;
    if (GUIManager* gui = GUIManager::instance.get(); gui && gui->ClockStoppingScreenShown())
        return;
    engine().prefs().setInt(tutorialShownPrefsString, 1);
    float scale = engine().time().timeScale;
    if (ResumeCountdown* count = ResumeCountdown::instance.get()) scale = count->Cancel(scale);
    timeScaleBeforeTutorial = scale;
    engine().setTimeScale(0);
    gameObject().setActive(true);
}

// Back to the pace the game had. A ball in flight gets the count first, as after a pause;
// one still waiting for its first touch does not need it.
void TutorialGUI::Deactivate() {
    PlayerController* player = PlayerController::instance.get();
    bool inFlight = player && player->gameStart;
    ResumeCountdown* count = ResumeCountdown::instance.get();
    if (inFlight && count && count->Begin(timeScaleBeforeTutorial)) {
        gameObject().setActive(false);
        return;
    }
    engine().setTimeScale(timeScaleBeforeTutorial);
    gameObject().setActive(false);
}

bool TutorialGUI::tutorialShown() const {
    return engine().prefs().getInt(tutorialShownPrefsString) != 0;
}

void TutorialGUI::ShowIfNeverAppeared() {
    if (!tutorialShown()) Activate();
}

void TutorialGUI::OnCloseButtonClick() {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlayMenuButtonSound();
    Deactivate();
}

// A reload outside a frame rebuilds the scene at once and takes this screen with it; the
// clock is still set back then.
void TutorialGUI::onHomeButtonClick() {
    Engine& e = engine();
    Ref<TutorialGUI> self = this;
    float timeScale = timeScaleBeforeTutorial;
    e.reloadScene();
    // No count: the run is left.
    e.setTimeScale(timeScale);
    if (self) gameObject().setActive(false);
}

// A write of the master volume would last one frame, until the sounds manager applies the
// switch again: the button flips the switch itself.
void TutorialGUI::OnSoundButtonClick() {
    SoundsManager::SetAudioEnabled(!SoundsManager::audioEnabled);
    showSoundSwitch();
}

// Shown from the first frame the screen is open, and kept in step with the switch whoever
// flips it.
void TutorialGUI::onEnable() {
    showSoundSwitch();
}

void TutorialGUI::onFrame() {
    showSoundSwitch();
}

void TutorialGUI::showSoundSwitch() {
    Button* button = soundButton.get();
    if (!button) return;
    if (Image* image = button->gameObject().getComponent<Image>())
        image->sprite = SoundsManager::audioEnabled ? soundEnabledImage : soundDisabledImage;
}

}  // namespace tvk
