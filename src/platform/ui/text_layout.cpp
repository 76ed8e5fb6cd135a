#include "platform/ui/text_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/font_library.h"
#include "platform/ui/utf8.h"

namespace tvk {

namespace {

constexpr size_t kNoBreak = size_t(-1);

bool isControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
}

// Spaces that a line may break at; the no-break space is not one of them.
bool isSpace(char32_t cp) {
    return cp == U' ' || cp == U'\t' || cp == 0x3000;
}

// Chinese and Japanese put no spaces between words: a line may break between any two of
// their characters.
bool isCjk(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x2FFFF);
}

bool sameKey(const LabelLayout& l, std::string_view text, float width, float height,
             const TextStyle& s, const FontLibrary& fonts) {
    return l.library == &fonts && l.generation == fonts.generation() && l.width == width &&
           l.height == height && l.pixelSize == s.pixelSize && l.alignment == s.alignment &&
           l.verticalAlignment == s.verticalAlignment && l.fit == s.fit && l.text == text;
}

}  // namespace

bool TextShaper::shape(FontLibrary& fonts, std::string_view text, float width, float height,
                       const TextStyle& style, LabelLayout& layout) {
    if (sameKey(layout, text, width, height, style, fonts)) return false;
    ++shapes_;
    cps_.clear();
    decodeUtf8(text, cps_);

    int size = std::max(1, style.pixelSize);
    const int minSize = std::min(size, std::max(4, size / 4));
    const bool fitting = style.fit != TextFit::Overflow && width > 0 && height > 0;
    const bool wrap = style.fit == TextFit::WrapThenShrink && width > 0;
    int raster = 1;
    float k = 1;
    for (;;) {
        raster = std::min(size, FontLibrary::kMaxPixelSize);
        k = float(size) / float(raster);
        // Words are kept whole while shrinking can still make them fit.
        breakLines(fonts, raster, k, wrap ? width : 0, !fitting || size <= minSize);
        if (!fitting || size <= minSize) break;
        float widest = 0;
        for (const Line& l : lines_)
            widest = std::max(widest, l.width);
        LineMetrics m = fonts.lineMetrics(raster);
        float block = (float(lines_.size()) - 1) * m.lineSkip * k + m.height * k;
        if (widest <= width + 0.5f && block <= height + 0.5f) break;
        float ratio = std::min(widest > 0 ? width / widest : 1.f, block > 0 ? height / block : 1.f);
        // Wrapped text reflows as it shrinks, so it goes down in smaller steps.
        if (wrap) ratio = std::max(ratio, 0.85f);
        size = std::max(minSize, std::min(size - 1, int(float(size) * ratio)));
    }

    uint64_t generation = fonts.generation();
    place(fonts, raster, k, width, height, style, layout);
    // The atlas started over halfway: the first quads point at pages that are gone.
    if (fonts.generation() != generation) place(fonts, raster, k, width, height, style, layout);

    layout.text.assign(text);
    layout.width = width;
    layout.height = height;
    layout.pixelSize = style.pixelSize;
    layout.alignment = style.alignment;
    layout.verticalAlignment = style.verticalAlignment;
    layout.fit = style.fit;
    layout.library = &fonts;
    layout.generation = fonts.generation();
    layout.drawnPixelSize = size;
    return true;
}

