#include "player/line_to_hook.h"

#include "platform/engine/game_object.h"
#include "platform/render/renderers.h"
#include "player/hook.h"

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
    renderer->setPosition(0, gameObject().position());
    renderer->setPosition(1, hook->gameObject().position());
}

void LineToHook::remapRefs(const RefMap& map) {
    line.remap(map);
}

}  // namespace tvk
