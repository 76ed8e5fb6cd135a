#include "ui/gui_effect.h"

#include "platform/engine/engine.h"
#include "platform/ui/widgets.h"

namespace tvk {

void GUIEffect::Initialize() {
    setRect(getRect());
}

Ref<RectTransform> GUIEffect::getRect() const {
    return gameObject().getComponent<RectTransform>();
}

// Runs on the element, not on the effect: the effect may be destroyed while it waits.
Routine GUIEffect::startEffect() {
    Ref<GUIEffect> self = this;
    co_await waitSeconds(secondsToWaitToStart);
    if (!self) co_return;
    RoutineId body = startRoutine(effect());
    Engine& engine = gameObject().engine();
    while (engine.scheduler().running(body))
        co_await waitEndOfFrame();
}

Routine GUIEffect::effect() {
    co_await waitFrame();
}

void GUIEffect::onFrame() {
    if (isExecuting()) EffectUpdate();
}

void GUIEffect::onDisable() {
    setExecuting(false);
}

void GUIEffect::remapRefs(const RefMap& map) {
    rect_.remap(map);
}

}  // namespace tvk
