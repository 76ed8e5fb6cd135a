/*
 * Reads a design's ownership from the stored purchases when it starts, and on purchase marks it
 * owned before the shop records it.
 */
#include "shop/shop_item.h"

#include "platform/engine/engine.h"
#include "platform/render/renderers.h"
#include "shop/shop_handler.h"

namespace tvk {

void ShopItem::onCreate() {
    sprite = gameObject().getComponent<SpriteRenderer>();
    originalScale = gameObject().localScale();
}

// Ownership is read once; the picture keeps the colour the scene gave it.
void ShopItem::onStart() {
    ShopHandler* shop = ShopHandler::instance.get();
    // With no shop present, only a design unlocked by default starts as owned.
    unlocked = (shop && shop->isBought(gameObject().name())) || unlockedByDefault;
}

void ShopItem::remapRefs(const RefMap& map) {
    sprite.remap(map);
}

void ShopItem::Buy() {
    unlocked = true;
    if (SpriteRenderer* s = sprite.get()) s->color = {1, 1, 1, 1};
    if (engine().tracing())
        engine().trace("shop", {{"call", "Buy"}, {"item", gameObject().name()}, {"price", price}});
    // Runs last, so the shop receives an item that already counts as unlocked.
    if (ShopHandler* shop = ShopHandler::instance.get()) shop->UnlockShopItem(*this);
}

}  // namespace tvk
