#include "world/level_separator_effect.h"

#include "platform/engine/engine.h"
#include "platform/render/material.h"

namespace tvk {

void LevelSeparatorEffect::onStart() {
    startRoutine(effectRoutine());
}

// The offset grows without wrapping; the texture repeats, so only its fraction shows.
Routine LevelSeparatorEffect::effectRoutine() {
    for (;;) {
        value += speedModifier * engine().time().deltaTime();
        co_await waitEndOfFrame();
        if (material) material->setTextureOffset("_MainTex", {0, value});
    }
}

}  // namespace tvk
