#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/draw_list.h"

namespace tvk {

// A place in the atlas, in pixels of its page.
struct AtlasSlot {
    int page = -1;  // -1: no room
    int x = 0, y = 0, w = 0, h = 0;
};

// Glyph bitmaps packed on shelves into square pages. Pixels are white everywhere with
// the glyph's coverage in alpha, so filtering at glyph edges never darkens the colour.
class GlyphAtlas {
  public:
    explicit GlyphAtlas(int pageSize = 1024, int maxPages = 8);

    // Room for a w x h bitmap, with a pixel of gap so filtering does not bleed between
    // neighbours. Adds a page when the others are full; no room once `maxPages` are.
    AtlasSlot allocate(int w, int h);
    // Copies one byte of coverage per pixel into the slot and bumps the page's version.
    void write(const AtlasSlot& slot, const uint8_t* coverage, int stride);
    // Forgets every glyph; pages already handed out stay valid for whoever holds them.
    void clear();

    int pageSize() const { return pageSize_; }
    int pageCount() const { return int(pages_.size()); }
    const std::shared_ptr<PixelImage>& page(int i) const { return pages_[size_t(i)].image; }

  private:
    struct Shelf {
        int y, height, x;
    };
    struct Page {
        std::shared_ptr<PixelImage> image;
        std::vector<Shelf> shelves;
        int nextY = 0;
    };

    bool fit(Page& page, int w, int h, AtlasSlot& slot);
    void addPage();

    int pageSize_;
    int maxPages_;
    std::vector<Page> pages_;
};

}  // namespace tvk
