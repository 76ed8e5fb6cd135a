/*
 * Defines the shared container reference, which stays empty until onCreate sets it.
 */
#include "shop/shop_item_container.h"

namespace tvk {

Ref<ShopItemContainer> ShopItemContainer::instance;

}  // namespace tvk
