#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/component.h"

namespace tvk {

// Keeps the run's score and the stored statistics; every change is stored at once.
class ScoreHandler : public Behaviour<ScoreHandler> {
  public:
    static Ref<ScoreHandler> instance;

    int score = 0;
    int secondaryScore = 0;
    int lifetimeScore = 0;
    int highScore = 0;
    int specialPoints = 0;
    int numberOfGames = 0;

    void onCreate() override;

    void increaseScore(int valueToAdd);
    void increaseSpecialPoints(int valueToAdd);
    void removeSpecialPoints(int specialPointsToRemove);
    void incrementNumberOfGames();
    void reset();
    void increaseSecondaryScore(int valueToAdd);

    void loadHighScoreFromPrefs();
    void loadLifeTimeScoreFromPrefs();
    void loadSpecialPointsFromPrefs();
    void loadNumberOfGamesFromPrefs();
    void saveHighScoreToPrefs();
    void saveLifeTimeScoreToPrefs();
    void saveSpecialPointsToPrefs();
    void saveNumberOfGamesToPrefs();

  private:
    int32_t loadCount(const std::string& key);

    std::string highScorePrefsName = "HIGHSCORE";
    std::string specialPointsPrefsName = "SPECIALPOINTS";
    std::string numberOfGamesPrefsName = "NUMBEROFGAMES";
    std::string lifeTimeScorePrefsName = "LIFETIMESCORE";
};

// Adds without undefined overflow: the sum stops at the 32-bit limits.
int32_t saturatingAdd(int32_t a, int32_t b);
// Subtracts the same way; negating the subtrahend could itself overflow.
int32_t saturatingSub(int32_t a, int32_t b);

}  // namespace tvk
