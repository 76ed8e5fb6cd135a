#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace tvk {

class Renderer;

// The far-ground part of a pillar; its colour follows the theme.
class Underground : public Behaviour<Underground> {
  public:
    Ref<Renderer> rend;

    void SetColor(Rgba col);
    void remapRefs(const RefMap& map) override;
};

}  // namespace tvk
