#include "ui/like_us_button.h"

#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/widgets.h"
#include "ui/move_towards.h"

namespace tvk {

void LikeUsButton::onStart() {
    startRoutine(breathe());
}

// Any non-zero value counts as liked; the button leaves for good.
void LikeUsButton::onFrame() {
    if (engine().prefs().getInt(kLikedPrefsKey) != 0 && gameObject().activeSelf())
        gameObject().setActive(false);
}

void LikeUsButton::remapRefs(const RefMap& map) {
    descriptionText.remap(map);
}

// The grow phase lands exactly on the scale read at the start of the cycle, so re-reading it
// each cycle does not drift.
Routine LikeUsButton::breathe() {
    for (;;) {
        if (!descriptionText) co_return;
        Vec3 initial = descriptionText->gameObject().localScale();
        const Vec3 targets[2] = {initial - Vec3{0.1f, 0.1f, 0.1f}, initial};
        for (Vec3 target : targets) {
            for (;;) {
                TextLabel* label = descriptionText.get();
                if (!label) co_return;
                GameObject& object = label->gameObject();
                if (squaredDistance(object.localScale(), target) < 1e-10f) break;
                float step = animationVelocity * engine().time().frameDelta;
                object.setLocalScale(moveTowards(object.localScale(), target, step));
                co_await waitEndOfFrame();
            }
        }
        co_await waitEndOfFrame();
    }
}

}  // namespace tvk
