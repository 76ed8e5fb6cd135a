/*
 * Keeps the running score in memory and mirrors the lasting counts to the preferences. onCreate
 * publishes the instance and loads the four stored counts; after that each change updates its
 * field with saturating arithmetic and saves it. The run's score and secondary score are never
 * stored themselves, and reset clears just those two.
 */
#include "game/score_handler.h"

#include <limits>
#include <string>

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"

namespace tvk {

Ref<ScoreHandler> ScoreHandler::instance;

namespace {
// The callers compute in 64 bits, where two 32-bit operands cannot overflow, and narrow here:
// 2147483647 + 1 is 2147483648 there and comes back as 2147483647.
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

// The loads must come before any change: a save writes the whole field, so adding 5 to a count not
// yet loaded would replace the stored total with 5.
void ScoreHandler::onCreate() {
    instance = this;
    loadHighScoreFromPrefs();
    loadLifeTimeScoreFromPrefs();
    loadSpecialPointsFromPrefs();
    loadNumberOfGamesFromPrefs();
}

void ScoreHandler::increaseScore(int valueToAdd) {
    score = saturatingAdd(score, valueToAdd);
    lifetimeScore = saturatingAdd(lifetimeScore, valueToAdd);
    saveLifeTimeScoreToPrefs();
    // Strictly greater: a run that only ties the best leaves the stored value alone.
    if (score > highScore) {
        // Once past the best, the record follows the score: with a best of 10, going from 9 to 11
        // saves 11, and 3 more saves 14.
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
    // StartGame reads this count after the call, so a new profile's first run sees 1, not 0.
    numberOfGames = saturatingAdd(numberOfGames, 1);
    saveNumberOfGamesToPrefs();
}

void ScoreHandler::reset() {
    score = 0;
    secondaryScore = 0;
}

void ScoreHandler::increaseSecondaryScore(int valueToAdd) {
    secondaryScore = saturatingAdd(secondaryScore, valueToAdd);
}

// Nothing the game stores goes below zero: a negative count is a damaged store, read as 0.
int32_t ScoreHandler::loadCount(const std::string& key) {
    // A missing key gives 0 and logs nothing. A negative value is replaced only in the returned
    // count; the store keeps it until the next save of that key.
    int32_t value = engine().prefs().getInt(key, 0);
    if (value >= 0) return value;
    engine().log().error("stored " + key + " is " + std::to_string(value) + ", read as 0");
    return 0;
}

void ScoreHandler::loadHighScoreFromPrefs() {
    highScore = loadCount(highScorePrefsName);
}
void ScoreHandler::loadLifeTimeScoreFromPrefs() {
    lifetimeScore = loadCount(lifeTimeScorePrefsName);
}
void ScoreHandler::loadSpecialPointsFromPrefs() {
    specialPoints = loadCount(specialPointsPrefsName);
}
void ScoreHandler::loadNumberOfGamesFromPrefs() {
    numberOfGames = loadCount(numberOfGamesPrefsName);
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
