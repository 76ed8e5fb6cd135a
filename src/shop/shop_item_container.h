#pragma once

#include "platform/engine/component.h"

namespace tvk {

// The parent of every catalogue item: its children's order is the catalogue's, its first
// child the design chosen when nothing is stored, and its position the start of the row.
class ShopItemContainer : public Behaviour<ShopItemContainer> {
  public:
    static Ref<ShopItemContainer> instance;

    void onCreate() override { instance = this; }
};

}  // namespace tvk
