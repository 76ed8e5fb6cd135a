#pragma once

#include <functional>
#include <string>

#include "platform/engine/component.h"

namespace tvk {

class Button;
class TextLabel;
struct Replay;

// Over a replay being played in the world: the REPLAY badge, the run's distance, the speed
// (1x, 2x, 4x in turn), a skip to the run's end and the way back. A replay this version
// cannot play says so in place of the controls, and only the way back stays.
//
// Scene: the screen's root object "ReplayViewerGUI", inactive at start, with this
// component; the labels `badgeText`, `distanceText` and `messageText`; the buttons
// `speedButton`, `skipButton`, `backButton`. The session that plays the replay gives
// `setSpeed` (frames of the replay per frame shown), `skipToEnd` and `leave`. Buttons:
// speed -> OnSpeedButtonClick, skip -> OnSkipButtonClick, back -> OnBackButtonClick.
class ReplayViewerGUI : public Behaviour<ReplayViewerGUI> {
  public:
    static Ref<ReplayViewerGUI> instance;
    static constexpr int kSpeeds[] = {1, 2, 4};

    Ref<TextLabel> badgeText;
    Ref<TextLabel> distanceText;
    Ref<TextLabel> messageText;
    Ref<Button> speedButton;
    Ref<Button> skipButton;
    Ref<Button> backButton;
    std::function<void(int)> setSpeed;
    std::function<void()> skipToEnd;
    std::function<void()> leave;

    void onCreate() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    // Opens over the world: playing at 1x, or, for a replay this version cannot play, with
    // `refusal` told instead.
    void Activate(const std::string& refusal = {});
    void OnSpeedButtonClick();
    void OnSkipButtonClick();
    void OnBackButtonClick();

    int speed() const { return kSpeeds[speedIndex_]; }

  private:
    void showSpeed();

    int speedIndex_ = 0;
    bool refused_ = false;
};

// Whether this version plays `replay` as it was played: a replay is bound to the version
// that recorded it (the desktop's and the browser's alike). Empty when it does, else what
// the viewer tells the player, in the interface language.
std::string replayRefusal(const Replay& replay, std::string_view otherVersionText);

}  // namespace tvk
