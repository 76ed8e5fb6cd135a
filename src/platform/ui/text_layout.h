#pragma once

#include <string_view>
#include <vector>

#include "platform/ui/label_layout.h"

namespace tvk {

class FontLibrary;

struct TextStyle {
    int pixelSize = 32;
    TextAlignment alignment = TextAlignment::Center;
    TextVerticalAlignment verticalAlignment = TextVerticalAlignment::Middle;
    TextFit fit = TextFit::WrapThenShrink;
};

// Breaks, sizes and places text in a width x height rectangle, rasterizing the glyphs it
// needs. Scratch vectors live here so repeated shaping reuses their memory.
class TextShaper {
  public:
    // Shapes into `layout` unless it already holds this text in this rectangle and style;
    // true when it shaped.
    bool shape(FontLibrary& fonts, std::string_view text, float width, float height,
               const TextStyle& style, LabelLayout& layout);
    uint64_t shapes() const { return shapes_; }

  private:
    struct Line {
        size_t begin, end;  // code points drawn, trailing spaces left out
        float width;
    };

    void breakLines(FontLibrary& fonts, int rasterSize, float k, float maxWidth, bool wrap);
    void place(FontLibrary& fonts, int rasterSize, float k, float width, float height,
               const TextStyle& style, LabelLayout& layout);

    std::vector<char32_t> cps_;
    std::vector<Line> lines_;
    uint64_t shapes_ = 0;
};

}  // namespace tvk
