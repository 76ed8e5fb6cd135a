#include "tools/autoplay_bot.h"

#include <algorithm>
#include <cmath>

#include "game/tavrik_game_manager.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/widgets.h"
#include "player/hook.h"
#include "player/player_controller.h"
#include "scene/layout.h"
#include "ui/game_over_gui.h"
#include "ui/main_menu_gui.h"
#include "world/world_tile_base.h"
#include "world/world_tile_spawner.h"

namespace tvk {
namespace {

// Where the bot touches: the middle of a phone-sized screen.
constexpr float kTouchX = 360, kTouchY = 640;
constexpr float kHalfPillar = layout::kPillarHeight * 0.5f;

}  // namespace

void AutoplayBot::act() {
    MainMenuGUI* menu = MainMenuGUI::instance.get();
    GameOverGUI* over = GameOverGUI::instance.get();
    if (menu && menu->gameObject().activeInHierarchy()) {
        pointer_.release();
        pressButtonOf(&menu->gameObject(), 20);
        return;
    }
    if (over && over->gameObject().activeInHierarchy()) {
        pointer_.release();
        // A moment in, the bot asks for coins once, as a player would before playing again.
        Button* coins = over->GetCoinButton.get();
        if (screenFrames_ == 20 && coins && coins->interactable && coins->isActiveAndEnabled())
            coins->click();
        pressButtonOf(&over->gameObject(), 45);
        return;
    }
    screenFrames_ = 0;
    swing();
}

bool AutoplayBot::pressButtonOf(GameObject* screen, int waitFrames) {
    // A person looks at a screen for a moment before pressing.
    if (++screenFrames_ < waitFrames) return false;
    GameObject* play = screen->findChild("PlayButton");
    Button* b = play ? play->getComponent<Button>() : nullptr;
    if (!b) return false;
    screenFrames_ = 0;
    b->click();
    return true;
}

float AutoplayBot::ceilingAt(float x) const {
    WorldTileSpawner* s = WorldTileSpawner::instance.get();
    if (!s || s->tilesList.empty() || s->tileXScale <= 0) return 10;
    float first = s->tilesList.front()->gameObject().position().x;
    int i = int(std::lround((x - first) / s->tileXScale));
    i = std::clamp(i, 0, int(s->tilesList.size()) - 1);
    return s->tilesList[size_t(i)]->top->position().y - kHalfPillar;
}

float AutoplayBot::floorAt(float x) const {
    WorldTileSpawner* s = WorldTileSpawner::instance.get();
    if (!s || s->tilesList.empty() || s->tileXScale <= 0) return -15;
    float first = s->tilesList.front()->gameObject().position().x;
    int i = int(std::lround((x - first) / s->tileXScale));
    i = std::clamp(i, 0, int(s->tilesList.size()) - 1);
    return s->tilesList[size_t(i)]->bottom->position().y + kHalfPillar;
}

void AutoplayBot::swing() {
    PlayerController* pc = PlayerController::instance.get();
    if (!pc || !pc->enabled() || !pc->body()) {
        pointer_.release();
        return;
    }
    if (!pc->gameStart) {
        // The first touch of the run both starts the ball and fires the hook. A tap that
        // lands in a frame without a physics step is not seen, so tap again until it is.
        if (pointer_.held()) {
            pointer_.release();
        } else {
            pointer_.press(kTouchX, kTouchY);
        }
        return;
    }
    Vec3 p = pc->gameObject().position();
    Vec3 v = pc->body()->velocity();
    float ceiling = std::min(ceilingAt(p.x), ceilingAt(p.x + 6));
    float floor = std::max(floorAt(p.x), floorAt(p.x + 6));

    if (pc->hooked) {
        Hook* hook = Hook::current.get();
        Vec3 h = hook ? hook->gameObject().position() : p;
        Vec3 rel = p - h;
        float angle = std::atan2(rel.x, -rel.y) * 57.2958f;  // degrees ahead of straight down
        bool pastBottom = rel.x > 0 && v.y > 0;
        bool nearCeiling = p.y > ceiling - 3.5f;
        if ((pastBottom && angle > 38) || nearCeiling) pointer_.release();
        return;
    }
    if (pointer_.held()) {
        // Firing: keep the finger down until the hook catches.
        if (!pc->canUseHook) pointer_.release();
        return;
    }
    bool falling = v.y < 0;
    bool lowEnough = p.y < ceiling - 14;
    bool nearFloor = p.y < floor + 7;
    if (pc->canUseHook && ((falling && lowEnough) || nearFloor)) pointer_.press(kTouchX, kTouchY);
}

}  // namespace tvk
