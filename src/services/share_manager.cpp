/*
 * Shares a screen capture with a text built from the run's score. The frame callback watches for
 * the ball's death and asks the share service once to hold that frame; a later share() composes
 * the message and starts a routine that waits for the service's answer. Two flags limit the hold
 * to one per instance and the shares to one at a time.
 */
#include "services/share_manager.h"

#include <memory>

#include "game/game_events_collection.h"
#include "game/score_handler.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/services/share_service.h"

namespace tvk {

Ref<ShareManager> ShareManager::instance;

std::string groupDigits(long long value, std::string_view separator) {
    const bool negative = value < 0;
    const auto magnitude = static_cast<unsigned long long>(value);
    // Negating in unsigned arithmetic keeps the lowest long long valid, whose positive value would
    // overflow a signed one.
    std::string digits = std::to_string(negative ? 0ULL - magnitude : magnitude);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A separator goes in wherever a multiple of three digits remains: for 1243, n is 4, so
        // only i = 1 gets one.
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string withNumber(std::string_view text, std::string_view number) {
    std::string out(text);
    // Only the first {n} is replaced; a text without one comes back unchanged.
    if (size_t at = out.find("{n}"); at != std::string::npos) out.replace(at, 3, number);
    return out;
}

void ShareManager::onCreate() {
    instance = this;
    // A frame kept in an earlier load belongs to a world that is gone.
    if (ShareService* service = engine().services().find<ShareService>())
        service->holdNextFrame(false);
}

// The ball dies in a physics step; this frame, drawn next, is the moment of death.
void ShareManager::onFrame() {
    if (deathHeld_) return;
    GameEventsCollection* events = GameEventsCollection::instance.get();
    if (!events || !events->isDead()) return;
    // Set before the service lookup, so without a service the hold is not tried again.
    deathHeld_ = true;
    if (ShareService* service = engine().services().find<ShareService>())
        service->holdNextFrame(true);
}

void ShareManager::share() {
    if (sharing_) return;
    startRoutine(ShareRoutine(message()));
}

std::string ShareManager::message() const {
    const GameEventsCollection* events = GameEventsCollection::instance.get();
    const ScoreHandler* score = ScoreHandler::instance.get();
    Localization* loc = engine().services().localization;
    if (!events || !events->isDead() || !score || !loc) return shareMessage;
    const std::string separator(loc->text("share.thousands"));
    std::string text = withNumber(loc->text("share.score"), groupDigits(score->score, separator));
    if (score->highScore > score->score)
        text += " " + withNumber(loc->text("share.best"), groupDigits(score->highScore, separator));
    return text;
}

// Stopped with its scene, it leaves the late result to a record nobody reads.
Routine ShareManager::ShareRoutine(std::string text) {
    ShareService* service = engine().services().find<ShareService>();
    if (!service) co_return;
    struct Outcome {
        bool done = false;
        ShareResult result;
    };
    // The callback shares ownership of this record, so it can still write there after the routine
    // is gone.
    auto outcome = std::make_shared<Outcome>();
    sharing_ = true;
    service->share(text, [outcome](const ShareResult& r) {
        outcome->result = r;
        outcome->done = true;
    });
    while (!outcome->done)
        co_await waitFrame();
    sharing_ = false;
    Engine& e = engine();
    if (e.tracing()) e.trace("share", {{"file", outcome->result.file}});
    if (!outcome->result.ok) e.log().error("share: " + outcome->result.error);
}

}  // namespace tvk
