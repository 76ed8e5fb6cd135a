/*
 * Turns the canvases' elements into batches of textured triangles, in three steps that must keep
 * their order. The walk first gathers the frame's elements; the labels that share a size group are
 * then shaped to find the smallest size in each group; last, the emitter writes the quads, reading
 * those sizes. The gathered elements and the group names are raw pointers into the scene, so they
 * hold only within one build. Batches are overwritten in place, and surplus ones move to a spare
 * list for later frames.
 */
#include "platform/ui/ui_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font_library.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"

namespace tvk {

namespace {

// A button that cannot act, and what is on it: most of its colour and half its opacity go.
Rgba dimmed(Rgba c) {
    // Pulls each channel 80% of the way to the colour's luminance, then darkens it: opaque red (1,
    // 0, 0) has grey 0.3 and becomes (0.374, 0.204, 0.204) at alpha 0.5.
    float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    auto toGrey = [grey](float v) { return (v + (grey - v) * 0.8f) * 0.85f; };
    return {toGrey(c.r), toGrey(c.g), toGrey(c.b), c.a * 0.5f};
}

}  // namespace

class UiRenderer::Emitter final : public UiVisitor {
  public:
    Emitter(UiRenderer& r, UiDrawList& out) : r_(r), out_(out) {}

    void visit(const UiElement& e) override {
        Image* image = nullptr;
        TextLabel* label = nullptr;
        for (auto& c : e.object->components()) {
            if (!c->alive() || !c->enabled()) continue;
            if (!image) image = dynamic_cast<Image*>(c.get());
            if (!label) label = dynamic_cast<TextLabel*>(c.get());
        }
        // Image before label, so text on the same object lies over its picture.
        if (image) drawImage(e, *image);
        if (label) drawLabel(e, *label);
    }

    // Puts the batches this frame did not use aside, with their room: a frame that shows
    // one more label than the last takes one back instead of growing a new one.
    void finish() {
        while (out_.batches.size() > used_) {
            UiBatch& b = out_.batches.back();
            // A spare batch must not keep a picture alive; clear() below leaves the vertices'
            // capacity in place.
            b.image.reset();
            b.vertices.clear();
            r_.spare_.push_back(std::move(b));
            out_.batches.pop_back();
        }
    }

  private:
    void drawImage(const UiElement& e, const Image& image) {
        Rgba color = e.dimmed ? dimmed(image.color) : image.color;
        color.a *= e.alpha;
        if (color.a <= 0) return;
        std::shared_ptr<const PixelImage> picture;
        if (image.sprite && r_.sprites_) picture = r_.sprites_(*image.sprite);
        // Corners go through the transform one by one, so a mirroring scale mirrors the
        // picture too.
        Vec2 a = e.transform.apply(e.rect.x0, e.rect.y0);
        Vec2 b = e.transform.apply(e.rect.x1, e.rect.y1);
        Vec2 ua = image.sprite ? image.sprite->uvMin : Vec2{0, 0};
        Vec2 ub = image.sprite ? image.sprite->uvMax : Vec2{1, 1};
        quad(picture, a, b, ua, ub, color);
    }

    void drawLabel(const UiElement& e, TextLabel& label) {
        Rgba color = e.dimmed ? dimmed(label.color) : label.color;
        color.a *= e.alpha;
        if (color.a <= 0 || label.text.empty() || !r_.fonts_->available()) return;
        // Reference size to whole window pixels, at least 1: a font size of 24 at scale 1.5 is
        // shaped at 36.
        TextStyle style{std::max(1, int(std::lround(label.fontSize * e.scale))), label.alignment,
                        label.verticalAlignment, label.fit};
        // A group can only lower a label's size: with 40 of its own and a group at 28, it is
        // shaped at 28.
        if (!label.sizeGroup.empty())
            style.pixelSize = std::min(style.pixelSize, r_.groupSize(label.sizeGroup));
        r_.shaper_.shape(*r_.fonts_, label.text, e.rect.width(), e.rect.height(), style,
                         label.layout);
        float ox = e.rect.x0, oy = e.rect.y0;
        const UiTransform& t = e.transform;
        // Unscaled text lands on whole pixels, as it was shaped.
        if (t.sx == 1 && t.sy == 1) {
            // The transform adds tx back later, so the sum is what gets rounded: x0 = 10.3 with tx
            // = 0.5 gives ox = 10.5, which lands on 11.
            ox = std::round(ox + t.tx) - t.tx;
            oy = std::round(oy + t.ty) - t.ty;
        }
        // The box is empty when no line has anything to draw, and then no plate is drawn either.
        // The plate goes out before the glyphs to lie behind them.
        if (label.plate.a > 0 && label.layout.boxX1 > label.layout.boxX0) {
            Rgba plate = label.plate;
            plate.a *= e.alpha;
            float px = label.platePadding.x * e.scale, py = label.platePadding.y * e.scale;
            const LabelLayout& l = label.layout;
            const std::shared_ptr<const PixelImage> flat;
            quad(flat, t.apply(ox + l.boxX0 - px, oy + l.boxY0 - py),
                 t.apply(ox + l.boxX1 + px, oy + l.boxY1 + py), {0, 0}, {1, 1}, plate);
        }
        const GlyphAtlas& atlas = r_.fonts_->atlas();
        for (const GlyphQuad& q : label.layout.quads) {
            if (q.page < 0 || q.page >= atlas.pageCount()) continue;
            const std::shared_ptr<PixelImage>& page = atlas.page(q.page);
            quad(page, t.apply(ox + q.x0, oy + q.y0), t.apply(ox + q.x1, oy + q.y1), {q.u0, q.v0},
                 {q.u1, q.v1}, color);
        }
    }

