#include "shop/shop_gui.h"

#include <charconv>
#include <string>

#include "audio/sounds_manager.h"
#include "game/score_handler.h"
#include "platform/core/localization.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/notice_line.h"
#include "platform/ui/widgets.h"
#include "shop/shop_handler.h"
#include "shop/shop_item.h"
#include "ui/gui_manager.h"

namespace tvk {

Ref<ShopGUI> ShopGUI::instance;

namespace {

void playMenuButtonSound() {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlayMenuButtonSound();
}

// Writes only a change, so an unchanged label keeps its shaped text.
void setText(TextLabel* label, std::string_view text) {
    if (label && label->text != text) label->text.assign(text.data(), text.size());
}

void setNumber(TextLabel* label, int value) {
    // Room for any 32-bit int: the longest, -2147483648, takes 11 characters. No terminator is
    // written, so the length comes from the end pointer.
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    setText(label, std::string_view(digits, size_t(end - digits)));
}

void setActive(GameObject* o, bool active) {
    if (o && o->activeSelf() != active) o->setActive(active);
}

// `text` with its "{n}" replaced by `n`.
std::string withNumber(std::string_view text, int n) {
    std::string out(text);
    if (size_t at = out.find("{n}"); at != std::string::npos) out.replace(at, 3, std::to_string(n));
    return out;
}

}  // namespace

// The name in the interface language; the object's name, which is also the storage key,
// where the scene gives no key.
std::string_view ShopGUI::shownName(const ShopItem& item) const {
    if (!item.nameKey.empty()) {
        if (const Localization* loc = engine().services().localization)
            return loc->text(item.nameKey);
    }
    return item.gameObject().name();
}

void ShopGUI::onStart() {
    // Both buttons stay hidden until onFrame finds a selected item and shows the one that fits.
    if (GameObject* b = unlockButton.get()) b->setActive(false);
    if (GameObject* b = playButton.get()) b->setActive(false);
}

void ShopGUI::onFrame() {
    ShopHandler* shop = ShopHandler::instance.get();
    ShopItem* item = shop ? shop->selectedItem.get() : nullptr;
    if (!item) return;
    setText(selectedItemText.get(), shownName(*item));
    setNumber(selectedItemPriceText.get(), item->price);
    if (ScoreHandler* score = ScoreHandler::instance.get())
        setNumber(specialPointsText.get(), score->specialPoints);

    Image* icon = bottomSpecialPointImage.get();
    TextLabel* price = selectedItemPriceText.get();
    bool owned = item->unlocked;
    if (icon && icon->enabled() == owned) {
        icon->setEnabled(!owned);
        if (price) price->setEnabled(!owned);
    }
    setActive(owned ? unlockButton.get() : playButton.get(), false);
    setActive(owned ? playButton.get() : unlockButton.get(), true);
    setActive(inUseMark.get(), item == shop->shopItemToUse.get());
    if (GameObject* o = unlockButton.get(); o && !owned) {
        ScoreHandler* score = ScoreHandler::instance.get();
        if (Button* b = o->getComponent<Button>())
            b->looksDisabled = score && score->specialPoints < item->price;
    }
}

void ShopGUI::remapRefs(const RefMap& map) {
    selectedItemText.remap(map);
    selectedItemPriceText.remap(map);
    specialPointsText.remap(map);
    unlockButton.remap(map);
    playButton.remap(map);
    bottomSpecialPointImage.remap(map);
    inUseMark.remap(map);
    notice.remap(map);
}

// The menu comes last: after a game over it is a fresh load, which takes the shop with it.
void ShopGUI::OnBackButtonClick() {
    playMenuButtonSound();
    if (ShopHandler* shop = ShopHandler::instance.get()) shop->Deactivate();
    if (GUIManager* gui = GUIManager::instance.get()) gui->ShowMainMenuGUI();
}

void ShopGUI::onUnlockButtonClick() {
    playMenuButtonSound();
    ShopHandler* shop = ShopHandler::instance.get();
    ShopItem* item = shop ? shop->selectedItem.get() : nullptr;
    ScoreHandler* score = ScoreHandler::instance.get();
    // Bought once: a second press in the frame of the purchase (Enter and a click together)
    // finds the design owned, before the screen has swapped the button for Play.
    if (!item || !score || item->unlocked) return;
    if (score->specialPoints >= item->price) {
        item->Buy();
        return;
    }
    NoticeLine* line = notice.get();
    const Localization* loc = engine().services().localization;
    if (line && loc)
        line->show(withNumber(loc->text("notice.points"), item->price - score->specialPoints));
}

// Chooses the design and goes back to the menu; the run starts from there.
void ShopGUI::onPlayButtonClick() {
    playMenuButtonSound();
    if (ShopHandler* shop = ShopHandler::instance.get()) {
        shop->Deactivate();
        if (ShopItem* item = shop->selectedItem.get()) shop->SetShopItemToUse(*item);
    }
    if (GUIManager* gui = GUIManager::instance.get()) gui->ShowMainMenuGUI();
}

}  // namespace tvk
