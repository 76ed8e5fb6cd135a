#include "ui/pause_gui.h"

#include "audio/sounds_manager.h"
#include "platform/engine/engine.h"
#include "platform/ui/widgets.h"
#include "ui/gui_manager.h"

namespace tvk {

// The clock stops first, so the screen appears with the game already frozen. One
// clock-stopping screen at a time: over the tutorial, or over itself, it would record a
// stopped clock and leave the other screen open beneath it.
void PauseGUI::Activate() {
    if (gameObject().activeInHierarchy()) return;
    if (GUIManager* gui = GUIManager::instance.get(); gui && gui->ClockStoppingScreenShown())
        return;
    timeScaleBeforePause = engine().time().timeScale;
    engine().setTimeScale(0);
    gameObject().setActive(true);
}

void PauseGUI::Deactivate(float /*newTimeScale*/) {
    engine().setTimeScale(1);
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

void PauseGUI::OnCloseButtonClick() {
    Deactivate(1);
}

// Hidden first: a reload outside a frame rebuilds the scene at once and takes this screen.
void PauseGUI::onHomeButtonClick() {
    Deactivate(1);
    engine().reloadScene();
}

void PauseGUI::OnSoundButtonClick() {
    SoundsManager::audioEnabled = !SoundsManager::audioEnabled;
}

}  // namespace tvk
