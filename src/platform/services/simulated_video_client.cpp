/*
 * Simulates a rewarded-video source on the frame loop: placements load after a drawn wait, one
 * video at a time plays through the overlay, and its outcome is handed back later. Looking a
 * placement up by name for the first time creates it and starts its load. show() asks for the
 * overlay's turn, open() starts the video, close() ends it and stores the answer, and tick()
 * delivers that answer before it advances loads and showings.
 */
#include "platform/services/simulated_video_client.h"

#include "platform/engine/engine.h"

namespace tvk {

const char* videoOutcomeName(VideoOutcome outcome) {
    switch (outcome) {
        case VideoOutcome::Failed:
            return "failed";
        case VideoOutcome::Skipped:
            return "skipped";
        case VideoOutcome::Finished:
            return "finished";
    }
    return "failed";
}

SimulatedVideoClient::SimulatedVideoClient(Engine& engine, SimulatedVideoConfig config)
    : config_(config), random_(config.seed ^ 0x71de0ULL), engine_(engine), overlay_(engine) {}

SimulatedVideoClient::~SimulatedVideoClient() = default;

bool SimulatedVideoClient::isReady(std::string_view name) {
    Placement& p = placement(name);
    return p.loaded && !playing_;
}

void SimulatedVideoClient::preload(std::string_view name) {
    placement(name);
}

void SimulatedVideoClient::show(std::string_view name, std::function<void(VideoOutcome)> done) {
    Placement& p = placement(name);
    if (!p.loaded || playing_ || overlay_.hasTurn()) return;
    // Behind a card or a full-screen ad it waits for its turn, still loaded.
    std::string placementName(name);
    // The turn may come after placements_ has grown and moved its elements, so the callback keeps
    // a copy of the name and looks the placement up again instead of holding p.
    overlay_.requestTurn([this, placementName, done = std::move(done)]() mutable {
        Placement& q = placement(placementName);
        open(q, std::move(done));
    });
}

void SimulatedVideoClient::open(Placement& p, std::function<void(VideoOutcome)> done) {
    p.loaded = false;
    playing_ = true;
    played_ = 0;
    ++shows_;
    showingDone_ = std::move(done);
    endNextFrame_ = endsByItself();
    if (endNextFrame_) outcome_ = config_.outcome ? *config_.outcome : drawOutcome();
    videoOpened();
    overlay_.show();
    frame(0);
    // The next video of the placement loads while this one plays.
    startLoad(p);
}

void SimulatedVideoClient::close(VideoOutcome outcome) {
    // A repeated close does nothing, so a showing cannot store a second answer.
    if (!playing_) return;
    playing_ = false;
    endNextFrame_ = false;
    overlay_.hide();
    overlay_.giveBackTurn();
    // The answer comes in the next frame, after the video has gone from the screen.
    if (showingDone_) {
        deliver_ = [done = std::move(showingDone_), outcome] { done(outcome); };
        showingDone_ = nullptr;
    }
}

SimulatedVideoClient::Placement& SimulatedVideoClient::placement(std::string_view name) {
    for (Placement& p : placements_) {
        if (p.name == name) return p;
    }
    placements_.push_back(Placement{std::string(name)});
    startLoad(placements_.back());
    return placements_.back();
}

void SimulatedVideoClient::startLoad(Placement& p) {
    p.loading = true;
    // With loadSeconds 4 the wait falls between about 2 and 6 seconds.
    p.wait = config_.loadSeconds > 0 ? config_.loadSeconds * random_.range(0.5f, 1.5f) : 0;
}

void SimulatedVideoClient::poll() {
    tick(engine_.time().unscaledDelta);
}

void SimulatedVideoClient::tick(float dt) {
    if (deliver_) {
        // Emptied before the call, so an answer stored while the callback runs is not wiped
        // afterwards.
        auto deliver = std::move(deliver_);
        deliver_ = nullptr;
        deliver();
    }
    for (Placement& p : placements_) {
        if (!p.loading) continue;
        p.wait -= dt;
        if (p.wait > 0) continue;
        // A fill of 0.25 accepts draws below 4194304 out of 16777216; at 0 or below, or at 1 and
        // above, no random number is used.
        bool filled =
            config_.fill >= 1 ||
            (config_.fill > 0 && double(random_.below(1u << 24)) < config_.fill * double(1u << 24));
        if (filled) {
            p.loading = false;
            p.loaded = true;
        } else {
            // loading stays true, so the same countdown runs again.
            p.wait = config_.retrySeconds;
        }
    }
    if (playing_) {
        played_ += dt;
        if (endNextFrame_) close(outcome_);
    }
    frame(dt);
}

// Most people watch to the end; some close early; now and then a video will not play.
VideoOutcome SimulatedVideoClient::drawOutcome() {
    int roll = random_.range(0, 20);
    if (roll < 3) return VideoOutcome::Failed;
    if (roll < 7) return VideoOutcome::Skipped;
    return VideoOutcome::Finished;
}

}  // namespace tvk
