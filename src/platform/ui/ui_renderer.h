#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/draw_list.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_layout.h"

namespace tvk {

class Canvas;
class Engine;
class FontLibrary;
struct Sprite;

// The picture of a sprite, from the drawing device. Null, or no hook at all, draws the
// image as a flat quad of its colour.
using SpriteLibrary = std::function<std::shared_ptr<const PixelImage>(const Sprite&)>;

// Builds the frame's UI draw list from the scene's canvases: images and labels in
// hierarchy order, back to front, with consecutive quads of one picture in one batch.
// Colours are straight (not premultiplied) alpha: a label's or image's colour alpha times
// the CanvasRenderer alphas of the element and its ancestors. Glyph pages are white with
// the coverage in alpha.
class UiRenderer {
  public:
    // With a font library of its own.
    UiRenderer();
    // Sharing one; `fonts` outlives the renderer.
    explicit UiRenderer(FontLibrary& fonts);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void setSpriteLibrary(SpriteLibrary sprites) { sprites_ = std::move(sprites); }

    // Replaces the contents of `out`. Pass the same list every frame: its batches keep
    // their memory, so a steady frame allocates nothing.
    void buildUiDrawList(Engine& engine, int width, int height, UiDrawList& out);

    FontLibrary& fonts() { return *fonts_; }
    // Labels shaped anew since the start; an unchanged label is not shaped again.
    uint64_t shapedLabels() const { return shaper_.shapes(); }

  private:
    class Emitter;
    class Gather;

    // The size each group's labels are drawn at this frame.
    void sizeGroups();
    int groupSize(const std::string& group) const;

    std::unique_ptr<FontLibrary> ownFonts_;
    FontLibrary* fonts_;
    SpriteLibrary sprites_;
    TextShaper shaper_;
    std::vector<Canvas*> canvases_;
    std::vector<UiElement> elements_;
    std::vector<std::pair<const std::string*, int>> groups_;
    // Batches that a busier frame had, kept with their room for the next busier one.
    std::vector<UiBatch> spare_;
};

// The same with one renderer for the whole process, made on first use.
UiRenderer& defaultUiRenderer();
void buildUiDrawList(Engine& engine, int width, int height, UiDrawList& out);

}  // namespace tvk
