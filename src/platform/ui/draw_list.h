#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/math.h"

namespace tvk {

// Pixels in RGBA8, rows from the top. The UI layer makes them (glyph atlases, pictures);
// the drawing device uploads each one once and again only when `version` changes.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    uint64_t version = 1;
};

struct UiVertex {
    float x, y;  // pixels, origin at the top left of the window
    float u, v;  // 0..1 across the image
    Rgba color;
};

// Triangles that share one image; a null image draws the colour alone.
struct UiBatch {
    std::shared_ptr<const PixelImage> image;
    std::vector<UiVertex> vertices;  // three per triangle
};

// Everything the screens show in one frame, back to front.
struct UiDrawList {
    int width = 0, height = 0;  // window size in pixels
    std::vector<UiBatch> batches;
    void clear() { batches.clear(); }
};

}  // namespace tvk
