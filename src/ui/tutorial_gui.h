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

    void remapRefs(const RefMap& map) override;

    void Activate();
    void Deactivate();
    bool tutorialShown() const;
    void ShowIfNeverAppeared();

    void OnCloseButtonClick();
    void onHomeButtonClick();
    // Writes the master volume, which the sounds manager sets back from the sound switch on
    // the next frame; only the picture stays.
    void OnSoundButtonClick();

  private:
    void setSoundPicture(const std::shared_ptr<const Sprite>& sprite);

    std::string tutorialShownPrefsString = "TUTORIALSHOWN";
};

}  // namespace tvk
