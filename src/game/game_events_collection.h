#pragma once

#include "platform/engine/component.h"

namespace tvk {

// The hub through which gameplay reports points and the death of the ball.
class GameEventsCollection : public Behaviour<GameEventsCollection> {
  public:
    static Ref<GameEventsCollection> instance;

    bool GameStarted = false;

    void onCreate() override;

    void StartGame();
    void IncreasePoint(int val);
    void IncreaseScore(int val);
    void Death();

    bool isDead() const { return dead; }

  private:
    bool dead = false;
};

}  // namespace tvk
