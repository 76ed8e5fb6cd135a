#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace tvk {

class ShopItem;

// The catalogue, the purchases and the chosen design, and the carousel that scrolls the
// row of designs: every frame it follows the swipe, glides, and settles the nearest item
// at the centre, enlarged.
//
// Scene: the component on an object "ShopHandler"; the catalogue under a ShopItemContainer,
// a ShopCamera, a ScrollHandler and the ShopGUI that GUIManager references.
class ShopHandler : public Behaviour<ShopHandler> {
  public:
    static Ref<ShopHandler> instance;

    Vec3 centerScreen;                     // world point where the selected item settles
    std::vector<Ref<ShopItem>> shopItems;  // the catalogue in display order
    Ref<ShopItem> selectedItem;            // the item at the carousel's centre
    Ref<ShopItem> shopItemToUse;           // the design the rings wear

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    std::vector<Ref<ShopItem>> GetShopItems() const;
    void SpawnShopItems(const std::vector<Ref<ShopItem>>& items);
    std::vector<std::string> GetBoughtItemsNames() const;
    void UnlockShopItem(ShopItem& item);
    void SetShopItemToUse(ShopItem& item);
    void GetShopItemToUseFromPrefs();

    // Opens the shop on the design in use (see showItemInUse).
    void Activate();
    void Deactivate();

    // Whether a name is one whole entry of the stored purchases, as GetBoughtItemsNames
    // splits them; reads the store without copying its pieces.
    bool isBought(std::string_view name) const;
    // One whole entry of a comma-separated list, empty entries included.
    static bool hasEntry(std::string_view list, std::string_view name);

    // Keyboard and wheel: glides the row by one item towards `direction` (+1 the next
    // item, -1 the previous one) and lets it settle there as after a swipe.
    void StepSelection(int direction);

    // The carousel's parts, as the per-frame step uses them.
    ShopItem* getNearestItem() const;
    void moveNearestItemToCenter();
    void enlargeSelectedItem();

  private:
    bool shown() const;
    void computeCenterScreen();
    void showItemInUse();
    void steer();
    // Moves every item towards x + gap by at most |gap| x 10 x frame time.
    void shiftItems(float gap);
    void traceCall(const char* call, const ShopItem* item) const;

    Ref<ShopItem> steering_;  // the item a key step glides to, until it is the nearest
    std::string boughtItemsPrefsName = "BOUGHTITEMS";
    std::string shopItemToUsePrefsName = "SHOPITEMTOUSE";
};

}  // namespace tvk
