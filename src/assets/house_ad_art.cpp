#include "assets/house_ad_art.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/ring_designs.h"
#include "assets/textures.h"

namespace tvk {
namespace {

// The sheet: a row of 128-pixel cells (plain, ball, then one per ring design), a clear gap,
// and a 128-pixel-high strip across the whole width. Pictures sit inside their cells with a
// clear margin, so a smaller copy of the sheet never blends one into its neighbour.
constexpr int kCell = 128;
constexpr int kMargin = 16;
constexpr int kColumns = 8;
constexpr int kWidth = kCell * kColumns;
constexpr int kStripTop = kCell + 2 * kMargin;
constexpr int kHeight = kStripTop + kCell;

std::shared_ptr<Sprite> part(int x0, int y0, int x1, int y1) {
    auto s = std::make_shared<Sprite>();
    s->name = std::string(kHouseAdSheet);
    // Half a texel in from each edge, so filtering never reaches the neighbour cell.
    s->uvMin = {(float(x0) + 0.5f) / kWidth, (float(y0) + 0.5f) / kHeight};
    s->uvMax = {(float(x1) - 0.5f) / kWidth, (float(y1) - 0.5f) / kHeight};
    return s;
}

size_t designCount() {
    return std::min(ringDesigns().size(), size_t(kColumns - 2));
}

uint8_t byte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

void put(PixelImage& image, int x, int y, float r, float g, float b, float a) {
    uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    p[0] = byte(r), p[1] = byte(g), p[2] = byte(b), p[3] = byte(a);
}

std::shared_ptr<PixelImage> makeSheet() {
    auto sheet = std::make_shared<PixelImage>();
    sheet->width = kWidth;
    sheet->height = kHeight;
    sheet->rgba.assign(size_t(kWidth) * kHeight * 4, 0);
    // Cell 0: plain white.
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x)
            put(*sheet, x, y, 1, 1, 1, 1);
    // Cell 1: a ball with a warm shine, inside its margin.
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
            float u = (float(x) + 0.5f) / kCell * 2 - 1, v = 1 - (float(y) + 0.5f) / kCell * 2;
            float d = std::hypot(u, v);
            float a = std::clamp((0.72f - d) * 40, 0.f, 1.f);
            float shine = std::exp(-((u + 0.3f) * (u + 0.3f) + (v - 0.3f) * (v - 0.3f)) * 6);
            put(*sheet, kCell + x, y, 1, 0.55f + 0.45f * shine, 0.3f + 0.7f * shine, a);
        }
    }
    // The ring designs, scaled down from their own pictures by averaging blocks of texels.
    constexpr int kInner = kCell - 2 * kMargin;
    for (size_t i = 0; i < designCount(); ++i) {
        std::shared_ptr<const PixelImage> ring = proceduralPicture(ringDesigns()[i].picture);
        if (!ring || ring->width < kInner || ring->width != ring->height) continue;
        float scale = float(ring->width) / float(kInner);
        int x0 = kCell * int(2 + i) + kMargin;
        for (int y = 0; y < kInner; ++y) {
            for (int x = 0; x < kInner; ++x) {
                int sx0 = int(float(x) * scale), sx1 = std::max(sx0 + 1, int(float(x + 1) * scale));
                int sy0 = int(float(y) * scale), sy1 = std::max(sy0 + 1, int(float(y + 1) * scale));
                float sum[4] = {0, 0, 0, 0};
                for (int sy = sy0; sy < sy1; ++sy) {
                    for (int sx = sx0; sx < sx1; ++sx) {
                        const uint8_t* p =
                            &ring->rgba[(size_t(sy) * size_t(ring->width) + size_t(sx)) * 4];
                        for (int c = 0; c < 4; ++c)
                            sum[c] += float(p[c]) / 255.f;
                    }
                }
                float n = float((sx1 - sx0) * (sy1 - sy0));
                put(*sheet, x0 + x, kMargin + y, sum[0] / n, sum[1] / n, sum[2] / n, sum[3] / n);
            }
        }
    }
    // The strip: dusk violet to night blue, a gold line along its top edge.
    for (int y = 0; y < kCell; ++y) {
        float t = (float(y) + 0.5f) / kCell;
        for (int x = 0; x < kWidth; ++x) {
            float gold = y < 6 ? 1.f : 0.f;
            float r = 0.24f - 0.10f * t, g = 0.12f + 0.04f * t, b = 0.36f + 0.06f * t;
            put(*sheet, x, kStripTop + y, r + (1.0f - r) * gold, g + (0.78f - g) * gold,
                b + (0.32f - b) * gold, 0.96f);
        }
    }
    return sheet;
}

}  // namespace

const HouseAdArt& houseAdArt() {
    static const HouseAdArt art = [] {
        HouseAdArt a;
        a.plain = part(8, 8, kCell - 8, kCell - 8);
        a.ball = part(kCell, 0, 2 * kCell, kCell);
        a.strip = part(0, kStripTop, kWidth, kHeight);
        for (size_t i = 0; i < designCount(); ++i) {
            int x = kCell * int(2 + i);
            a.rings.push_back(part(x + kMargin, kMargin, x + kCell - kMargin, kCell - kMargin));
        }
        return a;
    }();
    return art;
}

std::shared_ptr<const PixelImage> houseAdPicture(std::string_view name) {
    if (name != kHouseAdSheet) return nullptr;
    static const std::shared_ptr<const PixelImage> sheet = makeSheet();
    return sheet;
}

HouseAdsLook houseAdsLook() {
    const HouseAdArt& art = houseAdArt();
    HouseAdsLook look;
    look.plain = art.plain;
    look.strip = art.strip;
    look.rings = art.rings;
    look.bannerKey = "ads.banner";
    look.titleKey = "ads.title";
    look.textKey = "ads.text";
    look.closeKey = "ads.close";
    look.closeInKey = "ads.closein";
    look.badgeKey = "ads.badge";
    return look;
}

HouseVideoLook houseVideoLook() {
    const HouseAdArt& art = houseAdArt();
    HouseVideoLook look;
    look.plain = art.plain;
    look.ball = art.ball;
    look.rings = art.rings;
    look.rewardInKey = "video.rewardin";
    look.loadingKey = "video.loading";
    look.closeKey = "ads.close";
    look.badgeKey = "ads.badge";
    return look;
}

}  // namespace tvk
