#pragma once

#include "platform/engine/component.h"

namespace tvk {

class GameObject;
class Image;
class TextLabel;

// The shop screen: the selected design's name, its price with an unlock button while it is
// not owned, a play button once it is, the balance, and a back button.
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

    void onCreate() override { instance = this; }
    void onStart() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    void OnBackButtonClick();
    void onUnlockButtonClick();
    void onPlayButtonClick();
};

}  // namespace tvk
