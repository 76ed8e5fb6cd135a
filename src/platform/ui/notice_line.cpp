/*
 * Shows a text for a set time, counting it down frame by frame, and swaps the line's visibility
 * with that of the object it covers.
 */
#include "platform/ui/notice_line.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/ui/widgets.h"

namespace tvk {

namespace {
const std::string kNone;
}  // namespace

void NoticeLine::show(std::string text) {
    if (TextLabel* label = gameObject().getComponent<TextLabel>()) label->text = std::move(text);
    // A negative duration counts as zero, so the next onFrame() hides the notice.
    left_ = std::max(seconds, 0.f);
    setAlpha(1);
    gameObject().setActive(true);
    if (GameObject* under = covers.get()) under->setActive(false);
}

bool NoticeLine::showing() const {
    return gameObject().activeInHierarchy() && left_ > 0;
}

const std::string& NoticeLine::text() const {
    const TextLabel* label = gameObject().getComponent<TextLabel>();
    return label ? label->text : kNone;
}

void NoticeLine::onFrame() {
    left_ -= engine().time().unscaledDelta;
    if (left_ <= 0) {
        left_ = 0;
        gameObject().setActive(false);
        if (GameObject* under = covers.get()) under->setActive(true);
        return;
    }
    // With a fade of 0.3 seconds and 0.15 left, alpha is 0.5. A fade of zero skips the division
    // and stays opaque.
    setAlpha(fadeSeconds > 0 ? std::min(1.f, left_ / fadeSeconds) : 1.f);
}

void NoticeLine::setAlpha(float alpha) {
    if (CanvasRenderer* r = gameObject().getComponent<CanvasRenderer>()) r->SetAlpha(alpha);
}

}  // namespace tvk
