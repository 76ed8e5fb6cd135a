#pragma once

#include "platform/engine/engine.h"
#include "platform/input/input.h"

namespace tvk {

class ShopGUI;
class ShopItem;

// Plays the game as a person would: presses Play on the menus and swings the ball through
// the primary pointer only. Every few game overs it visits the shop instead, swipes along
// the row, buys the cheapest design it can afford and chooses it. It looks at the scene to
// decide, but acts only by touching.
class AutoplayBot {
  public:
    AutoplayBot(Engine& engine, ScriptedPointer& pointer) : engine_(engine), pointer_(pointer) {}

    // Decides the pointer for the coming frame.
    void act();

    // Every this many game overs the bot opens the shop instead of playing again; 0 never.
    int shopEveryGameOvers = 5;

  private:
    void swing();
    void shop(ShopGUI& gui);
    void swipe(int direction);
    bool pressButtonOf(GameObject* screen, int waitFrames, const char* button = "PlayButton");
    // The lowest ceiling and the highest floor over the tiles at x and 6 units ahead.
    struct Gap {
        float ceiling, floor;
    };
    Gap gapAhead(float x) const;
    // An object looked up by name, and the engine's count of objects made at the look.
    struct Lookup {
        Ref<GameObject> found;
        bool held = false;  // found, so a later look must start again from the oldest
        uint64_t made = ~uint64_t(0);
    };
    // The object of this name, looked up again only once objects were made since the last
    // look, and then only among those: a walk of every object each frame would cost more
    // than the bot's own play. The screens it looks for are made with their names.
    GameObject* named(Lookup& lookup, const char* name);

    Engine& engine_;
    ScriptedPointer& pointer_;
    int screenFrames_ = 0;
    int gameOvers_ = 0;
    bool overSeen_ = false;
    // The shop visit: frames spent in it, frames waited for the row to settle, and the
    // frames left of the current swipe with its finger position and step in pixels.
    int shopFrames_ = 0, restFrames_ = 0, swipeFrames_ = 0;
    float swipeX_ = 0, swipeStep_ = 0;
    Ref<ShopItem> bought_;  // the design bought in this visit, to be chosen
    int adFrames_ = 0;
    // The house ads' full-screen card and video, and the rate prompt.
    Lookup card_, video_, question_;
};

}  // namespace tvk
