#include "shop/shop_handler.h"

#include <algorithm>
#include <cmath>

#include "game/score_handler.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/gl_camera.h"
#include "platform/render/renderers.h"
#include "shop/scroll_handler.h"
#include "shop/shop_camera.h"
#include "shop/shop_gui.h"
#include "shop/shop_item.h"
#include "shop/shop_item_container.h"
#include "ui/gui_manager.h"

namespace tvk {

Ref<ShopHandler> ShopHandler::instance;

namespace {

// The index of an object among its parent's children; top-level objects count as 0.
size_t siblingIndex(const GameObject& o) {
    const GameObject* parent = o.parent();
    if (!parent) return 0;
    const auto& children = parent->children();
    return size_t(std::find(children.begin(), children.end(), &o) - children.begin());
}

float imageWidth(const ShopItem& item) {
    const SpriteRenderer* s = item.sprite.get();
    // An item without a sprite counts as having no width, so only its neighbour's half width and
    // the gap separate them.
    return s ? s->bounds().size.x : 0.f;
}

// The active item named so, wherever it is. Only objects that carry an item count, so a
// stored name that happens to be another object's never yields an empty choice.
ShopItem* findActiveItem(const Engine& engine, std::string_view name) {
    for (GameObject* o : engine.objects()) {
        if (!o || !o->alive() || o->isTemplate() || !o->activeInHierarchy()) continue;
        if (o->name() != name) continue;
        if (ShopItem* item = o->getComponent<ShopItem>()) return item;
    }
    return nullptr;
}

}  // namespace

void ShopHandler::onCreate() {
    instance = this;
}

void ShopHandler::onStart() {
    // Needs no item list: the stored name is looked up among all the engine's objects.
    GetShopItemToUseFromPrefs();
    shopItems = GetShopItems();
    // One finger drives the carousel and the ball alike.
    engine().input().setMultiTouchEnabled(false);
    computeCenterScreen();
    SpawnShopItems(shopItems);
    // A starting value only; onFrame replaces it with the item nearest the centre once the row is
    // at rest.
    selectedItem = shopItems.empty() ? nullptr : shopItems.front().get();
}

void ShopHandler::remapRefs(const RefMap& map) {
    for (Ref<ShopItem>& item : shopItems)
        item.remap(map);
    selectedItem.remap(map);
    shopItemToUse.remap(map);
}

std::vector<Ref<ShopItem>> ShopHandler::GetShopItems() const {
    std::vector<ShopItem*> found;
    for (GameObject* o : engine().objects()) {
        if (!o || !o->alive() || o->isTemplate() || !o->activeInHierarchy()) continue;
        ShopItem* item = o->getComponent<ShopItem>();
        if (item && item->enabled()) found.push_back(item);
    }
    // The order on screen follows the order among siblings; items with equal indexes keep the
    // engine's order.
    std::stable_sort(found.begin(), found.end(), [](const ShopItem* a, const ShopItem* b) {
        return siblingIndex(a->gameObject()) < siblingIndex(b->gameObject());
    });
    return {found.begin(), found.end()};
}

// Edge to edge, one unit apart, all at the container's height and depth.
void ShopHandler::SpawnShopItems(const std::vector<Ref<ShopItem>>& items) {
    ShopItemContainer* container = ShopItemContainer::instance.get();
    Vec3 at = container ? container->gameObject().position() : Vec3{};
    const ShopItem* previous = nullptr;
    for (const Ref<ShopItem>& ref : items) {
        ShopItem* item = ref.get();
        if (!item) continue;
        // Positions are centres, so half of each width counts: widths 2 and 4 put the centres 1 +
        // 2 + 1 = 4 apart.
        if (previous) at.x += imageWidth(*previous) * 0.5f + imageWidth(*item) * 0.5f + 1;
        item->gameObject().setPosition(at);
        previous = item;
    }
}

// Compares whole pieces between commas, so "Red" is not found in "DarkRed,Blue,".
bool ShopHandler::hasEntry(std::string_view list, std::string_view name) {
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        std::string_view piece = list.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (piece == name) return true;
        if (comma == std::string_view::npos) return false;
        start = comma + 1;
    }
}

// Each stored name ends with a comma, so "Red,Blue," gives "Red", "Blue" and a last empty name.
std::vector<std::string> ShopHandler::GetBoughtItemsNames() const {
    std::string stored = engine().prefs().getString(boughtItemsPrefsName);
    std::vector<std::string> names;
    size_t start = 0;
    for (;;) {
        size_t comma = stored.find(',', start);
        if (comma == std::string::npos) {
            names.push_back(stored.substr(start));
            return names;
        }
        names.push_back(stored.substr(start, comma - start));
        start = comma + 1;
    }
}

bool ShopHandler::isBought(std::string_view name) const {
    return hasEntry(engine().prefs().getString(boughtItemsPrefsName), name);
}

