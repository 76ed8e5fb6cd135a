#include "world/underground.h"

#include "platform/render/renderers.h"

namespace tvk {

// The renderer's own material: pillars copied from one template must not share a colour.
void Underground::SetColor(Rgba col) {
    if (Renderer* r = rend.get()) r->material().color = col;
}

Rgba Underground::color() const {
    const Renderer* r = rend.get();
    return r ? r->sharedMaterial().color : Rgba{};
}

void Underground::remapRefs(const RefMap& map) {
    rend.remap(map);
}

}  // namespace tvk
