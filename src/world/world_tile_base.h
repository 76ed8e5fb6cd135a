#pragma once

#include "platform/engine/component.h"

namespace tvk {

class GameObject;
class Renderer;

// One column of the corridor: a top pillar and a bottom pillar.
class WorldTileBase : public Behaviour<WorldTileBase> {
  public:
    Ref<GameObject> bottom;
    Ref<GameObject> top;
    Ref<Renderer> materialTop;
    Ref<Renderer> materialBottom;

    void Create(GameObject* bottomT, GameObject* topT);
    void remapRefs(const RefMap& map) override;
};

}  // namespace tvk
