#include "world/ring_shard_effect.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/render/renderers.h"

namespace tvk {

void RingShardEffect::onCreate() {
    rend = gameObject().getComponent<SpriteRenderer>();
}

void RingShardEffect::onStart() {
    startRoutine(effect());
}

// Darkens only: the alpha stays 1, so the shard does not fade out.
Routine RingShardEffect::effect() {
    const Rgba white{1, 1, 1, 1};
    const Rgba black{0, 0, 0, 1};
    lerper = 0;
    do {
        lerper += engine().time().deltaTime() / lerperTime;
        co_await waitEndOfFrame();
        if (SpriteRenderer* r = rend.get()) r->color = lerp(white, black, lerper);
    } while (lerper < 1);
}

}  // namespace tvk
