/*
 * Builds the objects that the card dialogs are put together from. Each helper creates an object on
 * the UI layer with its renderer; part fixes a size at one point of the parent, stretched follows
 * the parent's size, and label, button and card are composed from these two. A layer is the root
 * to build under and has no parent. Nothing is kept here, so the caller holds on to what is
 * returned.
 */
#include "platform/services/card_widgets.h"

#include "platform/core/localization.h"
#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"

namespace tvk::cards {

GameObject* part(Engine& e, const char* name, GameObject* parent, Vec2 anchor, Vec2 size) {
    GameObject* o = e.createObject(name, parent);
    o->setLayer(kUiLayer);
    auto* r = o->addComponent<RectTransform>();
    r->anchorMin = r->anchorMax = anchor;
    r->sizeDelta = size;
    o->addComponent<CanvasRenderer>();
    return o;
}

GameObject* stretched(Engine& e, const char* name, GameObject* parent, Vec2 inset) {
    GameObject* o = e.createObject(name, parent);
    o->setLayer(kUiLayer);
    auto* r = o->addComponent<RectTransform>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    // Negative because the anchors already span the parent: an inset of 6 gives -12, six pixels
    // off each side.
    r->sizeDelta = {-2 * inset.x, -2 * inset.y};
    o->addComponent<CanvasRenderer>();
    return o;
}

TextLabel* label(Engine& e, const char* name, GameObject* parent, Vec2 anchor, Vec2 size,
                 const std::string& text, float fontSize, Rgba color) {
    auto* t = part(e, name, parent, anchor, size)->addComponent<TextLabel>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

Button* button(Engine& e, const char* name, GameObject* parent, Vec2 anchor, Vec2 size,
               const std::string& text, Rgba fill, std::function<void()> action, float captionScale,
               TextLabel** captionOut) {
    GameObject* o = part(e, name, parent, anchor, size);
    o->addComponent<Image>()->color = fill;
    auto* b = o->addComponent<Button>();
    b->addListener(std::move(action));
    auto* t = stretched(e, "Caption", o, {16, 6})->addComponent<TextLabel>();
    t->text = text;
    // A plate 130 high at the default scale of 0.42 gets a caption of 54.6.
    t->fontSize = size.y * captionScale;
    t->color = kInk;
    if (captionOut) *captionOut = t;
    return b;
}

GameObject* layer(Engine& e, const char* name, int sortOrder, bool modal) {
    GameObject* root = e.createObject(name);
    root->setLayer(kUiLayer);
    auto* canvas = root->addComponent<Canvas>();
    canvas->sortOrder = sortOrder;
    canvas->referenceResolution = {1080, 1080};
    canvas->blocksPresses = modal;
    root->addComponent<CanvasRenderer>();
    e.keepAcrossLoads(root);
    return root;
}

GameObject* card(Engine& e, GameObject* parent, Vec2 anchor, Vec2 size) {
    // For a 900 x 760 card the edge is 912 x 772, and the inset of 6 brings the plate back to 900
    // x 760. The plate is what comes back, so whoever wants to move the card must move its parent,
    // the edge.
    GameObject* edge = part(e, "CardEdge", parent, anchor, {size.x + 12, size.y + 12});
    edge->addComponent<Image>()->color = kEdge;
    GameObject* plate = stretched(e, "Card", edge, {6, 6});
    plate->addComponent<Image>()->color = kCard;
    return plate;
}

std::string caption(Engine& e, const char* key) {
    if (const Localization* l = e.services().localization) return std::string(l->text(key));
    return key;
}

}  // namespace tvk::cards
