/*
 * Records a component's enabled state and passes what follows from it to the engine, and its
 * routines to the scheduler.
 */
#include "platform/engine/component.h"

#include "platform/engine/engine.h"

namespace tvk {

Engine& Component::engine() const {
    return gameObject_->engine();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without an object, or before creation, only the flag changes; the engine reads it when it
    // creates the component and decides then whether to call onEnable.
    if (!gameObject_ || !created_) return;
    if (enabled) {
        if (gameObject_->activeInHierarchy()) engine().enableComponent(*this);
    } else {
        engine().disableComponent(*this);
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && alive() && gameObject_ && gameObject_->activeInHierarchy();
}

RoutineId Component::startRoutine(Routine routine) {
    // A routine cannot run on an inactive object; it is dropped as it would stop at once.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || !alive()) return {};
    return engine().scheduler().start(this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) {
    engine().scheduler().stop(id);
}

void Component::stopAllRoutines() {
    engine().scheduler().stopAllOf(this);
}

}  // namespace tvk
