#pragma once

#include <memory>

#include "platform/engine/component.h"

namespace tvk {

struct Material;

// Scrolls a material's main texture upward without end.
class LevelSeparatorEffect : public Behaviour<LevelSeparatorEffect> {
  public:
    std::shared_ptr<Material> material;
    float value = 0;
    float speedModifier = 0;

    void onStart() override;
    Routine effectRoutine();
};

}  // namespace tvk
