/*
 * Turns code points into metrics and atlas bitmaps through SDL_ttf, doing each piece of work once
 * per size. A glyph's cache entry fills in two stages: entry() picks the face and the advance, and
 * rasterize() later adds the bitmap box and slot. A face number indexes both faces_ and open_, so
 * the two must grow together. Each open font is shared by every size, so code that depends on the
 * size has to fetch the font through sized() first. When the atlas runs out of room, the glyph
 * entries and the pages are dropped together and generation_ tells holders of old quads.
 */
#include "platform/ui/font_library.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "platform/ui/utf8.h"

namespace tvk {

namespace {

// The size fills the upper 32 bits and the code point the lower: size 32 with 'A' (0x41) gives
// 0x0000002000000041.
uint64_t glyphKey(int pixelSize, char32_t cp) {
    return (uint64_t(uint32_t(pixelSize)) << 32) | uint64_t(cp);
}

// Zero and negative sizes become 1, and 300 becomes 256. Callers clamp before they form a cache
// key, so all oversized requests share one entry.
int clampSize(int pixelSize) {
    return std::clamp(pixelSize, 1, FontLibrary::kMaxPixelSize);
}

bool isControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
}

}  // namespace

FontLibrary::FontLibrary() : FontLibrary(Options{}) {}

FontLibrary::FontLibrary(const Options& options) : atlas_(options.pageSize, options.maxPages) {
    // TTF_Init counts its callers and needs no video subsystem.
    if (TTF_Init() != 0) return;
    // Remembered so that the destructor balances only a TTF_Init that succeeded. After a failure
    // faces_ stays empty, and the other methods check for that.
    ttfStarted_ = true;
    findFaces(options);
}

FontLibrary::~FontLibrary() {
    // Fonts have to be closed while the library is still running, hence before TTF_Quit.
    for (OpenFace& f : open_)
        TTF_CloseFont(f.font);
    if (ttfStarted_) TTF_Quit();
}

void FontLibrary::findFaces(const Options& options) {
    for (FontFace& face : lookUpFaces(options.faces)) {
        // Two requests can resolve to the same font. The index is compared too, because one
        // collection file can hold several distinct faces.
        bool duplicate = std::any_of(faces_.begin(), faces_.end(), [&](const FontFace& f) {
            return f.file == face.file && f.index == face.index;
        });
        if (duplicate) continue;
        // Opened once per face; sizes change with TTF_SetFontSize, our cache holds the glyphs.
        TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), 32, face.index);
        // A file that does not open is left out of both vectors, which keeps their indexes in
        // step.
        if (!font) continue;
        faces_.push_back(std::move(face));
        open_.push_back({font, 32});
    }
}

// The new size is recorded only when the change succeeds, so a failed change is tried again on the
// next call.
TTF_Font* FontLibrary::sized(int face, int pixelSize) {
    OpenFace& f = open_[size_t(face)];
    if (f.size != pixelSize && TTF_SetFontSize(f.font, pixelSize) == 0) f.size = pixelSize;
    return f.font;
}

// Without faces the entry stays at its defaults: zero advance, nothing covered. The returned
// reference survives later insertions, since an unordered_map does not move its elements when it
// rehashes.
GlyphInfo& FontLibrary::entry(int pixelSize, char32_t cp) {
    auto [it, added] = glyphs_.try_emplace(glyphKey(pixelSize, cp));
    GlyphInfo& g = it->second;
    if (!added || faces_.empty()) return g;
    g.face = 0;
    for (size_t i = 0; i < open_.size(); ++i) {
        if (TTF_GlyphIsProvided32(open_[i].font, cp)) {
            g.face = int(i);
            g.covered = true;
            break;
        }
    }
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(sized(g.face, pixelSize), cp, &minx, &maxx, &miny, &maxy, &advance) == 0)
        g.advance = float(advance);
    return g;
}

const GlyphInfo& FontLibrary::glyph(int pixelSize, char32_t cp) {
    return entry(clampSize(pixelSize), cp);
}

// After startOver() the reference `g` dangles, so the entry is looked up anew and measured again
// before the second attempt. If that attempt finds no slot either, the glyph comes back with page
// -1.
const GlyphInfo& FontLibrary::rasterized(int pixelSize, char32_t cp) {
    pixelSize = clampSize(pixelSize);
    GlyphInfo& g = entry(pixelSize, cp);
    if (g.rasterized || faces_.empty()) return g;
    if (rasterize(pixelSize, cp, g)) return g;
    // The atlas is full: start over, so this glyph and the ones after it find room.
    startOver();
    GlyphInfo& fresh = entry(pixelSize, cp);
    rasterize(pixelSize, cp, fresh);
    return fresh;
}

