#pragma once

#include <string>
#include <string_view>

#include "platform/engine/component.h"

namespace tvk {

class TextLabel;

// The display during a run: distance and special points, and the pause and tutorial buttons.
//
// Scene: the screen's root object "InGameGUI", inactive at start, carrying this component;
// the labels `scoreText` (distance), `specialPointsText` and `hintText`. Buttons: pause ->
// OnPauseButtonClick, tutorial -> OnTutorialButtonClick. Both open screens through the
// screen manager's `pauseGUI` and `tutorialGUI`.
class InGameGUI : public Behaviour<InGameGUI> {
  public:
    static Ref<InGameGUI> instance;

    Ref<TextLabel> scoreText;
    Ref<TextLabel> specialPointsText;
    Ref<TextLabel> hintText;  // how to start; shown until the ball takes its first touch

    void onCreate() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    void OnPauseButtonClick();
    // Opens the tutorial whether or not it was shown before.
    void OnTutorialButtonClick();

    // The run distance with one decimal, written with the device's decimal separator.
    static std::string formatDistance(float distance, std::string_view decimalSeparator = ".");

  private:
    // What the labels were last given, so that a frame that would write the same skips it.
    // The distance text holds for tenths strictly between the two bounds.
    double shownLow_ = 0, shownHigh_ = 0;
    std::string shownScore_, shownSeparator_;
    long long shownPoints_ = -1 - (1ll << 40);  // no score has been shown
    std::string shownPointsText_;
};

}  // namespace tvk
