#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace tvk {

class TextLabel;
class AnimationPlayer;

// The "+" pop-up that shows the points just won, with an optional message.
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
