#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/glyph_atlas.h"

struct _TTF_Font;  // NOLINT(bugprone-reserved-identifier): the font library's own name

namespace tvk {

// A font file found by family: through fontconfig on the desktop, among the bundled files
// in the browser.
struct FontFace {
    std::string family;  // as asked for
    std::string file;
    int index = 0;  // face within a collection file
};

// One code point at one pixel size. The metrics come first; the bitmap only once the
// glyph is drawn.
struct GlyphInfo {
    int face = 0;          // the first face that has the code point
    bool covered = false;  // false: no face has it, face 0 draws its missing-glyph box
    bool rasterized = false;
    float advance = 0;  // pixels the pen moves on
    // Bitmap box from the pen on the baseline, y downwards; empty for blank glyphs.
    int bx = 0, by = 0, w = 0, h = 0;
    AtlasSlot slot;  // page -1 while not rasterized, or when blank or out of room
};

struct LineMetrics {
    float ascent = 0;    // baseline below the top of a line
    float height = 0;    // ascent plus descent
    float lineSkip = 0;  // from one baseline to the next
};

// The faces text is drawn with, and a cache of their glyphs by (size, code point) in an
// atlas. Each code point comes from the first face that has it, so the Latin face draws
// Latin, Cyrillic and Vietnamese and the CJK face what it lacks. Needs no window.
class FontLibrary {
  public:
    struct FaceRequest {
        std::string family;
        // When the family is not installed: a font for this language, e.g. "zh-cn". Empty:
        // whatever fontconfig offers in the family's place.
        std::string fallbackLanguage;
    };
    struct Options {
        std::vector<FaceRequest> faces{{"DejaVu Sans", ""}, {"WenQuanYi Micro Hei", "zh-cn"}};
        int pageSize = 1024;
        // Past this many pages the cache starts over, so resizing a window through many
        // sizes cannot grow it without bound.
        int maxPages = 8;
    };

    // Larger labels are drawn from glyphs of this size, scaled.
    static constexpr int kMaxPixelSize = 256;

    FontLibrary();
    explicit FontLibrary(const Options& options);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool available() const { return !faces_.empty(); }
    const std::vector<FontFace>& faces() const { return faces_; }

    // Code points of `text` that no face has, each once, in order of appearance.
    // Line breaks and other control characters are not drawn and never count.
    std::vector<char32_t> missingGlyphs(std::string_view text);

    // The references below stay valid until the cache starts over, which only
    // `rasterized` can do and which bumps `generation()`.
    const GlyphInfo& glyph(int pixelSize, char32_t cp);
    const GlyphInfo& rasterized(int pixelSize, char32_t cp);
    LineMetrics lineMetrics(int pixelSize);
    // Pair adjustment in pixels, when both glyphs come from the same face.
    float kerning(int pixelSize, char32_t left, char32_t right);

    const GlyphAtlas& atlas() const { return atlas_; }
    // Bitmaps made since the start, blank ones included.
    uint64_t rasterizations() const { return rasterizations_; }
    uint64_t generation() const { return generation_; }

  private:
    struct OpenFace {
        _TTF_Font* font = nullptr;
        int size = 0;
    };

    void findFaces(const Options& options);
    _TTF_Font* sized(int face, int pixelSize);
    GlyphInfo& entry(int pixelSize, char32_t cp);
    bool rasterize(int pixelSize, char32_t cp, GlyphInfo& g);
    void startOver();

    std::vector<FontFace> faces_;
    std::vector<OpenFace> open_;
    std::unordered_map<uint64_t, GlyphInfo> glyphs_;
    std::unordered_map<int, LineMetrics> lines_;
    GlyphAtlas atlas_;
    std::vector<uint8_t> coverage_;
    uint64_t rasterizations_ = 0;
    uint64_t generation_ = 0;
    bool ttfStarted_ = false;
};

// The faces found for the requests, in their order; a request that finds nothing is left
// out. One backend per kind of build.
std::vector<FontFace> lookUpFaces(const std::vector<FontLibrary::FaceRequest>& requests);

}  // namespace tvk
