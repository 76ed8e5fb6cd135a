#pragma once

#include "platform/engine/engine.h"
#include "platform/input/input.h"

namespace tvk {

// Plays the game as a person would: presses Play on the menus and swings the ball through
// the primary pointer only. It looks at the scene to decide, but acts only by touching.
class AutoplayBot {
  public:
    AutoplayBot(Engine& engine, ScriptedPointer& pointer) : engine_(engine), pointer_(pointer) {}

    // Decides the pointer for the coming frame.
    void act();

  private:
    void swing();
    bool pressButtonOf(GameObject* screen, int waitFrames);
    float ceilingAt(float x) const;
    float floorAt(float x) const;

    Engine& engine_;
    ScriptedPointer& pointer_;
    int screenFrames_ = 0;
};

}  // namespace tvk
