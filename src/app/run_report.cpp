/*
 * Gathers the figures of a play session from two feeds and sums them up as JSON. Events are
 * counted as they pass through emit on their way to the next sink, while observe polls the live
 * game objects and works out what changed since its previous call. It therefore has to be called
 * steadily: a game over that comes and goes between two calls is missed.
 */
#include "app/run_report.h"

#include <algorithm>
#include <cmath>

#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/engine/game_object.h"
#include "player/player_controller.h"

namespace tvk {

void RunReport::emit(std::string_view ev, nlohmann::json fields) {
    if (ev == "ring") {
        // A ring event must carry its result as a string; get_ref throws on any other type.
        const std::string& r = fields["result"].get_ref<const std::string&>();
        smash_ += r == "smash";
        outer_ += r == "outer";
        miss_ += r == "miss";
    } else if (ev == "sound") {
        if (fields["clip"] == "LevelPass") ++levelPasses_;
    } else if (ev == "ad") {
        // Looked up with find, so an event without this key is passed on without one added.
        if (auto it = fields.find("interstitial"); it != fields.end() && *it == "shown")
            ++interstitialsShown_;
    } else if (ev == "shop") {
        if (auto it = fields.find("call"); it != fields.end()) {
            shopVisits_ += *it == "Activate";
            designsBought_ += *it == "Buy";
        }
    } else if (ev == "video") {
        if (auto it = fields.find("coins"); it != fields.end() && it->is_number_integer())
            videoCoins_ += it->get<int64_t>();
    }
    // Comes last because the move gives the fields away; events that are not counted are passed on
    // too.
    if (next_) next_->emit(ev, std::move(fields));
}

void RunReport::observe(const Engine& engine) {
    peakObjects_ = std::max(peakObjects_, engine.liveObjectCount());
    if (ScoreHandler* s = ScoreHandler::instance.get()) {
        // Each scene load reads the stored balance again, so only rises count as winnings.
        if (haveSpecial_ && s->specialPoints > lastSpecial_) {
            // Readings of 10, 14, 10 and 12 add 4 and then 2, so 6 in all; the fall only moves the
            // base for the next rise.
            specialPoints_ += int64_t(s->specialPoints) - lastSpecial_;
        }
        lastSpecial_ = s->specialPoints;
        haveSpecial_ = true;
    }
    TavrikGameManager* gm = TavrikGameManager::instance.get();
    bool over = gm && gm->gameState == TavrikGameManager::GameState::gameover;
    // The game-over state lasts over many calls; only the first of them records the distance.
    if (over && !wasOver_) {
        distances_.push_back(ScoreHandler::instance ? ScoreHandler::instance->score : 0);
    }
    wasOver_ = over;
    // From the press of Play to the game-over screen, pauses left out (the clock stands).
    bool playing = gm && gm->gameState == TavrikGameManager::GameState::game;
    double now = engine.time().time;
    PlayerController* player = PlayerController::instance.get();
    float x = player ? player->gameObject().position().x : 0;
    if (playing && !inRun_) {
        runStart_ = farthestAt_ = now;
        farthest_ = x;
    }
    // inRun_ still holds the previous call's state here, so the first call after play stops is
    // counted too and closes the run's times.
    if (playing || inRun_) {
        longestRun_ = std::max(longestRun_, now - runStart_);
        // Progress means a whole unit beyond the farthest point: from 10, reaching 10.9 changes
        // nothing and 11 restarts the stall timer. Moving back never counts.
        if (x >= farthest_ + 1) {
            farthest_ = x;
            farthestAt_ = now;
        }
        longestStall_ = std::max(longestStall_, now - farthestAt_);
    }
    inRun_ = playing;
}

nlohmann::ordered_json RunReport::toJson(const Engine& engine, double wallSeconds) const {
    // Sorted in a copy, so that the distances are still listed in the order they were played.
    std::vector<int> sorted = distances_;
    std::sort(sorted.begin(), sorted.end());
    double median = 0;
    if (!sorted.empty()) {
        size_t n = sorted.size();
        // An even count takes the mean of the middle two: 3, 5, 8, 10 gives 6.5, while 3, 5, 8
        // gives 5.
        median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    }
    const GameTime& t = engine.time();
    nlohmann::ordered_json j;
    j["seed"] = seed_;
    j["runs"] = distances_.size();
    j["distances"] = distances_;
    j["median_distance"] = median;
    j["best_distance"] = sorted.empty() ? 0 : sorted.back();
    // The run still going at the end counts with the time it has had.
    j["longest_run_seconds"] = std::round(longestRun_ * 1000) / 1000;
    // A ball lost out of reach would show here: no run gets farther for this long.
    j["longest_stall_seconds"] = std::round(longestStall_ * 1000) / 1000;
    j["special_points"] = specialPoints_;
    j["rings"] = {{"smash", smash_}, {"outer", outer_}, {"miss", miss_}};
    j["level_passes"] = levelPasses_;
    j["interstitials_shown"] = interstitialsShown_;
    j["video_coins"] = videoCoins_;
    j["shop_visits"] = shopVisits_;
    j["designs_bought"] = designsBought_;
    j["frames"] = t.frameCount;
    j["physics_steps"] = t.physicsSteps;
    j["game_seconds"] = std::round(t.time * 1000) / 1000;
    j["wall_seconds"] = std::round(wallSeconds * 1000) / 1000;
    // Game seconds per real second, as a whole number: 120 played in 1.5 gives 80. No measured
    // time gives 0 instead of a division by zero.
    j["speedup"] = wallSeconds > 0 ? std::round(t.time / wallSeconds) : 0;
    j["peak_objects"] = peakObjects_;
    return j;
}

}  // namespace tvk
