#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvk {

enum class TextAlignment { Left, Center, Right };
enum class TextVerticalAlignment { Top, Middle, Bottom };

// What a label does with a text too large for its rectangle.
enum class TextFit {
    WrapThenShrink,  // break lines at spaces and between CJK characters, then shrink
    Shrink,          // keep the lines as written and shrink until they fit
    Overflow,        // draw at the given size, past the rectangle if need be
};

// One glyph's quad, relative to the top left of the label's rectangle.
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
    int page;  // atlas page of the font library that shaped it
};

// A label's shaped text with what it was shaped from: while all of it stays the same the
// quads are drawn again as they are, without shaping or rasterizing.
struct LabelLayout {
    std::string text;
    float width = -1, height = -1;
    int pixelSize = 0;
    TextAlignment alignment = TextAlignment::Center;
    TextVerticalAlignment verticalAlignment = TextVerticalAlignment::Middle;
    TextFit fit = TextFit::WrapThenShrink;
    const void* library = nullptr;
    uint64_t generation = 0;

    int drawnPixelSize = 0;  // after shrinking
    // The box of the lines as placed: from the left of the widest to the right, from the
    // top of the first line to the bottom of the last; empty without lines.
    float boxX0 = 0, boxY0 = 0, boxX1 = 0, boxY1 = 0;
    std::vector<GlyphQuad> quads;
};

}  // namespace tvk
