#pragma once

#include "platform/engine/component.h"

namespace tvk {

class SpriteRenderer;

// Darkens a shard of a smashed ring from white to black.
class RingShardEffect : public Behaviour<RingShardEffect> {
  public:
    void onCreate() override;
    void onStart() override;
    Routine effect();

  private:
    Ref<SpriteRenderer> rend;
    float lerper = 0;
    float lerperTime = 0.45f;
};

}  // namespace tvk
