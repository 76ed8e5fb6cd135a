#pragma once

#include <memory>

#include "platform/engine/component.h"

namespace tvk {

class Button;
struct Sprite;

// The pause screen: stops the game clock while it is open and switches the game's sound.
//
// Scene: the screen's root object "PauseGUI", inactive at start, carrying this component
// (and usually a GUICanvas); `soundButton`, a Button whose object carries the Image that
// shows `soundEnabledImage` or `soundDisabledImage`. Buttons: close -> OnCloseButtonClick,
// home -> onHomeButtonClick, sound -> OnSoundButtonClick.
class PauseGUI : public Behaviour<PauseGUI> {
  public:
    Ref<Button> soundButton;
    std::shared_ptr<const Sprite> soundEnabledImage;
    std::shared_ptr<const Sprite> soundDisabledImage;

    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    // Records the pace the game had (a count that was running ends, and its pace is the
    // one recorded), then stops the clock.
    void Activate();
    void Deactivate(float newTimeScale = 1);

    // Closes the screen and resumes at the recorded pace; mid-run after a count of 3, 2, 1.
    void OnCloseButtonClick();
    void onHomeButtonClick();
    void OnSoundButtonClick();
    // The settings card, over this screen; the clock stays stopped.
    void OnSettingsButtonClick();

    float recordedTimeScale() const { return timeScaleBeforePause; }

  private:
    float timeScaleBeforePause = 1;
};

}  // namespace tvk
