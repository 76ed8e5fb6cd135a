#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace tvk {

class Renderer;

// The far-ground part of a pillar; its colour follows the theme.
class Underground : public Behaviour<Underground> {
  public:
    Ref<Renderer> rend;

    void SetColor(Rgba col);
    // The colour it shows; the template's until it is first set.
    Rgba color() const;
    void remapRefs(const RefMap& map) override;
};

// Calls `f` on every far-ground part of `o` and its active descendants, depth first in
// child order.
template <class F>
void forEachActiveUnderground(GameObject& o, F&& f) {
    if (!o.activeInHierarchy()) return;
    if (Underground* u = o.getComponent<Underground>()) f(*u);
    for (GameObject* child : o.children())
        forEachActiveUnderground(*child, f);
}

}  // namespace tvk
