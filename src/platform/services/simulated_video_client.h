#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "platform/services/service_overlay.h"
#include "platform/services/video_client.h"

namespace tvk {

class Engine;

// What the simulated video network does.
struct SimulatedVideoConfig {
    double fill = 1;          // chance that a load brings a video, 0 to 1
    float loadSeconds = 0;    // real seconds a load takes on average; 0: by the next frame
    float retrySeconds = 10;  // a load that brought nothing asks again after this
    // Every showing ends so; none: drawn from the seed (mostly finished).
    std::optional<VideoOutcome> outcome;
    uint64_t seed = 1;
};

// The headless and test backend of the rewarded-video client: loads and outcomes come from
// its own seeded draws on the frame loop. A showing lasts one frame and the outcome arrives
// in the frame after it has closed, once. The window backend draws on top of it.
class SimulatedVideoClient : public VideoClient {
  public:
    SimulatedVideoClient(Engine& engine, SimulatedVideoConfig config);
    ~SimulatedVideoClient() override;

    // Loads, fills and showings move on with the frame's real seconds.
    void poll() override;

    bool isReady(std::string_view placement) override;
    void show(std::string_view placement, std::function<void(VideoOutcome)> done) override;

    // Starts loading a placement before anyone asks.
    void preload(std::string_view placement);
    bool playing() const { return playing_; }
    int shows() const { return shows_; }
    // Real seconds the video on screen has played.
    float playedSeconds() const { return played_; }
    // Ends the video on screen with this outcome; it is delivered in the next frame.
    void close(VideoOutcome outcome);

    SimulatedVideoConfig& config() { return config_; }

  protected:
    Engine& engine() const { return engine_; }
    // Whether a showing ends by itself (headless) or when the player closes it.
    virtual bool endsByItself() const { return true; }
    // The overlay a window backend draws the video in: it builds its object in videoOpened;
    // its showing and closing follow the showing of the video.
    ServiceOverlay& videoOverlay() { return overlay_; }
    // Drawing hooks of the window backend: a showing opens (before its overlay is shown),
    // and a frame passed (also right after the overlay is shown, with 0 seconds).
    virtual void videoOpened() {}
    virtual void frame(float /*realSeconds*/) {}

  private:
    struct Placement {
        std::string name;
        bool loading = false;
        bool loaded = false;
        float wait = 0;
    };
    Placement& placement(std::string_view name);
    void open(Placement& p, std::function<void(VideoOutcome)> done);
    void startLoad(Placement& p);
    void tick(float dt);
    VideoOutcome drawOutcome();

    SimulatedVideoConfig config_;
    SeededRandom random_;
    Engine& engine_;
    ServiceOverlay overlay_;
    std::vector<Placement> placements_;
    bool playing_ = false;
    float played_ = 0;
    bool endNextFrame_ = false;
    int shows_ = 0;
    std::function<void(VideoOutcome)> showingDone_;
    std::function<void()> deliver_;
    VideoOutcome outcome_ = VideoOutcome::Finished;
};

}  // namespace tvk