// The purchase is stored before the points are taken: a crash between the two writes
// leaves the design owned and the points unspent, never the other way round.
void ShopHandler::UnlockShopItem(ShopItem& item) {
    PrefsStore& prefs = engine().prefs();
    std::string bought = prefs.getString(boughtItemsPrefsName);
    // The object's name is the key in the store: renaming an object loses its purchase, and a name
    // with a comma in it would be read back as two.
    const std::string& name = item.gameObject().name();
    if (!hasEntry(bought, name)) {
        bought += name;
        bought += ',';
        prefs.setString(boughtItemsPrefsName, bought);
    }
    if (ScoreHandler* score = ScoreHandler::instance.get()) score->removeSpecialPoints(item.price);
}

void ShopHandler::SetShopItemToUse(ShopItem& item) {
    // The reference is for this scene, the stored name for later launches, when
    // GetShopItemToUseFromPrefs looks the item up again.
    shopItemToUse = &item;
    traceCall("Use", &item);
    engine().prefs().setString(shopItemToUsePrefsName, item.gameObject().name());
}

void ShopHandler::GetShopItemToUseFromPrefs() {
    std::string defaultName;
    if (ShopItemContainer* container = ShopItemContainer::instance.get()) {
        const auto& children = container->gameObject().children();
        // The container's first child is the choice of a player who has stored none.
        if (!children.empty()) defaultName = children.front()->name();
    }
    std::string name = engine().prefs().getString(shopItemToUsePrefsName, defaultName);
    if (ShopItem* item = findActiveItem(engine(), name)) {
        shopItemToUse = item;
        return;
    }
    // Reached when the stored name matches no active item. A choice that is already set stays;
    // otherwise the default item is taken.
    if (!shopItemToUse) shopItemToUse = findActiveItem(engine(), defaultName);
}

void ShopHandler::Activate() {
    showItemInUse();
    traceCall("Activate", selectedItem.get());
    if (GUIManager* gui = GUIManager::instance.get()) {
        if (ShopGUI* screen = gui->shopGUI.get()) screen->gameObject().setActive(true);
    }
    if (ShopCamera* camera = ShopCamera::instance.get()) camera->CameraActive(true);
    if (ScrollHandler* scroll = ScrollHandler::instance.get()) scroll->setEnabled(true);
}

void ShopHandler::Deactivate() {
    traceCall("Deactivate", selectedItem.get());
    if (ShopCamera* camera = ShopCamera::instance.get()) camera->CameraActive(false);
    if (ScrollHandler* scroll = ScrollHandler::instance.get()) scroll->setEnabled(false);
    if (GUIManager* gui = GUIManager::instance.get()) {
        if (ShopGUI* screen = gui->shopGUI.get()) screen->gameObject().setActive(false);
    }
}

// At rest with the design in use in the middle, enlarged: PLAY then keeps the choice, and a
// glide or a drag left over from an earlier visit (or from presses during a run, which move
// the hidden row) cannot carry the shop off to another design.
void ShopHandler::showItemInUse() {
    ShopItem* inUse = shopItemToUse.get();
    if (!inUse || std::find(shopItems.begin(), shopItems.end(), inUse) == shopItems.end()) return;
    steering_ = nullptr;
    if (ScrollHandler* scroll = ScrollHandler::instance.get()) scroll->scrollPower = 0;
    float gap = centerScreen.x - inUse->gameObject().position().x;
    for (const Ref<ShopItem>& ref : shopItems) {
        ShopItem* item = ref.get();
        if (!item) continue;
        GameObject& o = item->gameObject();
        o.setLocalScale(item->originalScale);
        Vec3 p = o.position();
        p.x += gap;
        o.setPosition(p);
    }
    selectedItem = inUse;
    enlargeSelectedItem();
}

void ShopHandler::traceCall(const char* call, const ShopItem* item) const {
    // Leaves before the fields are built, so calls cost next to nothing while tracing is off.
    if (!engine().tracing()) return;
    nlohmann::json fields{{"call", call}};
    if (item) {
        fields["item"] = item->gameObject().name();
        fields["price"] = item->price;
    }
    engine().trace("shop", std::move(fields));
}

// The screen's centre at the shop camera's near plane; the camera's own x along its parent
// is added, so a camera that slides with the row keeps the centre under it.
void ShopHandler::computeCenterScreen() {
    ShopCamera* shopCamera = ShopCamera::instance.get();
    Camera* camera = shopCamera ? shopCamera->currentCamera.get() : nullptr;
    if (!camera) return;
    const Input& input = engine().input();
    int w = input.screenWidth(), h = input.screenHeight();
    // The middle pixel, as whole pixels.
    const int midX = w / 2, midY = h / 2;
    Vec3 screen{float(midX), float(midY), camera->nearClip};
    centerScreen = camera->ScreenToWorldPoint(screen, w, h);
    centerScreen.x += camera->gameObject().localPosition().x;
}

