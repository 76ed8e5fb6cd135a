#pragma once

#include <memory>
#include <string>

#include "platform/engine/component.h"

namespace tvk {

class Button;
struct Sprite;

// The tutorial: stops the game clock while it is open and remembers that it was shown.
//
// Scene: the screen's root object "TutorialGUI", inactive at start, carrying this component
// (and usually a GUICanvas); `soundButton`, a Button whose object carries the Image that
// shows `soundEnabledImage` or `soundDisabledImage`. Buttons: close -> OnCloseButtonClick,
// home -> onHomeButtonClick, sound -> OnSoundButtonClick.
class TutorialGUI : public Behaviour<TutorialGUI> {
  public:
    Ref<Button> soundButton;
    std::shared_ptr<const Sprite> soundEnabledImage;
    std::shared_ptr<const Sprite> soundDisabledImage;

    void onEnable() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    // Records the pace the game had, then stops the clock.
    void Activate();
    // Resumes at the recorded pace; mid-run after a count, as the pause screen does.
    void Deactivate();
    bool tutorialShown() const;
    void ShowIfNeverAppeared();

    void OnCloseButtonClick();
    void onHomeButtonClick();
    // Flips the game's sound switch, as the pause screen's button does; the picture shows
    // the switch.
    void OnSoundButtonClick();

  private:
    void showSoundSwitch();

    std::string tutorialShownPrefsString = "TUTORIALSHOWN";
    float timeScaleBeforeTutorial = 1;  // the pace the game had when the tutorial opened
};

}  // namespace tvk
