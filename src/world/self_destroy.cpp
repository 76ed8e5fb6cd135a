#include "world/self_destroy.h"

#include "platform/engine/engine.h"

namespace tvk {

void SelfDestroy::onStart() {
    startRoutine(selfDestroyRoutine());
}

// Game time: a paused game keeps its effects on screen.
Routine SelfDestroy::selfDestroyRoutine() {
    co_await waitSeconds(destructionTime);
    engine().destroy(&gameObject());
}

}  // namespace tvk
