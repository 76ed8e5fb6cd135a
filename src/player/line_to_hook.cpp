#include "player/line_to_hook.h"

#include "platform/engine/game_object.h"
#include "platform/render/renderers.h"
#include "player/hook.h"
#include "player/player_controller.h"

namespace tvk {

Ref<LineToHook> LineToHook::instance;

namespace {
// How far behind the rope its outline lies, in world units along the camera's view.
constexpr float kOutlineDepth = 0.05f;
}  // namespace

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
    // The resting hook was put on the ball before the step moved it: drawn there, the rope
    // would stick out by one step of the ball's flight.
    PlayerController* player = PlayerController::instance.get();
    bool resting = player && player->hookResting();
    Vec3 end = resting ? start : hook->gameObject().drawnPosition();
    renderer->setPosition(0, start);
    renderer->setPosition(1, end);
    if (LineRenderer* border = outline.get()) {
        // Farther from the camera than the rope, so the rope is drawn over it whichever
        // of the two comes first.
        const Vec3 behind{0, 0, kOutlineDepth};
        border->setPosition(0, start + behind);
        border->setPosition(1, end + behind);
    }
}

void LineToHook::remapRefs(const RefMap& map) {
    line.remap(map);
    outline.remap(map);
}

}  // namespace tvk
