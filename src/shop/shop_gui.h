#pragma once

#include <string_view>

#include "platform/engine/component.h"

namespace tvk {

class GameObject;
class Image;
class NoticeLine;
class ShopItem;
class TextLabel;

// The shop screen: the selected design's name, a mark on the design in use, its price with
// an unlock button while it is not owned, a play button once it is, the balance, and a back
// button. The unlock button looks disabled while the balance is short of the price, and a
// press on it then says how many points are missing.
//
// Scene: the component on the screen's root "ShopGUI", its widgets below it; inactive until
// the shop opens. The three handlers are bound to the buttons.
class ShopGUI : public Behaviour<ShopGUI> {
  public:
    static Ref<ShopGUI> instance;

    Ref<TextLabel> selectedItemText;       // name of the selected design
    Ref<TextLabel> selectedItemPriceText;  // its price, while not owned
    Ref<TextLabel> specialPointsText;      // the player's special points
    Ref<GameObject> unlockButton;          // shown while the selected design is not owned
    Ref<GameObject> playButton;            // shown while it is owned
    Ref<Image> bottomSpecialPointImage;    // the point icon beside the price
    Ref<GameObject> inUseMark;             // shown while the selected design is the one in use
    Ref<NoticeLine> notice;                // tells why an unlock was refused

    void onCreate() override { instance = this; }
    void onStart() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    void OnBackButtonClick();
    void onUnlockButtonClick();
    void onPlayButtonClick();

  private:
    std::string_view shownName(const ShopItem& item) const;
};

}  // namespace tvk
