#include "ui/resume_countdown.h"

#include <cmath>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"

namespace tvk {

Ref<ResumeCountdown> ResumeCountdown::instance;

void ResumeCountdown::onCreate() {
    instance = this;
    show(false);
}

void ResumeCountdown::remapRefs(const RefMap& map) {
    countText.remap(map);
}

bool ResumeCountdown::Begin(float timeScale) {
    if (!gameObject().activeInHierarchy()) return false;
    running_ = true;
    remaining_ = seconds;
    target_ = timeScale;
    show(true);
    return true;
}

float ResumeCountdown::Cancel(float otherwise) {
    if (!running_) return otherwise;
    running_ = false;
    show(false);
    return target_;
}

// Taken away mid-count, the display leaves no run stopped behind it.
void ResumeCountdown::onDisable() {
    if (!running_) return;
    running_ = false;
    show(false);
    engine().setTimeScale(target_);
}

// Real time: the game clock is what stands still.
void ResumeCountdown::onFrame() {
    if (!running_) return;
    remaining_ -= engine().time().unscaledDelta;
    // Within a millisecond: whole seconds of frames add up to a hair over or under.
    if (remaining_ <= 1e-3f) {
        running_ = false;
        show(false);
        engine().setTimeScale(target_);
        return;
    }
    if (TextLabel* label = countText.get()) {
        std::string number = std::to_string(int(std::ceil(remaining_)));
        if (label->text != number) label->text = number;
    }
}

void ResumeCountdown::show(bool visible) {
    TextLabel* label = countText.get();
    if (!label) return;
    if (visible) label->text = std::to_string(int(std::ceil(remaining_)));
    label->gameObject().setActive(visible);
}

}  // namespace tvk
