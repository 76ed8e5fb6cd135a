#include "player/line_to_hook.h"

#include "platform/engine/game_object.h"
#include "platform/render/renderers.h"
#include "player/hook.h"
#include "player/player_controller.h"

namespace tvk {

Ref<LineToHook> LineToHook::instance;

void LineToHook::onCreate() {
    instance = this;
}

void LineToHook::onStart() {
    line = gameObject().getComponent<LineRenderer>();
}

void LineToHook::onFrame() {
    Hook* hook = Hook::current.get();
    LineRenderer* renderer = line.get();
    if (!hook || !renderer) return;
    Vec3 start = gameObject().drawnPosition();
    renderer->setPosition(0, start);
    // The resting hook was put on the ball before the step moved it: drawn there, the rope
    // would stick out by one step of the ball's flight.
    PlayerController* player = PlayerController::instance.get();
    bool resting = player && player->hookResting();
    renderer->setPosition(1, resting ? start : hook->gameObject().drawnPosition());
}

void LineToHook::remapRefs(const RefMap& map) {
    line.remap(map);
}

}  // namespace tvk
