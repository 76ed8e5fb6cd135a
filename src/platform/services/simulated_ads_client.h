#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "platform/services/ads_client.h"
#include "platform/services/service_overlay.h"

namespace tvk {

class Engine;

// What the simulated ad network does.
struct SimulatedAdsConfig {
    double fill = 1;                // chance that a load brings an ad, 0 to 1
    float loadSeconds = 0;          // real seconds a load takes on average; 0: by the next frame
    float bannerRetrySeconds = 30;  // a banner that got no ad asks again after this
    uint64_t seed = 1;              // the draws of fill and load times
};

// The headless and test backend of the ads client: an ad network on the frame loop that
// answers from its own seeded draws, so a seed replays the same ads. Loads finish after
// the configured time (by the next frame at 0); an interstitial is on screen for one frame
// and closes by itself. The window backend draws on top of the same bookkeeping.
//
// Trace: {"ev":"ad","banner":"shown"|"hidden"} when a banner really appears or goes, and
// {"ev":"ad","interstitial":"shown"|"closed"|"not loaded"} for the full-screen ad.
class SimulatedAdsClient : public AdsClient {
  public:
    SimulatedAdsClient(Engine& engine, SimulatedAdsConfig config);
    ~SimulatedAdsClient() override;

    // Loads, fills and showings move on with the frame's real seconds.
    void poll() override;

    void initialize(std::function<void()> done) override;
    AdHandle createBanner(std::string_view unitId, AdPosition position) override;
    void loadBanner(AdHandle banner) override;
    void showBanner(AdHandle banner) override;
    bool hideBanner(AdHandle banner) override;
    AdHandle createInterstitial(std::string_view unitId) override;
    void loadInterstitial(AdHandle interstitial) override;
    void showInterstitial(AdHandle interstitial) override;
    void destroyInterstitial(AdHandle interstitial) override;
    AdArea bannerArea(int width, int height) const override;

    // What a person (or a test) can see.
    bool initialized() const { return initialized_; }
    int bannersMade() const { return int(banners_.size()); }
    bool bannerOnScreen() const;
    AdPosition bannerPosition() const;
    bool interstitialOnScreen() const { return showing_ != 0; }
    bool interstitialLoaded(AdHandle interstitial) const;
    int interstitialsMade() const { return interstitialsMade_; }
    int interstitialsShown() const { return interstitialsShown_; }
    // Real seconds the interstitial on screen has been up.
    float interstitialSeconds() const { return showingFor_; }
    // The player closes the interstitial on screen.
    void closeInterstitial();

    SimulatedAdsConfig& config() { return config_; }

  protected:
    struct Banner {
        AdHandle id = 0;
        std::string unitId;
        AdPosition position = AdPosition::Top;
        bool loading = false;
        bool loaded = false;
        bool hidden = false;
        float wait = 0;  // real seconds until the load answers (or asks again)
        bool onScreen = false;
    };
    enum class LoadState { Idle, Loading, Loaded, Failed };
    struct Interstitial {
        AdHandle id = 0;
        std::string unitId;
        LoadState state = LoadState::Idle;
        float wait = 0;
        bool dropped = false;
    };

    Engine& engine() const { return engine_; }
    // Whether a closed interstitial goes at once (headless) or waits for the player.
    virtual bool closesByItself() const { return true; }
    // The overlays a window backend draws in: it builds their objects in the hooks below;
    // their showing and closing follow the bookkeeping.
    ServiceOverlay& bannerOverlay() { return bannerOverlay_; }
    ServiceOverlay& interstitialOverlay() { return interstitialOverlay_; }
    // Drawing hooks of the window backend: a banner came or went (before its overlay is
    // shown or hidden), an interstitial opens (before its overlay is shown), and a frame
    // passed (also right after the interstitial is shown, with 0 seconds).
    virtual void bannerChanged(const Banner& /*banner*/) {}
    virtual void interstitialOpened() {}
    virtual void frame(float /*realSeconds*/) {}

  private:
    void tick(float dt);
    float drawLoadSeconds();
    bool drawFill();
    Banner* banner(AdHandle id);
    Interstitial* interstitial(AdHandle id);
    void updateBannerScreen(Banner& b);
    void openInterstitial(AdHandle id);
    void releaseTurn();

    SimulatedAdsConfig config_;
    SeededRandom random_;
    Engine& engine_;
    ServiceOverlay bannerOverlay_;
    ServiceOverlay interstitialOverlay_;
    std::vector<Banner> banners_;
    std::vector<Interstitial> interstitials_;
    std::function<void()> initDone_;
    bool initPending_ = false;
    bool initialized_ = false;
    AdHandle nextId_ = 1;
    AdHandle showing_ = 0;
    AdHandle waiting_ = 0;  // shown once its turn on the screen comes
    float showingFor_ = 0;
    bool closeNextFrame_ = false;
    int interstitialsMade_ = 0;
    int interstitialsShown_ = 0;
};

}  // namespace tvk
