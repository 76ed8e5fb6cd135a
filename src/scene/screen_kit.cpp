/*
 * Builds the object trees of the screens from code. ScreenBuilder's label, button, notice and
 * panel calls each make an object on the UI layer and queue it in parts_; screen() then makes the
 * canvas root, moves the queue under it and empties it. The free functions adjust an element
 * already made: landscape() gives it a second placement, popIn() an entrance. So a part is made
 * first, then placed for landscape, and screen() comes last.
 */
#include "scene/screen_kit.h"

#include <string>

#include "platform/core/localization.h"
#include "platform/ui/canvas.h"
#include "scene/layout.h"
#include "scene/palette.h"
#include "ui/enlarge.h"
#include "ui/gui_canvas.h"
#include "ui/gui_element.h"

namespace tvk::screen_kit {
namespace {

// With both anchors on one point, sizeDelta is the element's full size, not a difference from its
// parent's.
RectTransform* rect(GameObject* o, Place p) {
    auto* r = o->addComponent<RectTransform>();
    r->anchorMin = r->anchorMax = p.anchor;
    r->sizeDelta = p.size;
    r->anchoredPosition = p.offset;
    return r;
}

// With the anchors at opposite corners, sizeDelta is added to the parent's size, so zero fills it
// exactly.
void stretch(GameObject* o) {
    auto* r = o->addComponent<RectTransform>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
}

}  // namespace

// Maps a Place just as rect() does; keep the two in step, or an element's portrait and landscape
// layouts will read the same Place differently.
RectPlacement placement(Place p) {
    RectPlacement r;
    r.anchorMin = r.anchorMax = p.anchor;
    r.sizeDelta = p.size;
    r.anchoredPosition = p.offset;
    return r;
}

// Negative because it is the sizeDelta of a stretched caption: a button 130 high gives {-65,
// -33.8}, leaving the caption 96.2 high.
Vec2 captionInset(float buttonHeight) {
    return {-0.5f * buttonHeight, -0.26f * buttonHeight};
}

GameObject* landscape(GameObject* o, Place p) {
    o->getComponent<RectTransform>()->landscape = placement(p);
    for (GameObject* child : o->children()) {
        // Matches the child name that button() gives; rename one without the other and captions
        // keep their portrait margins in landscape.
        if (child->name() != "Caption") continue;
        RectPlacement fill;
        fill.anchorMin = {0, 0};
        fill.anchorMax = {1, 1};
        fill.sizeDelta = captionInset(p.size.y);
        child->getComponent<RectTransform>()->landscape = fill;
    }
    return o;
}

void popIn(GameObject* o, int order) {
    auto* pop = o->addComponent<Enlarge>();
    pop->enlargmentVelocity = 7;
    pop->maxDilatationOffset = 0.12f;
    auto* element = o->addComponent<GUIElement>();
    // Order 0 starts without a wait, order 3 after 0.12 seconds.
    element->secondsToWaitToStart = 0.04f * float(order);
    element->spawnEffects = {pop};
}

std::shared_ptr<const Sprite> sprite(std::string_view name) {
    auto s = std::make_shared<Sprite>();
    s->name = std::string(name);
    return s;
}

ScreenBuilder::ScreenBuilder(Engine& e) : e_(e), loc_(e.services().localization) {}

TextLabel* ScreenBuilder::label(const char* name, const char* key, Place p, float size, Rgba color,
                                int order) {
    GameObject* o = part(name, p);
    auto* t = o->addComponent<TextLabel>();
    t->fontSize = size;
    t->color = color;
    if (key) {
        t->localizationKey = key;
        // Read once, in the language set at this moment, so the language must be chosen before the
        // screens are built.
        if (loc_) t->text = std::string(loc_->text(key));
    }
    if (order >= 0) popIn(o, order);
    return t;
}

Button* ScreenBuilder::button(const char* name, const char* key, Place p, float size, Rgba fill,
                              int order, const char* group) {
    GameObject* o = part(name, p);
    o->addComponent<Image>()->color = fill;
    auto* b = o->addComponent<Button>();
    // Parented to the button at once and kept out of parts_, or screen() would pull it off its
    // button.
    GameObject* caption = e_.createObject("Caption", o);
    caption->setLayer(layout::kLayerUI);
    stretch(caption);
    // Clear of the edges, however long the caption is in the language shown.
    caption->getComponent<RectTransform>()->sizeDelta = captionInset(p.size.y);
    auto* t = caption->addComponent<TextLabel>();
    if (group) t->sizeGroup = group;
    t->localizationKey = key;
    if (loc_) t->text = std::string(loc_->text(key));
    t->fontSize = size;
    t->color = palette::kInk;
    if (order >= 0) popIn(o, order);
    return b;
}

NoticeLine* ScreenBuilder::notice(const char* name, Place p, float size) {
    TextLabel* t = label(name, nullptr, p, size, palette::kLight);
    t->plate = palette::kNoticePlate;
    auto* line = t->gameObject().addComponent<NoticeLine>();
    // Hidden only after the component is on; the label stays queued in parts_, so screen() still
    // adopts it.
    t->gameObject().setActive(false);
    return line;
}

GameObject* ScreenBuilder::panel(const char* name, Rgba color) {
    GameObject* o = e_.createObject(name);
    o->setLayer(layout::kLayerUI);
    stretch(o);
    o->addComponent<Image>()->color = color;
    o->addComponent<CanvasRenderer>();
    parts_.push_back(o);
    return o;
}

GameObject* ScreenBuilder::screen(const char* name, int sortOrder, bool animated) {
    GameObject* root = e_.createObject(name);
    root->setLayer(layout::kLayerUI);
    stretch(root);
    auto* canvas = root->addComponent<Canvas>();
    canvas->sortOrder = sortOrder;
    canvas->landscapeReference = kLandscapeReference;
    // The banner is up during a run: nothing of a screen hides under it.
    canvas->clearOfBanner = true;
    root->addComponent<CanvasRenderer>();
    if (animated) root->addComponent<GUICanvas>();
    // Parts are attached in the order they were made.
    for (GameObject* p : parts_)
        p->setParent(root);
    // Without this, a second screen from the same builder would take these parts away from the
    // first.
    parts_.clear();
    return root;
}

GameObject* ScreenBuilder::part(const char* name, Place p) {
    GameObject* o = e_.createObject(name);
    o->setLayer(layout::kLayerUI);
    rect(o, p);
    o->addComponent<CanvasRenderer>();
    parts_.push_back(o);
    return o;
}

}  // namespace tvk::screen_kit
