#include "platform/ui/focus.h"

#include <cmath>
#include <limits>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/widgets.h"

namespace tvk {
namespace {

Vec2 centre(const UiRect& r) {
    return {(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f};
}

}  // namespace

// Two separate searches: by distance to the middle of `area` when `from` is not a valid index,
// otherwise by direction. Both compare with a strict `<`, so on a tie the lower index wins. With
// no rectangles the result is -1.
int pickFocus(std::span<const UiRect> rects, int from, FocusMove move, const UiRect& area) {
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    if (from < 0 || from >= int(rects.size())) {
        Vec2 mid = centre(area);
        for (int i = 0; i < int(rects.size()); ++i) {
            Vec2 c = centre(rects[size_t(i)]);
            float d = std::hypot(c.x - mid.x, c.y - mid.y);
            if (d < bestScore) bestScore = d, best = i;
        }
        return best;
    }
    Vec2 start = centre(rects[size_t(from)]);
    for (int i = 0; i < int(rects.size()); ++i) {
        if (i == from) continue;
        Vec2 c = centre(rects[size_t(i)]);
        float dx = c.x - start.x, dy = c.y - start.y;
        float ahead = 0, aside = 0;
        switch (move) {
            case FocusMove::Up:
                // Window y grows downwards, so a centre higher up has a negative `dy`.
                ahead = -dy, aside = dx;
                break;
            case FocusMove::Down:
                ahead = dy, aside = dx;
                break;
            case FocusMove::Left:
                ahead = -dx, aside = dy;
                break;
            case FocusMove::Right:
                ahead = dx, aside = dy;
                break;
        }
        // Centres within half a pixel on this axis count as level, so rounding in the layout
        // cannot turn a neighbour in the same row into one above or below.
        if (ahead <= 0.5f) continue;
        // A button 100 ahead and 10 aside scores 120 and beats one 90 ahead but 40 aside, which
        // scores 170.
        float score = ahead + 2 * std::abs(aside);
        if (score < bestScore) bestScore = score, best = i;
    }
    return best;
}

namespace {

// Collects the buttons a press could reach, less those of screens that take no focus and
// those not drawn at all.
class ReachVisitor final : public ReachableButtons {
  public:
    ReachVisitor(std::vector<Ref<Button>>& buttons, std::vector<UiRect>& rects,
                 std::vector<bool>& cancels)
        : buttons_(buttons), rects_(rects), cancels_(cancels) {}

  private:
    void covered() override {
        buttons_.clear();
        rects_.clear();
        cancels_.clear();
        canvases_.clear();
    }
    void reached(const UiElement& e, Button& button) override {
        // As a press finds it: where it is laid out, even while its screen grows in.
        const UiRect& r = e.rect;
        if (r.width() <= 0 || r.height() <= 0) return;
        // A card drawn over a lower screen's button hides it: a press on its middle would go
        // to the card, so the focus does not go there either.
        for (size_t i = buttons_.size(); i-- > 0;) {
            Vec2 c = centre(rects_[i]);
            if (canvases_[i] != e.canvas && r.contains(c.x, c.y)) {
                buttons_.erase(buttons_.begin() + std::ptrdiff_t(i));
                rects_.erase(rects_.begin() + std::ptrdiff_t(i));
                cancels_.erase(cancels_.begin() + std::ptrdiff_t(i));
                canvases_.erase(canvases_.begin() + std::ptrdiff_t(i));
            }
        }
        if (e.canvas && !e.canvas->navigable) return;
        if (e.alpha <= 0.01f) return;
        buttons_.emplace_back(&button);
        rects_.push_back(r);
        cancels_.push_back(button.cancel);
        canvases_.push_back(e.canvas);
    }

    std::vector<Ref<Button>>& buttons_;
    std::vector<UiRect>& rects_;
    std::vector<bool>& cancels_;
    std::vector<const Canvas*> canvases_;
};

}  // namespace

void FocusNavigator::refresh(Engine& engine, int width, int height) {
    buttons_.clear();
    rects_.clear();
    cancels_.clear();
    area_ = UiRect{0, 0, float(width), float(height)};
    ReachVisitor visitor(buttons_, rects_, cancels_);
    walkUi(engine, width, height, canvases_, visitor);
    // Done after the walk, as it looks the button up in the new lists. A button that no longer
    // exists gives null and also ends up as -1.
    if (indexOf(focused_.get()) < 0) focused_ = nullptr;
}

int FocusNavigator::indexOf(const Button* b) const {
    if (!b) return -1;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].get() == b) return int(i);
    }
    return -1;
}

void FocusNavigator::move(FocusMove m) {
    int from = indexOf(focused_.get());
    int to = pickFocus(rects_, from, m, area_);
    // With nothing that way `to` is -1 and the focus stays where it is.
    if (to >= 0) focused_ = buttons_[size_t(to)].get();
}

bool FocusNavigator::activate() {
    // Nothing moved yet: the press goes where the focus would first appear.
    if (!focused_ && hasTargets()) move(FocusMove::Up);
    Button* b = focused_.get();
    // Checked again because the button may have gone, or the move above may have found no target.
    if (!b || indexOf(b) < 0) return false;
    b->click();
    return true;
}

bool FocusNavigator::cancel() {
    // The top-most one, as a press would find it.
    for (size_t i = buttons_.size(); i-- > 0;) {
        // `cancels_` holds the mark as it was at the last `refresh`; the button itself is checked
        // below, since it may have been destroyed since then.
        if (!cancels_[i]) continue;
        if (Button* b = buttons_[i].get()) {
            b->click();
            return true;
        }
    }
    return false;
}

void FocusNavigator::appendFocusRing(UiDrawList& list) const {
    int i = indexOf(focused_.get());
    if (i < 0) return;
    const UiRect& r = rects_[size_t(i)];
    // Thick enough to read on a phone-sized window, with a dark edge so it shows on any colour.
    float w = std::max(3.f, std::round(float(std::min(list.width, list.height)) / 180.f));
    auto frame = [&list](UiRect o, float t, Rgba c) {
        UiBatch b;
        auto quad = [&b, c](float x0, float y0, float x1, float y1) {
            UiVertex tl{x0, y0, 0, 0, c}, tr{x1, y0, 1, 0, c}, bl{x0, y1, 0, 1, c},
                br{x1, y1, 1, 1, c};
            for (const UiVertex& v : {tl, tr, br, tl, br, bl})
                b.vertices.push_back(v);
        };
        quad(o.x0 - t, o.y0 - t, o.x1 + t, o.y0);
        quad(o.x0 - t, o.y1, o.x1 + t, o.y1 + t);
        quad(o.x0 - t, o.y0, o.x0, o.y1);
        quad(o.x1, o.y0, o.x1 + t, o.y1);
        list.batches.push_back(std::move(b));
    };
    UiRect outer{r.x0 - w * 1.5f, r.y0 - w * 1.5f, r.x1 + w * 1.5f, r.y1 + w * 1.5f};
    frame(UiRect{outer.x0 + 2, outer.y0 + 2, outer.x1 - 2, outer.y1 - 2}, w + 4,
          {0.05f, 0.05f, 0.1f, 0.85f});
    frame(outer, w, {1.f, 0.93f, 0.35f, 1});
}

}  // namespace tvk