// No wrapping with `maxWidth` 0. Words longer than a line are cut only with `breakWords`.
void TextShaper::breakLines(FontLibrary& fonts, int raster, float k, float maxWidth,
                            bool breakWords) {
    lines_.clear();
    const size_t n = cps_.size();
    const bool wrap = maxWidth > 0;
    auto advance = [&](char32_t prev, char32_t cp) {
        float a = fonts.glyph(raster, cp).advance * k;
        return prev ? a + fonts.kerning(raster, prev, cp) * k : a;
    };
    auto finish = [&](size_t begin, size_t end) {
        while (end > begin && isSpace(cps_[end - 1]))
            --end;
        float w = 0;
        char32_t prev = 0;
        for (size_t j = begin; j < end; ++j) {
            if (isControl(cps_[j])) continue;
            w += advance(prev, cps_[j]);
            prev = cps_[j];
        }
        lines_.push_back({begin, end, w});
    };

    size_t start = 0, i = 0, breakAt = kNoBreak;
    float x = 0;
    char32_t prev = 0;
    while (i < n) {
        char32_t cp = cps_[i];
        if (cp == U'\n') {
            finish(start, i);
            start = i = i + 1;
            x = 0, prev = 0, breakAt = kNoBreak;
            continue;
        }
        if (isControl(cp)) {
            ++i;
            continue;
        }
        if (isCjk(cp) && i > start) breakAt = i;
        float a = advance(prev, cp);
        if (wrap && !isSpace(cp) && i > start && x + a > maxWidth &&
            (breakAt != kNoBreak || breakWords)) {
            size_t cut = breakAt != kNoBreak && breakAt > start ? breakAt : i;
            finish(start, cut);
            // The spaces a wrapped line breaks at are not drawn at the next one's start.
            start = cut;
            while (start < n && isSpace(cps_[start]))
                ++start;
            i = start;
            x = 0, prev = 0, breakAt = kNoBreak;
            continue;
        }
        x += a;
        prev = cp;
        if (isSpace(cp) || isCjk(cp)) breakAt = i + 1;
        ++i;
    }
    finish(start, n);
}

void TextShaper::place(FontLibrary& fonts, int raster, float k, float width, float height,
                       const TextStyle& style, LabelLayout& layout) {
    layout.quads.clear();
    // Room for a label's usual text from its first shaping, so that a count gaining a digit
    // mid-game does not grow the list.
    if (layout.quads.capacity() < 32) layout.quads.reserve(std::max<size_t>(32, cps_.size()));
    LineMetrics m = fonts.lineMetrics(raster);
    float skip = m.lineSkip * k;
    float block = (float(lines_.size()) - 1) * skip + m.height * k;
    float top = 0;
    if (style.verticalAlignment == TextVerticalAlignment::Middle) top = (height - block) / 2;
    if (style.verticalAlignment == TextVerticalAlignment::Bottom) top = height - block;
    // At the glyphs' own size, whole pixels keep the text crisp.
    const bool snap = k == 1;
    if (snap) top = std::round(top);
    const float page = float(fonts.atlas().pageSize());
    uint64_t generation = fonts.generation();
    layout.boxX0 = width, layout.boxX1 = 0;
    layout.boxY0 = top, layout.boxY1 = top + block;

    for (size_t li = 0; li < lines_.size(); ++li) {
        const Line& line = lines_[li];
        float x = 0;
        if (style.alignment == TextAlignment::Center) x = (width - line.width) / 2;
        if (style.alignment == TextAlignment::Right) x = width - line.width;
        if (snap) x = std::round(x);
        if (line.end > line.begin) {
            layout.boxX0 = std::min(layout.boxX0, x);
            layout.boxX1 = std::max(layout.boxX1, x + line.width);
        }
        float baseline = top + m.ascent * k + float(li) * skip;
        char32_t prev = 0;
        for (size_t j = line.begin; j < line.end; ++j) {
            char32_t cp = cps_[j];
            if (isControl(cp)) continue;
            if (prev) x += fonts.kerning(raster, prev, cp) * k;
            prev = cp;
            const GlyphInfo& g = fonts.rasterized(raster, cp);
            // Quads made before the atlas started over name pages that now hold other
            // glyphs; only a text larger than the whole atlas gets here twice.
            if (fonts.generation() != generation) {
                layout.quads.clear();
                generation = fonts.generation();
            }
            if (g.slot.page >= 0) {
                float gx = x + float(g.bx) * k;
                float gy = baseline + float(g.by) * k;
                const AtlasSlot& s = g.slot;
                layout.quads.push_back({gx, gy, gx + float(g.w) * k, gy + float(g.h) * k,
                                        float(s.x) / page, float(s.y) / page,
                                        float(s.x + s.w) / page, float(s.y + s.h) / page, s.page});
            }
            x += g.advance * k;
        }
    }
    if (layout.boxX1 < layout.boxX0) layout.boxX0 = layout.boxX1 = layout.boxY0 = layout.boxY1 = 0;
}

}  // namespace tvk