void ShopHandler::onFrame() {
    // Hidden, the row has nothing to show and nothing to follow: the shop sets it right
    // when it opens (showItemInUse).
    if (!shown()) return;
    const Pointer& pointer = engine().input().pointer();
    ScrollHandler* scroll = ScrollHandler::instance.get();
    ShopItemContainer* container = ShopItemContainer::instance.get();
    if (pointer.down) {
        steering_ = nullptr;
        for (const Ref<ShopItem>& ref : shopItems) {
            if (ShopItem* item = ref.get()) item->gameObject().setLocalScale(item->originalScale);
        }
    }
    auto moveRow = [container](float pixels) {
        if (!container || pixels == 0) return;
        GameObject& row = container->gameObject();
        Vec3 p = row.position();
        p.x += pixels / 50;
        row.setPosition(p);
    };
    if (pointer.held) {
        moveRow(scroll ? scroll->positionVariation : 0.f);
        return;
    }
    ShopItem* nearest = getNearestItem();
    if (scroll && nearest && !shopItems.empty() &&
        (nearest == shopItems.front().get() || nearest == shopItems.back().get())) {
        scroll->scrollPower = 0;
    }
    float power = scroll ? scroll->scrollPower : 0.f;
    moveRow(power);
    if (power == 0 && steering_) steer();
    if (power == 0 && !steering_) {
        if (nearest) selectedItem = nearest;
        moveNearestItemToCenter();
        enlargeSelectedItem();
    }
}

bool ShopHandler::shown() const {
    GUIManager* gui = GUIManager::instance.get();
    ShopGUI* screen = gui ? gui->shopGUI.get() : nullptr;
    // A row with no screen to show it on (a bare catalogue) is always live.
    return !screen || screen->gameObject().activeInHierarchy();
}

// Ties go to the earlier item: a later one must be strictly nearer.
ShopItem* ShopHandler::getNearestItem() const {
    ShopItem* best = nullptr;
    // Also the outer limit: an item 100000 units away or more is never chosen, and with none
    // nearer the result is null.
    float bound = 100000;
    for (const Ref<ShopItem>& ref : shopItems) {
        ShopItem* item = ref.get();
        if (!item) continue;
        // SpawnShopItems gives the items one height and depth, so the differences between these
        // distances come from x alone.
        float d = distance(item->gameObject().position(), centerScreen);
        if (d < bound) {
            bound = d;
            best = item;
        }
    }
    return best;
}

// The items move, not the container: the whole row closes 10 x frame time of the gap.
void ShopHandler::moveNearestItemToCenter() {
    ShopItem* nearest = getNearestItem();
    if (nearest) shiftItems(centerScreen.x - nearest->gameObject().position().x);
}

// With a gap of 3 and a frame of 0.02 s the step is 3 x 10 x 0.02 = 0.6, which leaves 2.4; the
// pull weakens as the gap closes.
void ShopHandler::shiftItems(float gap) {
    float step = std::abs(gap) * 10 * engine().time().frameDelta;
    // From a frame time of 0.1 s the step would reach or pass the gap; the cap makes the row land
    // on the centre and not swing past it.
    float move = std::min(step, std::abs(gap));
    if (move <= 0) return;
    float dx = gap > 0 ? move : -move;
    for (const Ref<ShopItem>& ref : shopItems) {
        if (ShopItem* item = ref.get()) {
            Vec3 p = item->gameObject().position();
            p.x += dx;
            item->gameObject().setPosition(p);
        }
    }
}

void ShopHandler::enlargeSelectedItem() {
    ShopItem* item = selectedItem.get();
    if (!item) return;
    GameObject& o = item->gameObject();
    Vec3 d = o.localScale() - item->originalScale;
    // Only an item still at its original scale is enlarged. After a scale of 1 has become 3 the
    // difference is well over the threshold, so later frames do not multiply it again until a
    // touch or a step resets the scale.
    if (d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f) o.setLocalScale(o.localScale() * 3.f);
}

void ShopHandler::StepSelection(int direction) {
    // A step taken while another is under way counts from its target, not from the item now
    // nearest: two quick steps from the second item lead to the fourth.
    ShopItem* from = steering_ ? steering_.get() : getNearestItem();
    if (!from || direction == 0) return;
    auto at = std::find(shopItems.begin(), shopItems.end(), from);
    // Only the sign of the direction counts: 5 moves one item on, just as 1 does.
    long index = long(at - shopItems.begin()) + (direction > 0 ? 1 : -1);
    // A step beyond either end is ignored and leaves a running one as it is.
    if (index < 0 || index >= long(shopItems.size())) return;
    steering_ = shopItems[size_t(index)];
    // The enlarged item shrinks before the row moves; the new one grows once the centring has
    // selected it.
    for (const Ref<ShopItem>& ref : shopItems) {
        if (ShopItem* item = ref.get()) item->gameObject().setLocalScale(item->originalScale);
    }
}

// The same pull as the centring, towards the stepped-to item instead of the nearest one;
// once that item is the nearest, the ordinary centring takes over without a seam.
void ShopHandler::steer() {
    ShopItem* target = steering_.get();
    // A target that is gone ends the steering too; otherwise steering_ is cleared as soon as the
    // target is the nearest item, before it has reached the centre.
    if (!target || getNearestItem() == target) {
        steering_ = nullptr;
        return;
    }
    shiftItems(centerScreen.x - target->gameObject().position().x);
}

}  // namespace tvk
