#include "ui/increase_text.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"

namespace tvk {

Ref<IncreaseText> IncreaseText::instance;

void IncreaseText::onCreate() {
    instance = this;
    text = gameObject().getComponent<TextLabel>();
}

void IncreaseText::remapRefs(const RefMap& map) {
    messageText.remap(map);
    anim.remap(map);
    place.remap(map);
    text.remap(map);
}

// Only while the clip plays: the pop-up stays with the ball if the window changes shape.
void IncreaseText::onFrame() {
    AnimationPlayer* player = anim.get();
    if (place && player && player->isPlaying()) followBall();
}

// The layout finds where the camera shows that point in the window it lays out.
void IncreaseText::followBall() {
    RectTransform* part = place.get();
    PlayerController* ball = PlayerController::instance.get();
    if (part && ball) part->overWorldPoint = ball->gameObject().position();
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

    // The points' label on the pop-up itself, else beside the message on the part that
    // carries them to the ball.
    if (!text && place) {
        for (GameObject* child : place->gameObject().children()) {
            auto* label = child->getComponent<TextLabel>();
            if (label && label != messageText.get()) text = label;
        }
    }
    if (TextLabel* label = text.get()) {
        label->setEnabled(true);
        label->text = points;
    }
    if (place) followBall();
    if (AnimationPlayer* player = anim.get()) player->play();
}

}  // namespace tvk