    // Takes the picture by whichever pointer its owner has, so a glyph costs no copy of one.
    template <class Ptr>
    void quad(const Ptr& image, Vec2 a, Vec2 b, Vec2 ua, Vec2 ub, Rgba color) {
        // Only the latest batch is compared, since joining an earlier one would change the drawing
        // order: pictures A, B, A make three batches.
        if (used_ == 0 || out_.batches[used_ - 1].image.get() != image.get()) {
            if (used_ == out_.batches.size()) addBatch();
            UiBatch& batch = out_.batches[used_++];
            batch.image = image;
            batch.vertices.clear();
        }
        auto& v = out_.batches[used_ - 1].vertices;
        // Two triangles sharing the a-b diagonal, six vertices without indices. A scale that
        // mirrors one axis reverses their winding.
        UiVertex v00{a.x, a.y, ua.x, ua.y, color}, v10{b.x, a.y, ub.x, ua.y, color};
        UiVertex v11{b.x, b.y, ub.x, ub.y, color}, v01{a.x, b.y, ua.x, ub.y, color};
        v.push_back(v00), v.push_back(v10), v.push_back(v11);
        v.push_back(v00), v.push_back(v11), v.push_back(v01);
    }

    void addBatch() {
        if (!r_.spare_.empty()) {
            out_.batches.push_back(std::move(r_.spare_.back()));
            r_.spare_.pop_back();
            return;
        }
        // Room for a few lines of text from the start, so that it seldom grows mid-game.
        out_.batches.emplace_back().vertices.reserve(size_t{6} * 64);
    }

    UiRenderer& r_;
    UiDrawList& out_;
    // Batches below this index belong to this frame; those from it on are left from the previous
    // one until quad() overwrites them or finish() removes them.
    size_t used_ = 0;
};

// The frame's elements in drawing order, so the labels' groups are known before any draws.
class UiRenderer::Gather final : public UiVisitor {
  public:
    explicit Gather(std::vector<UiElement>& out) : out_(out) {}
    // Has to copy: the walk passes a reference to a local of its own.
    void visit(const UiElement& e) override { out_.push_back(e); }

  private:
    std::vector<UiElement>& out_;
};

// Shapes each grouped label at its own size and keeps the smallest size drawn: labels that end at
// 30, 22 and 26 give their group 22.
void UiRenderer::sizeGroups() {
    groups_.clear();
    if (!fonts_->available()) return;
    for (const UiElement& e : elements_) {
        auto* label = e.object->getComponent<TextLabel>();
        if (!label || !label->enabled() || label->sizeGroup.empty() || label->text.empty())
            continue;
        TextStyle own{std::max(1, int(std::lround(label->fontSize * e.scale))), label->alignment,
                      label->verticalAlignment, label->fit};
        // Kept apart from the layout that is drawn: the requested size is part of a layout's key,
        // so one shared layout would be shaped twice every frame whenever the group lowers the
        // label.
        shaper_.shape(*fonts_, label->text, e.rect.width(), e.rect.height(), own, label->fitLayout);
        int size = label->fitLayout.drawnPixelSize;
        auto it = std::find_if(groups_.begin(), groups_.end(),
                               [&](const auto& g) { return *g.first == label->sizeGroup; });
        if (it == groups_.end()) {
            // Points at the label's own string instead of copying it; the list is cleared before
            // the next frame's labels are read.
            groups_.emplace_back(&label->sizeGroup, size);
        } else {
            it->second = std::min(it->second, size);
        }
    }
}

int UiRenderer::groupSize(const std::string& group) const {
    for (const auto& g : groups_) {
        if (*g.first == group) return g.second;
    }
    // Meant as no limit, because drawLabel takes the smaller of this and the label's own size.
    return FontLibrary::kMaxPixelSize * 64;
}

// Relies on ownFonts_ being declared before fonts_, as members are initialized in declaration
// order.
UiRenderer::UiRenderer() : ownFonts_(std::make_unique<FontLibrary>()), fonts_(ownFonts_.get()) {}

UiRenderer::UiRenderer(FontLibrary& fonts) : fonts_(&fonts) {}

// Defined here, where FontLibrary is a complete type, as deleting through the unique_ptr requires.
UiRenderer::~UiRenderer() = default;

void UiRenderer::buildUiDrawList(Engine& engine, int width, int height, UiDrawList& out) {
    out.width = width;
    out.height = height;
    elements_.clear();
    Gather gather(elements_);
    walkUi(engine, width, height, canvases_, gather);
    sizeGroups();
    Emitter emitter(*this, out);
    for (const UiElement& e : elements_)
        emitter.visit(e);
    // Only after the last visit, since it cuts the list down to the batches used.
    emitter.finish();
}

UiRenderer& defaultUiRenderer() {
    // All callers share this renderer's scratch lists and shaper, with no locking, so builds
    // through it must not overlap.
    static UiRenderer renderer;
    return renderer;
}

void buildUiDrawList(Engine& engine, int width, int height, UiDrawList& out) {
    defaultUiRenderer().buildUiDrawList(engine, width, height, out);
}

}  // namespace tvk
