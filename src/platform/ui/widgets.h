#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/render/material.h"
#include "platform/ui/label_layout.h"

namespace tvk {

struct AnimationClip;

// Where a screen element sits against its parent's rectangle: the anchors are fractions of
// the parent (0,0 bottom left .. 1,1 top right), the offsets are in pixels of the canvas's
// reference resolution.
struct RectPlacement {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};
};

// The rectangle of a screen element. Its own fields place it; on a canvas with a landscape
// layout (Canvas::landscapeReference) in a window wider than tall, `landscape` places it
// instead when set.
class RectTransform : public Behaviour<RectTransform> {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};
    std::optional<RectPlacement> landscape;
    // Set: the element stands over this world point as its engine's main camera shows it
    // in the window laid out, its pivot there moved by `anchoredPosition` (reference
    // pixels), and kept whole inside its parent; the anchors are not used.
    std::optional<Vec3> overWorldPoint;

    RectPlacement placement(bool inLandscape) const {
        if (inLandscape && landscape) return *landscape;
        return {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta};
    }
};

// The opacity of a screen element's drawing; it multiplies the element's own colour.
class CanvasRenderer : public Behaviour<CanvasRenderer> {
  public:
    float GetAlpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a; }

  private:
    float alpha_ = 1;
};

// A text on a screen. With a localization key, its text follows the current language.
class TextLabel : public Behaviour<TextLabel> {
  public:
    std::string text;
    std::string localizationKey;  // empty: the text is set by code
    Rgba color{1, 1, 1, 1};
    float fontSize = 32;  // pixels at the reference resolution
    TextAlignment alignment = TextAlignment::Center;
    TextVerticalAlignment verticalAlignment = TextVerticalAlignment::Middle;
    TextFit fit = TextFit::WrapThenShrink;
    // A flat plate behind the lines as drawn, so the text reads over anything; alpha 0
    // draws none.
    Rgba plate{0, 0, 0, 0};
    Vec2 platePadding{28, 10};  // around the lines, reference pixels
    // Labels of one group on screen together are one text block: all are drawn at the
    // size the one that needs the most shrinking fits at. Empty: a block of its own.
    std::string sizeGroup;

    // The shaped text, kept by the UI renderer between frames; a copy shapes its own.
    LabelLayout layout;
    // The same text shaped at its own size, which tells its group what it needs.
    LabelLayout fitLayout;

    TextLabel() = default;
    TextLabel(const TextLabel& o)
        : Behaviour(o),
          text(o.text),
          localizationKey(o.localizationKey),
          color(o.color),
          fontSize(o.fontSize),
          alignment(o.alignment),
          verticalAlignment(o.verticalAlignment),
          fit(o.fit),
          plate(o.plate),
          platePadding(o.platePadding),
          sizeGroup(o.sizeGroup) {}

    void onCreate() override;
    void onDestroy() override;
    // Takes the current language's text for `localizationKey`.
    void refresh();

  private:
    int subscription_ = -1;
};

class Image : public Behaviour<Image> {
  public:
    std::shared_ptr<const Sprite> sprite;
    Rgba color{1, 1, 1, 1};
};

// A button runs its click actions when pressed while interactable. One that is not, or that
// only looks disabled, is drawn greyed with everything on it.
class Button : public Behaviour<Button> {
  public:
    bool interactable = true;
    // Drawn as unable to act while its presses still come: the screen says why it refuses.
    bool looksDisabled = false;
    // The screen's way back (home, back, close): Escape or a gamepad's Back press it while
    // it is reachable.
    bool cancel = false;
    std::vector<std::function<void()>> onClick;

    void addListener(std::function<void()> action) { onClick.push_back(std::move(action)); }
    bool drawnDisabled() const { return !interactable || looksDisabled; }
    // What a press does: the actions run in order, unless the button is switched off.
    void click();

    void onEnable() override;
    // Whether the button was on screen once `framesDrawn` frames had been drawn: a press that
    // went down before its first drawing was seen was not meant for it.
    bool shownBy(uint64_t framesDrawn) const { return firstDrawing_ <= framesDrawn; }

  private:
    uint64_t firstDrawing_ = 0;  // the number of frames drawn once it first shows
};

// Plays a clip registered in AnimationClips on its element: the keys set the object's
// localScale and the alpha of its CanvasRenderer, in game time. A name with no clip plays
// for `clipLength` seconds and changes nothing.
class AnimationPlayer : public Behaviour<AnimationPlayer> {
  public:
    std::string clip;
    float clipLength = 1;

    // Starts the clip over from its first key, which applies at once.
    void play();
    bool isPlaying() const { return playing_; }
    float elapsed() const { return elapsed_; }
    int plays() const { return plays_; }
    void onFrame() override;

  private:
    void apply(const AnimationClip* clip, float t);

    bool playing_ = false;
    float elapsed_ = 0;
    int plays_ = 0;
};

}  // namespace tvk
