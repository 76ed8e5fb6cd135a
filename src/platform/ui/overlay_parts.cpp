/*
 * Builds overlays out of engine objects: overlay() makes the root canvas, and the other builders
 * hang parts below it. image() and label() both go through element(), and button() combines the
 * two, so layer, anchors and renderer are set in one place. The placing helpers adjust an element
 * after it is built.
 */
#include "platform/ui/overlay_parts.h"

#include "platform/core/localization.h"
#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace tvk::overlay_parts {

namespace {
constexpr int kUiLayer = 5;
}

GameObject* overlay(Engine& e, const char* name, int sortOrder, bool fullScreen) {
    GameObject* root = e.createObject(name);
    root->setLayer(kUiLayer);
    auto* canvas = root->addComponent<Canvas>();
    canvas->sortOrder = sortOrder;
    // Nothing below a full-screen ad takes a press while it is up.
    canvas->blocksPresses = fullScreen;
    if (fullScreen) canvas->landscapeReference = {1920, 1080};
    root->addComponent<CanvasRenderer>();
    e.keepAcrossLoads(root);
    // The root starts inactive, so parts can be added before anything is seen; showing it is up to
    // the caller.
    root->setActive(false);
    return root;
}

GameObject* element(Engine& e, GameObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax,
                    Vec2 size, Vec2 offset) {
    GameObject* o = e.createObject(name, parent);
    o->setLayer(kUiLayer);
    auto* r = o->addComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->sizeDelta = size;
    r->anchoredPosition = offset;
    o->addComponent<CanvasRenderer>();
    return o;
}

Image* image(Engine& e, GameObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax,
             Vec2 size, const std::shared_ptr<const Sprite>& sprite, Rgba color) {
    auto* i = element(e, parent, name, anchorMin, anchorMax, size)->addComponent<Image>();
    i->sprite = sprite;
    i->color = color;
    return i;
}

TextLabel* label(Engine& e, GameObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax,
                 Vec2 size, const std::string& key, float fontSize, Rgba color) {
    auto* t = element(e, parent, name, anchorMin, anchorMax, size)->addComponent<TextLabel>();
    // The overlay is inactive while it is built: the label takes its text when first shown,
    // and follows the language from then on.
    t->localizationKey = key;
    t->refresh();
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

// The Button sits on the same object as its plate image, with the caption as a child. The
// caption's anchors span the plate and its negative size insets it in proportion to the height: a
// plate 100 high gives -50 by -26.
Button* button(Engine& e, GameObject* parent, const char* name, Vec2 anchor, Vec2 size,
               const std::shared_ptr<const Sprite>& plate, const std::string& captionKey,
               float fontSize, std::function<void()> onClick) {
    Image* face = image(e, parent, name, anchor, anchor, size, plate, {1, 0.97f, 0.92f, 0.95f});
    auto* b = face->gameObject().addComponent<Button>();
    b->addListener(std::move(onClick));
    // Clear of the plate's edges, however long the caption is in the language shown.
    label(e, &face->gameObject(), "Caption", {0, 0}, {1, 1}, {-0.5f * size.y, -0.26f * size.y},
          captionKey, fontSize, {0.16f, 0.12f, 0.26f, 1});
    return b;
}

// Without a localization service the key itself serves as the text. With 5 seconds, "Skip in {n}"
// becomes "Skip in 5", and "Skip", having no placeholder, becomes "Skip 5". Only the first "{n}"
// is replaced.
std::string countdownText(Engine& e, const std::string& key, int seconds) {
    Localization* loc = e.services().localization;
    std::string text = loc ? std::string(loc->text(key)) : key;
    std::string::size_type at = text.find("{n}");
    if (at == std::string::npos) return text + " " + std::to_string(seconds);
    return text.replace(at, 3, std::to_string(seconds));
}

// Setting both anchors to one point leaves size and offset as they were. An object without a
// RectTransform is left alone.
void place(GameObject* o, Vec2 at) {
    if (auto* r = o->getComponent<RectTransform>()) r->anchorMin = r->anchorMax = at;
}

void placeInLandscape(GameObject* o, Vec2 anchor, Vec2 size, Vec2 offset) {
    auto* r = o->getComponent<RectTransform>();
    if (!r) return;
    // Works on a copy of the placement, so values not set here carry over and the element's other
    // layout is not changed. The copy is taken now: later changes to that layout do not reach the
    // landscape one.
    RectPlacement at = r->placement(false);
    at.anchorMin = at.anchorMax = anchor;
    at.sizeDelta = size;
    at.anchoredPosition = offset;
    r->landscape = at;
}

}  // namespace tvk::overlay_parts
