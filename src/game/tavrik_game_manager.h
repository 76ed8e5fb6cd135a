#pragma once

#include "platform/engine/component.h"

namespace tvk {

// Holds the game state and carries a run from Play to the game-over screen.
class TavrikGameManager : public Behaviour<TavrikGameManager> {
  public:
    enum class GameState : int { menu = 0, game = 1, gameover = 2, shop = 3 };

    static Ref<TavrikGameManager> instance;

    GameState gameState = GameState::menu;
    bool oneMoreChanceUsed = false;
    // A run of this scene load has ended: its world is spent (the ball is gone), so a new
    // run needs a fresh load.
    bool runEnded = false;

    void onCreate() override;
    void onStart() override;

    void StartGame();
    void ResetGame(bool resetScore = true, bool resetOneMoreChance = true);
    void GameOver(float delay);
    Routine GameOverRoutine(float delay);
};

}  // namespace tvk
