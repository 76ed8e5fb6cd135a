#include "world/underground.h"

#include "platform/render/renderers.h"

namespace tvk {

// The renderer's own material: pillars copied from one template must not share a colour.
void Underground::SetColor(Rgba col) {
    if (Renderer* r = rend.get()) r->material().color = col;
}

void Underground::remapRefs(const RefMap& map) {
    rend.remap(map);
}

}  // namespace tvk
