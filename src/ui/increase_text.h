#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace tvk {

class TextLabel;
class AnimationPlayer;
class RectTransform;

// The "+" pop-up that shows the points just won, with an optional message.
//
// Scene: an object "IncreaseText" carrying this component; the label of the points on it or
// under `place`; `messageText`, a second label for the message; `messages`, entry k for a
// value of k + 2 (three entries cover 2 to 4); `anim`, the AnimationPlayer whose clip moves,
// fades and hides the pop-up, as nothing else does.
class IncreaseText : public Behaviour<IncreaseText> {
  public:
    static Ref<IncreaseText> instance;

    Ref<TextLabel> messageText;
    std::vector<std::string> messages;
    Ref<AnimationPlayer> anim;
    // The part that holds both labels, kept over the ball while the pop-up shows, its
    // pivot offset from the ball by its anchored position; none: it stays where it is.
    Ref<RectTransform> place;

    void onCreate() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    void ActivateEffect(int value);

  private:
    void followBall();

    Ref<TextLabel> text;
};

}  // namespace tvk
