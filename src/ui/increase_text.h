#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace tvk {

class TextLabel;
class AnimationPlayer;

// The "+" pop-up that shows the points just won, with an optional message.
//
// Scene: an object "IncreaseText" carrying a TextLabel (the points) and this component;
// `messageText`, a second label for the message; `messages`, entry k for a value of k + 2
// (three entries cover 2 to 4); `anim`, the AnimationPlayer whose clip moves, fades and
// hides the pop-up, as nothing else does.
class IncreaseText : public Behaviour<IncreaseText> {
  public:
    static Ref<IncreaseText> instance;

    Ref<TextLabel> messageText;
    std::vector<std::string> messages;
    Ref<AnimationPlayer> anim;

    void onCreate() override;
    void remapRefs(const RefMap& map) override;

    void ActivateEffect(int value);

  private:
    Ref<TextLabel> text;
};

}  // namespace tvk
