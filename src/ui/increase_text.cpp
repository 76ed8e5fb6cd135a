#include "ui/increase_text.h"

#include <string>

#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"

namespace tvk {

Ref<IncreaseText> IncreaseText::instance;

void IncreaseText::onCreate() {
    instance = this;
    text = gameObject().getComponent<TextLabel>();
}

void IncreaseText::remapRefs(const RefMap& map) {
    messageText.remap(map);
    anim.remap(map);
    text.remap(map);
}

// The labels are shown here and never hidden again: the animation clip decides how the
// pop-up fades.
void IncreaseText::ActivateEffect(int value) {
    std::string points = "+" + std::to_string(value);

    // Entry k is the message for value k + 2; tested before subtracting so no value overflows.
    const std::string* message = nullptr;
    if (value >= 2 && size_t(value) - 2 < messages.size()) message = &messages[size_t(value) - 2];
    if (TextLabel* label = messageText.get()) {
        label->setEnabled(message != nullptr);
        label->text = message ? *message : std::string();
    }

    if (TextLabel* label = text.get()) {
        label->setEnabled(true);
        label->text = points;
    }
    if (AnimationPlayer* player = anim.get()) player->play();
}

}  // namespace tvk
