/*
 * Keeps the running counters in memory and writes the lasting ones through to the preferences as
 * they change. onCreate fills them from the store, and later changes add with saturation and save
 * the new total. The run's score and secondary score are never stored themselves; they live until
 * reset.
 */
#include "game/score_handler.h"

#include <limits>

#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"

namespace tvk {

Ref<ScoreHandler> ScoreHandler::instance;

namespace {
// Two 32-bit operands cannot overflow a 64-bit sum or difference, so clamping afterwards is
// enough: 2147483647 + 1 is held at 2147483647.
int32_t clampToInt32(int64_t v) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}
}  // namespace

int32_t saturatingAdd(int32_t a, int32_t b) {
    return clampToInt32(int64_t(a) + int64_t(b));
}

int32_t saturatingSub(int32_t a, int32_t b) {
    return clampToInt32(int64_t(a) - int64_t(b));
}

// The loads must come before any add: an add saves the in-memory total, so one made earlier would
// overwrite the stored count with one begun at 0.
void ScoreHandler::onCreate() {
    instance = this;
    loadHighScoreFromPrefs();
    loadLifeTimeScoreFromPrefs();
    loadSpecialPointsFromPrefs();
    loadNumberOfGamesFromPrefs();
}

// Feeds the run and lifetime totals alike. With a best of 50 and a score of 48, adding 5 gives 53,
// which becomes the new best and is saved. A negative value lowers both totals but never the best.
void ScoreHandler::increaseScore(int valueToAdd) {
    score = saturatingAdd(score, valueToAdd);
    lifetimeScore = saturatingAdd(lifetimeScore, valueToAdd);
    saveLifeTimeScoreToPrefs();
    // Strictly greater: a run that only ties the best leaves the stored value alone.
    if (score > highScore) {
        highScore = score;
        saveHighScoreToPrefs();
    }
}

void ScoreHandler::increaseSpecialPoints(int valueToAdd) {
    specialPoints = saturatingAdd(specialPoints, valueToAdd);
    saveSpecialPointsToPrefs();
}

// The shop checks the balance before it calls; a negative balance is kept as it is.
void ScoreHandler::removeSpecialPoints(int specialPointsToRemove) {
    specialPoints = saturatingSub(specialPoints, specialPointsToRemove);
    saveSpecialPointsToPrefs();
}

void ScoreHandler::incrementNumberOfGames() {
    numberOfGames = saturatingAdd(numberOfGames, 1);
    saveNumberOfGamesToPrefs();
}

// Clears the run's counters only; the best, lifetime total, special points and number of games
// carry on.
void ScoreHandler::reset() {
    score = 0;
    secondaryScore = 0;
}

void ScoreHandler::increaseSecondaryScore(int valueToAdd) {
    secondaryScore = saturatingAdd(secondaryScore, valueToAdd);
}

void ScoreHandler::loadHighScoreFromPrefs() {
    highScore = engine().prefs().getInt(highScorePrefsName, 0);
}
void ScoreHandler::loadLifeTimeScoreFromPrefs() {
    lifetimeScore = engine().prefs().getInt(lifeTimeScorePrefsName, 0);
}
void ScoreHandler::loadSpecialPointsFromPrefs() {
    specialPoints = engine().prefs().getInt(specialPointsPrefsName, 0);
}
void ScoreHandler::loadNumberOfGamesFromPrefs() {
    numberOfGames = engine().prefs().getInt(numberOfGamesPrefsName, 0);
}

void ScoreHandler::saveHighScoreToPrefs() {
    engine().prefs().setInt(highScorePrefsName, highScore);
}
void ScoreHandler::saveLifeTimeScoreToPrefs() {
    engine().prefs().setInt(lifeTimeScorePrefsName, lifetimeScore);
}
void ScoreHandler::saveSpecialPointsToPrefs() {
    engine().prefs().setInt(specialPointsPrefsName, specialPoints);
}
void ScoreHandler::saveNumberOfGamesToPrefs() {
    engine().prefs().setInt(numberOfGamesPrefsName, numberOfGames);
}

}  // namespace tvk
