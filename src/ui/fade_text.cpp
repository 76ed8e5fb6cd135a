/*
 * Runs one endless coroutine that blends a label's colour between opaque and clear white,
 * reversing after each fade.
 */
#include "ui/fade_text.h"

#include <limits>

#include "platform/engine/engine.h"
#include "platform/ui/widgets.h"

namespace tvk {

void FadeText::onStart() {
    startRoutine(fade());
}

Routine FadeText::fade() {
    Ref<TextLabel> label = gameObject().getComponent<TextLabel>();
    if (!label) co_return;
    const Rgba opaque{1, 1, 1, 1};
    const Rgba clear{1, 1, 1, 0};
    const float duration = effectTime;
    float progress = 0;
    for (bool fadingOut = true;; fadingOut = !fadingOut) {
        for (;;) {
            float dt = engine().time().frameDelta;
            // A zero duration flips at once; 0/0 while the clock stands would stick at NaN.
            progress += duration > 0 ? dt / duration
                                     : (dt > 0 ? std::numeric_limits<float>::infinity() : 0.f);
            co_await waitEndOfFrame();
            // The label may have gone during the wait, so it is looked up again before each write.
            TextLabel* text = label.get();
            if (!text) co_return;
            text->color = fadingOut ? lerp(opaque, clear, progress) : lerp(clear, opaque, progress);
            // The excess is dropped: with a duration of 1 and frames of 0.4, progress runs 0.4,
            // 0.8, 1.2, then restarts from 0.
            if (progress > 1) {
                progress = 0;
                break;
            }
        }
    }
}

}  // namespace tvk
