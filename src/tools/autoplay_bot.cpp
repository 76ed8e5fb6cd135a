#include "tools/autoplay_bot.h"

#include <algorithm>
#include <cmath>

#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "house/house_ads_client.h"
#include "house/house_video_client.h"
#include "platform/core/det_math.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/widgets.h"
#include "player/hook.h"
#include "player/player_controller.h"
#include "scene/layout.h"
#include "shop/scroll_handler.h"
#include "shop/shop_gui.h"
#include "shop/shop_handler.h"
#include "shop/shop_item.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/main_menu_gui.h"
#include "ui/tutorial_gui.h"
#include "world/world_tile_base.h"
#include "world/world_tile_spawner.h"

namespace tvk {
namespace {

// Where the bot touches: the middle of a phone-sized screen.
constexpr float kTouchX = 360, kTouchY = 640;
constexpr float kHalfPillar = layout::kPillarHeight * 0.5f;

}  // namespace

GameObject* AutoplayBot::named(Lookup& lookup, const char* name) {
    if (GameObject* o = lookup.found.get()) return o;
    uint64_t made = engine_.objectsMade();
    if (made == lookup.made) return nullptr;
    // No older object had the name at the last look; unless the one found then is gone (it
    // may have had a namesake), only the newer ones can.
    bool whole = lookup.held || lookup.made == ~uint64_t(0);
    GameObject* o = whole ? engine_.find(name) : engine_.findMadeAfter(name, lookup.made);
    lookup.found = o;
    lookup.held = o != nullptr;
    lookup.made = made;
    return o;
}

void AutoplayBot::act() {
    // A question card over the screens (the window's rate prompt): "later", as a player in a
    // hurry would answer; nothing below it takes a press until then.
    if (GameObject* question = named(question_, "RateDialog");
        question && question->activeInHierarchy()) {
        pointer_.release();
        pressButtonOf(question, 30, "LaterButton");
        return;
    }
    // A full-screen ad has the screen: the bot closes the card once it can, and watches
    // the video to its end.
    GameObject* card = named(card_, kHouseInterstitialName);
    if (card && card->activeInHierarchy()) {
        pointer_.release();
        GameObject* close = card->findChild("CloseButton");
        Button* b = close && close->activeInHierarchy() ? close->getComponent<Button>() : nullptr;
        if (b && ++adFrames_ > 20) {
            adFrames_ = 0;
            b->click();
        }
        return;
    }
    if (GameObject* video = named(video_, kHouseVideoName); video && video->activeInHierarchy()) {
        pointer_.release();
        return;
    }
    ShopGUI* shopScreen = ShopGUI::instance.get();
    if (shopScreen && shopScreen->gameObject().activeInHierarchy()) {
        shop(*shopScreen);
        return;
    }
    shopFrames_ = restFrames_ = swipeFrames_ = 0;
    bought_ = nullptr;
    MainMenuGUI* menu = MainMenuGUI::instance.get();
    GameOverGUI* over = GameOverGUI::instance.get();
    if (menu && menu->gameObject().activeInHierarchy()) {
        pointer_.release();
        pressButtonOf(&menu->gameObject(), 20);
        return;
    }
    // The first run of a new profile opens with the tutorial: read, then "got it".
    if (GUIManager* gui = GUIManager::instance.get()) {
        TutorialGUI* tutorial = gui->tutorialGUI.get();
        if (tutorial && tutorial->gameObject().activeInHierarchy()) {
            pointer_.release();
            pressButtonOf(&tutorial->gameObject(), 30, "CloseButton");
            return;
        }
    }
    if (over && over->gameObject().activeInHierarchy()) {
        if (!overSeen_) ++gameOvers_;
        overSeen_ = true;
        pointer_.release();
        // A moment in, the bot asks for coins once, as a player would before playing again.
        Button* coins = over->GetCoinButton.get();
        if (screenFrames_ == 20 && coins && coins->interactable && coins->isActiveAndEnabled())
            coins->click();
        bool visit = shopEveryGameOvers > 0 && gameOvers_ % shopEveryGameOvers == 0;
        pressButtonOf(&over->gameObject(), 45, visit ? "ShopButton" : "PlayButton");
        return;
    }
    overSeen_ = false;
    screenFrames_ = 0;
    swing();
}

bool AutoplayBot::pressButtonOf(GameObject* screen, int waitFrames, const char* button) {
    // A person looks at a screen for a moment before pressing.
    if (++screenFrames_ < waitFrames) return false;
    GameObject* target = screen->findChild(button);
    Button* b = target ? target->getComponent<Button>() : nullptr;
    if (!b || !target->activeInHierarchy()) return false;
    screenFrames_ = 0;
    b->click();
    return true;
}

// The visit: one item per swipe towards the cheapest design the bot can afford and does
// not own; once it is in the middle, unlock, then play to choose it. With nothing to buy,
// a look along the row and back to the menu.
void AutoplayBot::shop(ShopGUI& gui) {
    ShopHandler* handler = ShopHandler::instance.get();
    ScrollHandler* scroll = ScrollHandler::instance.get();
    ScoreHandler* score = ScoreHandler::instance.get();
    if (!handler || !scroll || !score) return;
    ++shopFrames_;
    if (swipeFrames_ > 0) {
        // Three moves, a still frame, the release: the row follows the finger by one item
        // and is let go without a glide.
        --swipeFrames_;
        if (swipeFrames_ == 0) {
            pointer_.release();
        } else if (swipeFrames_ > 1) {
            swipeX_ += swipeStep_;
            pointer_.moveTo(swipeX_, kTouchY);
        }
        return;
    }
    // Let the row settle before looking again.
    if (++restFrames_ < 20 || scroll->scrollPower != 0) return;
    restFrames_ = 0;

    const auto& items = handler->shopItems;
    auto indexOf = [&items](const ShopItem* item) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].get() == item) return long(i);
        }
        return -1L;
    };
    auto click = [](const Ref<GameObject>& o) {
        GameObject* button = o.get();
        Button* b = button ? button->getComponent<Button>() : nullptr;
        if (b && button->activeInHierarchy()) b->click();
    };
    // Just bought and still in the middle: play chooses it and leads back to the menu.
    if (ShopItem* b = bought_.get(); b && b->unlocked && handler->selectedItem.get() == b) {
        click(gui.playButton);
        return;
    }
    ShopItem* target = nullptr;
    for (const Ref<ShopItem>& ref : items) {
        ShopItem* item = ref.get();
        if (!item || item->unlocked || item->price > score->specialPoints) continue;
        if (!target || item->price < target->price) target = item;
    }
    ShopItem* selected = handler->selectedItem.get();
    if (!target) {
        if (shopFrames_ < 120 && indexOf(selected) + 1 < long(items.size())) {
            swipe(-1);
            return;
        }
        GameObject* back = gui.gameObject().findChild("BackButton");
        if (Button* b = back ? back->getComponent<Button>() : nullptr) b->click();
        return;
    }
    if (selected != target) {
        swipe(indexOf(target) > indexOf(selected) ? -1 : +1);
        return;
    }
    click(gui.unlockButton);
    bought_ = target;
}

