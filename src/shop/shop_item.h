#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace tvk {

class SpriteRenderer;

// One design of the catalogue. Its object's name is the key under which a purchase and the
// choice are stored; the shop shows its name in the interface language.
//
// Scene: on a child of the ShopItemContainer's object, with a SpriteRenderer on the same
// object; `price`, `unlockedByDefault` and `nameKey`. The renderer's colour is what a design not
// yet bought wears.
class ShopItem : public Behaviour<ShopItem> {
  public:
    int32_t price = 0;               // cost in special points
    Ref<SpriteRenderer> sprite;      // the design's picture, taken from its own object
    Vec3 originalScale{1, 1, 1};     // the object's local scale when created
    bool unlocked = false;           // the player owns it
    bool unlockedByDefault = false;  // owned without being bought
    // Localization key of the name the shop shows; empty: the object's name is shown.
    std::string nameKey;

    void onCreate() override;
    void onStart() override;
    void remapRefs(const RefMap& map) override;

    // Marks it owned, shows it in full colour and records the purchase. The caller checks
    // the balance first.
    void Buy();
};

}  // namespace tvk
