#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace tvk {

class GameObject;

// A gate between two colour themes; passing it fades the fog and the sky to the next.
class LevelSeparator : public Behaviour<LevelSeparator> {
  public:
    Rgba ambient;
    Ref<GameObject> destroyEffect;
    bool taken = false;

    void SetColors(Rgba col1) { ambient = col1; }
    void onTriggerEnter(Collider& other) override;
    void remapRefs(const RefMap& map) override;
};

}  // namespace tvk