// Finger movement to the left brings the next item to the middle.
void AutoplayBot::swipe(int direction) {
    swipeX_ = kTouchX;
    swipeStep_ = float(direction) * 30;
    pointer_.press(swipeX_, kTouchY);
    swipeFrames_ = 5;
}

AutoplayBot::Gap AutoplayBot::gapAhead(float x) const {
    WorldTileSpawner* s = WorldTileSpawner::instance.get();
    if (!s || s->tilesList.empty() || s->tileXScale <= 0) return {10, -15};
    float first = s->tilesList.front()->gameObject().position().x;
    auto tileAt = [&](float at) -> const WorldTileBase& {
        int i = int(std::lround((at - first) / s->tileXScale));
        i = std::clamp(i, 0, int(s->tilesList.size()) - 1);
        return *s->tilesList[size_t(i)];
    };
    const WorldTileBase& here = tileAt(x);
    const WorldTileBase& ahead = tileAt(x + 6);
    return {std::min(here.top->position().y, ahead.top->position().y) - kHalfPillar,
            std::max(here.bottom->position().y, ahead.bottom->position().y) + kHalfPillar};
}

void AutoplayBot::swing() {
    PlayerController* pc = PlayerController::instance.get();
    if (!pc || !pc->enabled() || !pc->body()) {
        pointer_.release();
        return;
    }
    if (!pc->gameStart) {
        // The first touch of the run both starts the ball and fires the hook; a short tap is
        // enough, and the bot taps until the ball has started.
        if (pointer_.held()) {
            pointer_.release();
        } else {
            pointer_.press(kTouchX, kTouchY);
        }
        return;
    }
    Vec3 p = pc->gameObject().position();
    Vec3 v = pc->body()->velocity();
    // The corridor ahead is looked at only when the choice depends on it.
    if (pc->hooked) {
        Hook* hook = Hook::current.get();
        Vec3 h = hook ? hook->gameObject().position() : p;
        Vec3 rel = p - h;
        // The swing's angle matters only once the ball is past the bottom, and is worked out
        // only near 38 degrees ahead of straight down (tan 38 = 0.781): well away from it,
        // the ratio of the rope's sides tells.
        bool pastBottom = rel.x > 0 && v.y > 0;
        auto pastRelease = [&] {
            float down = -rel.y;
            if (down <= 0 || rel.x > 0.8f * down) return true;
            if (rel.x < 0.76f * down) return false;
            return detAtan2(rel.x, down) * 57.2958f > 38;
        };
        if ((pastBottom && pastRelease()) || p.y > gapAhead(p.x).ceiling - 3.5f) pointer_.release();
        return;
    }
    if (pointer_.held()) {
        // Firing: keep the finger down until the hook catches.
        if (!pc->canUseHook) pointer_.release();
        return;
    }
    if (!pc->canUseHook) return;
    Gap gap = gapAhead(p.x);
    bool falling = v.y < 0;
    bool lowEnough = p.y < gap.ceiling - 14;
    bool nearFloor = p.y < gap.floor + 7;
    if ((falling && lowEnough) || nearFloor) pointer_.press(kTouchX, kTouchY);
}

}  // namespace tvk
