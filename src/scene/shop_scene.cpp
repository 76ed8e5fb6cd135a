#include "scene/shop_scene.h"

#include <cctype>
#include <memory>
#include <string>

#include "assets/ring_designs.h"
#include "assets/textures.h"
#include "platform/core/localization.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/renderers.h"
#include "platform/ui/canvas.h"
#include "platform/ui/notice_line.h"
#include "platform/ui/widgets.h"
#include "scene/layout.h"
#include "scene/palette.h"
#include "scene/screen_kit.h"
#include "shop/scroll_handler.h"
#include "shop/shop_camera.h"
#include "shop/shop_gui.h"
#include "shop/shop_handler.h"
#include "shop/shop_item.h"
#include "shop/shop_item_container.h"
#include "ui/gui_manager.h"

namespace tvk {
namespace {

using namespace layout;
using namespace palette;
using screen_kit::kLandscapeReference;
using screen_kit::onClick;
using screen_kit::sprite;

// The row hangs far below the corridor, out of every other camera's reach.
constexpr Vec3 kRowStart{0, -400, 0};
// The shop camera looks at the row from this far in front, a little below its line so
// the row sits above the screen's middle, clear of the price and buttons.
constexpr float kCameraDistance = 8;
constexpr float kCameraDrop = 0.35f;
// A design's picture in world units. Neighbours stand 1 unit apart, edge to edge, so a
// centre item enlarged three times (2.4) still leaves a gap to its neighbours (at 1.8).
constexpr float kItemSize = 0.8f;
constexpr Rgba kNotOwned{0.45f, 0.45f, 0.52f, 1};
constexpr Rgba kShopBackground{0.08f, 0.06f, 0.15f, 1};

void place(GameObject* o, Vec2 anchor, Vec2 size) {
    auto* r = o->addComponent<RectTransform>();
    r->anchorMin = r->anchorMax = anchor;
    r->sizeDelta = size;
    o->addComponent<CanvasRenderer>();
}

GameObject* uiPart(Engine& e, const char* name, GameObject* parent, Vec2 anchor, Vec2 size,
                   Vec2 offset = {}) {
    GameObject* o = e.createObject(name, parent);
    o->setLayer(kLayerUI);
    place(o, anchor, size);
    o->getComponent<RectTransform>()->anchoredPosition = offset;
    return o;
}

TextLabel* label(Engine& e, const char* name, GameObject* parent, Vec2 anchor, Vec2 size,
                 float fontSize, Rgba color, Vec2 offset = {}) {
    auto* t = uiPart(e, name, parent, anchor, size, offset)->addComponent<TextLabel>();
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

Button* button(Engine& e, const char* name, const char* key, GameObject* parent, Vec2 anchor,
               Vec2 size, float fontSize, Rgba fill) {
    GameObject* o = uiPart(e, name, parent, anchor, size);
    o->addComponent<Image>()->color = fill;
    auto* b = o->addComponent<Button>();
    GameObject* caption = e.createObject("Caption", o);
    caption->setLayer(kLayerUI);
    auto* r = caption->addComponent<RectTransform>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    // Clear of the edges, however long the caption is in the language shown.
    r->sizeDelta = screen_kit::captionInset(size.y);
    caption->addComponent<CanvasRenderer>();
    auto* t = caption->addComponent<TextLabel>();
    t->localizationKey = key;
    if (Localization* loc = e.services().localization) t->text = std::string(loc->text(key));
    t->fontSize = fontSize;
    t->color = kInk;
    return b;
}

// Where the element stands in a landscape window: `anchor` in fractions of the window,
// `offset` and `size` in reference pixels. A button's caption fills it there too.
template <class T>
T* landscape(T* c, Vec2 anchor, Vec2 offset, Vec2 size) {
    c->gameObject().template getComponent<RectTransform>()->landscape =
        screen_kit::placement({anchor, size, offset});
    return c;
}

void buildRow(Engine& e) {
    // The picture a design wears in the shop: dark until it is owned. What was bought in an
    // earlier launch shows in full colour from the start.
    std::string bought;
    if (PrefsStore* prefs = e.services().prefs) bought = prefs->getString("BOUGHTITEMS");
    GameObject* row = e.createObject("ShopItemContainer");
    row->setLayer(kLayerShop);
    row->setPosition(kRowStart);
    row->addComponent<ShopItemContainer>();
    bool first = true;
    for (const RingDesign& entry : ringDesigns()) {
        GameObject* o = e.createObject(std::string(entry.name), row);
        o->setLayer(kLayerShop);
        auto* picture = o->addComponent<SpriteRenderer>();
        picture->sprite = sprite(entry.picture);
        picture->size = {kItemSize, kItemSize};
        bool owned = first || ShopHandler::hasEntry(bought, entry.name);
        picture->color = owned ? Rgba{1, 1, 1, 1} : kNotOwned;
        auto* item = o->addComponent<ShopItem>();
        item->price = entry.price;
        item->unlockedByDefault = first;
        item->nameKey = designNameKey(entry.name);
        first = false;
    }
}

void buildCamera(Engine& e) {
    GameObject* o = e.createObject("ShopCamera");
    o->setPosition(kRowStart + Vec3{0, -kCameraDrop, -kCameraDistance});
    auto* camera = o->addComponent<Camera>();
    camera->depth = 1;
    camera->cullingMask = 1u << kLayerShop;
    camera->clearFlags = Camera::ClearFlags::SolidColor;
    camera->backgroundColor = kShopBackground;
    camera->fieldOfView = 40;
    // A portrait screen keeps the horizontal view of a square one: the neighbours of the
    // centre item stay in sight.
    camera->minAspect = 1;
    camera->nearClip = 0.3f;
    camera->farClip = 50;
    camera->setEnabled(false);
    o->addComponent<ShopCamera>();
}

ShopGUI* buildScreen(Engine& e) {
    GameObject* root = e.createObject("ShopGUI");
    root->setLayer(kLayerUI);
    auto* r = root->addComponent<RectTransform>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    // Not a press-blocking layer: one would take the swipes the carousel reads from the
    // pointer. Nothing below is live while the shop is open (the screen that opened it is
    // hidden and the ball waits for a run), and its own buttons take their presses.
    auto* canvas = root->addComponent<Canvas>();
    canvas->sortOrder = 18;
    canvas->landscapeReference = kLandscapeReference;
    root->addComponent<CanvasRenderer>();

    // In landscape the name hangs from the top edge and the price and the buttons stand on
    // the bottom one, above and below the enlarged design in the middle.
    Button* back = landscape(
        button(e, "BackButton", "shop.back", root, {0.16f, 0.94f}, {300, 130}, 48, kButton), {0, 1},
        {190, -95}, {300, 130});
    // The balance in the top right corner, and the price under the row: each an icon with
    // its number beside it, kept together in reference pixels whatever the window's shape.
    GameObject* points = uiPart(e, "SpecialPointsIcon", root, {1, 0.94f}, {80, 80}, {-275, 0});
    auto* pointsImage = landscape(points->addComponent<Image>(), {1, 1}, {-275, -95}, {80, 80});
    pointsImage->sprite = sprite(kSpecialPoint);
    TextLabel* balance =
        landscape(label(e, "SpecialPointsText", root, {1, 0.94f}, {220, 100}, 70, kGold, {-125, 0}),
                  {1, 1}, {-125, -95}, {220, 100});
    balance->alignment = TextAlignment::Left;
    TextLabel* name =
        landscape(label(e, "SelectedItemText", root, {0.5f, 0.80f}, {1000, 170}, 120, kLight),
                  {0.5f, 1}, {0, -140}, {1000, 150});
    GameObject* icon =
        uiPart(e, "BottomSpecialPointImage", root, {0.5f, 0.27f}, {90, 90}, {-110, 0});
    auto* iconImage = landscape(icon->addComponent<Image>(), {0.5f, 0}, {-110, 300}, {90, 90});
    iconImage->sprite = sprite(kSpecialPoint);
    TextLabel* price = landscape(
        label(e, "SelectedItemPriceText", root, {0.5f, 0.27f}, {260, 110}, 90, kGold, {80, 0}),
        {0.5f, 0}, {80, 300}, {260, 110});
    price->alignment = TextAlignment::Left;
    Button* unlock = landscape(
        button(e, "UnlockButton", "shop.unlock", root, {0.5f, 0.16f}, {620, 170}, 72, kPlayButton),
        {0.5f, 0}, {0, 140}, {620, 150});
    Button* play = landscape(
        button(e, "PlayButton", "shop.play", root, {0.5f, 0.16f}, {620, 170}, 80, kPlayButton),
        {0.5f, 0}, {0, 140}, {620, 150});
    // Where an unowned design shows its price, while the design shown is the one the rings
    // wear (which is owned, so the price is hidden).
    TextLabel* inUse = landscape(label(e, "InUseMark", root, {0.5f, 0.27f}, {520, 90}, 56, kInk),
                                 {0.5f, 0}, {0, 300}, {520, 90});
    inUse->localizationKey = "shop.inuse";
    if (Localization* loc = e.services().localization)
        inUse->text = std::string(loc->text("shop.inuse"));
    inUse->plate = kGold;
    inUse->gameObject().setActive(false);
    // Why an unlock was refused, for a moment, under the button (in landscape, beside it).
    TextLabel* noticeText =
        landscape(label(e, "Notice", root, {0.5f, 0.07f}, {1000, 80}, 44, kLight), {0.5f, 0},
                  {640, 140}, {620, 80});
    noticeText->plate = kNoticePlate;
    auto* notice = noticeText->gameObject().addComponent<NoticeLine>();
    noticeText->gameObject().setActive(false);

    auto* gui = root->addComponent<ShopGUI>();
    gui->selectedItemText = name;
    gui->selectedItemPriceText = price;
    gui->specialPointsText = balance;
    gui->unlockButton = &unlock->gameObject();
    gui->playButton = &play->gameObject();
    gui->bottomSpecialPointImage = iconImage;
    gui->inUseMark = &inUse->gameObject();
    gui->notice = notice;
    back->cancel = true;
    onClick(back, gui, &ShopGUI::OnBackButtonClick);
    onClick(unlock, gui, &ShopGUI::onUnlockButtonClick);
    onClick(play, gui, &ShopGUI::onPlayButtonClick);
    root->setActive(false);
    return gui;
}

}  // namespace

std::string designNameKey(std::string_view name) {
    std::string key = "shop.design.";
    for (char c : name)
        key += char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

void buildShop(Engine& e) {
    buildRow(e);
    buildCamera(e);
    GameObject* handler = e.createObject("ShopHandler");
    handler->addComponent<ShopHandler>();
    // The swipe is measured only while the shop is open.
    handler->addComponent<ScrollHandler>()->setEnabled(false);
    ShopGUI* screen = buildScreen(e);
    if (GameObject* manager = e.find("GUIManager")) {
        if (GUIManager* gui = manager->getComponent<GUIManager>()) gui->shopGUI = screen;
    }
}

}  // namespace tvk
