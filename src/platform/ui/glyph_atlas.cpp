/*
 * Packs glyph bitmaps into square RGBA pages: allocate finds a place and write then fills in its
 * alpha. Pages are tried oldest first, and one is added only when none has room. Space is not
 * given back slot by slot; clear drops all pages at once, after which earlier slots no longer name
 * their glyphs.
 */
#include "platform/ui/glyph_atlas.h"

#include <algorithm>

namespace tvk {

namespace {
constexpr int kGap = 1;
}

GlyphAtlas::GlyphAtlas(int pageSize, int maxPages)
    : pageSize_(std::max(16, pageSize)), maxPages_(std::max(1, maxPages)) {}

AtlasSlot GlyphAtlas::allocate(int w, int h) {
    AtlasSlot slot;
    // The gap counts towards the limit: a 1024 page takes bitmaps up to 1023 x 1023.
    if (w <= 0 || h <= 0 || w + kGap > pageSize_ || h + kGap > pageSize_) return slot;
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (fit(pages_[i], w, h, slot)) {
            slot.page = int(i);
            return slot;
        }
    }
    if (int(pages_.size()) >= maxPages_) return slot;
    addPage();
    if (fit(pages_.back(), w, h, slot)) slot.page = int(pages_.size()) - 1;
    return slot;
}

// A shelf takes glyphs up to its height, but not much shorter ones, which would waste
// the rows above them; a glyph with no such shelf opens a new one below the others.
bool GlyphAtlas::fit(Page& page, int w, int h, AtlasSlot& slot) {
    int pw = w + kGap, ph = h + kGap;
    for (Shelf& s : page.shelves) {
        // Heights include the gap. A shelf 20 high takes 15 to 20 rows: 15 * 4 = 60 reaches 20 *
        // 3, while 14 * 4 = 56 does not.
        if (ph > s.height || ph * 4 < s.height * 3 || s.x + pw > pageSize_) continue;
        slot = {-1, s.x, s.y, w, h};
        s.x += pw;
        return true;
    }
    if (page.nextY + ph > pageSize_) return false;
    page.shelves.push_back({page.nextY, ph, pw});
    slot = {-1, 0, page.nextY, w, h};
    page.nextY += ph;
    return true;
}

void GlyphAtlas::addPage() {
    auto image = std::make_shared<PixelImage>();
    image->width = image->height = pageSize_;
    image->rgba.assign(size_t(pageSize_) * size_t(pageSize_) * 4, 255);
    for (size_t i = 3; i < image->rgba.size(); i += 4)
        image->rgba[i] = 0;
    pages_.push_back({std::move(image), {}, 0});
}

void GlyphAtlas::write(const AtlasSlot& slot, const uint8_t* coverage, int stride) {
    // A slot that found no room has page -1 and is ignored here.
    if (slot.page < 0 || slot.page >= int(pages_.size())) return;
    PixelImage& img = *pages_[size_t(slot.page)].image;
    for (int y = 0; y < slot.h; ++y) {
        uint8_t* row = &img.rgba[(size_t(slot.y + y) * size_t(img.width) + size_t(slot.x)) * 4];
        const uint8_t* src = coverage + size_t(y) * size_t(stride);
        for (int x = 0; x < slot.w; ++x)
            row[size_t(x) * 4 + 3] = src[x];
    }
    ++img.version;
}

void GlyphAtlas::clear() {
    pages_.clear();
}

}  // namespace tvk