// False only when the bitmap found no room in the atlas.
bool FontLibrary::rasterize(int pixelSize, char32_t cp, GlyphInfo& g) {
    TTF_Font* font = sized(g.face, pixelSize);
    ++rasterizations_;
    // Set before anything can fail, so a blank or unrenderable glyph is not rendered again on
    // every draw.
    g.rasterized = true;
    SDL_Surface* surface = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
    if (!surface) return true;
    // alphaAt reads 32-bit pixels with alpha in the top byte, so any other format is converted
    // first.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        surface = converted;
        if (!surface) return true;
    }
    // Rows are stepped in bytes by the pitch, which may be larger than four times the width.
    auto alphaAt = [surface](int x, int y) {
        const auto* row =
            static_cast<const uint8_t*>(surface->pixels) + ptrdiff_t(y) * surface->pitch;
        return uint8_t(reinterpret_cast<const uint32_t*>(row)[x] >> 24);
    };
    // The bitmap is cropped to its ink; the box is kept relative to the pen.
    int x0 = surface->w, y0 = surface->h, x1 = -1, y1 = -1;
    // The box starts inverted, so the first inked pixel sets all four sides. Without ink x1 stays
    // -1, and the glyph keeps an empty box and page -1.
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            if (!alphaAt(x, y)) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    bool placed = true;
    if (x1 >= 0) {
        // The rendered surface puts the pen at the left edge unless the glyph reaches left
        // of it, and the baseline at the ascent unless the glyph rises above that.
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance);
        // With minx -2 the pen sits at column 2 of the surface, so ink starting at column 0 gets
        // bx -2. With minx 3 the pen is at column 0.
        int penX = std::max(0, -minx);
        // With an ascent of 30 and maxy 33 the baseline is row 33, so ink starting at row 0 gets
        // by -33.
        int baseline = std::max(TTF_FontAscent(font), maxy);
        g.w = x1 - x0 + 1;
        g.h = y1 - y0 + 1;
        g.bx = x0 - penX;
        g.by = y0 - baseline;
        coverage_.resize(size_t(g.w) * size_t(g.h));
        for (int y = 0; y < g.h; ++y) {
            for (int x = 0; x < g.w; ++x)
                coverage_[size_t(y) * size_t(g.w) + size_t(x)] = alphaAt(x0 + x, y0 + y);
        }
        g.slot = atlas_.allocate(g.w, g.h);
        // The extra pixel in the size test below is the gap between neighbours: on a 1024 page a
        // glyph 1024 wide counts as too large, one 1023 wide does not.
        if (g.slot.page >= 0) {
            atlas_.write(g.slot, coverage_.data(), g.w);
        } else {
            // A glyph larger than a page is dropped; starting over would not help it.
            placed = g.w + 1 > atlas_.pageSize() || g.h + 1 > atlas_.pageSize();
        }
    }
    SDL_FreeSurface(surface);
    return placed;
}

// Glyph entries hold slots in the atlas, so neither may be cleared without the other. Line metrics
// do not refer to the atlas and are kept.
void FontLibrary::startOver() {
    glyphs_.clear();
    atlas_.clear();
    ++generation_;
}

// Face 0 alone decides the metrics, so line spacing stays the same when a line mixes in glyphs
// from other faces.
LineMetrics FontLibrary::lineMetrics(int pixelSize) {
    pixelSize = clampSize(pixelSize);
    if (faces_.empty()) return {};
    auto [it, added] = lines_.try_emplace(pixelSize);
    if (added) {
        TTF_Font* font = sized(0, pixelSize);
        it->second = {float(TTF_FontAscent(font)), float(TTF_FontHeight(font)),
                      float(TTF_FontLineSkip(font))};
    }
    return it->second;
}

// Both glyphs are only measured, never rasterized, so a kerning query cannot make the cache start
// over.
float FontLibrary::kerning(int pixelSize, char32_t left, char32_t right) {
    pixelSize = clampSize(pixelSize);
    if (faces_.empty()) return 0;
    int a = entry(pixelSize, left).face;
    if (entry(pixelSize, right).face != a) return 0;
    return float(TTF_GetFontKerningSizeGlyphs32(sized(a, pixelSize), left, right));
}

// Asks the fonts directly and leaves the glyph cache alone. With no face open, every code point
// except control characters is reported.
std::vector<char32_t> FontLibrary::missingGlyphs(std::string_view text) {
    std::vector<char32_t> cps;
    decodeUtf8(text, cps);
    std::vector<char32_t> missing;
    for (char32_t cp : cps) {
        if (isControl(cp)) continue;
        bool covered = std::any_of(open_.begin(), open_.end(), [cp](const OpenFace& f) {
            return TTF_GlyphIsProvided32(f.font, cp) != 0;
        });
        if (!covered && std::find(missing.begin(), missing.end(), cp) == missing.end())
            missing.push_back(cp);
    }
    return missing;
}

}  // namespace tvk
