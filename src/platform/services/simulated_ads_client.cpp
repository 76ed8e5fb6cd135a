/*
 * Plays an ad network on the frame loop: calls only change the bookkeeping, and tick() counts down
 * the loads and decides their outcome. A banner appears once it is loaded and not hidden. An
 * interstitial goes from loading to loaded, waits in waiting_ for its turn, then moves to showing_
 * until closeInterstitial() gives the turn back. At most one interstitial is waiting or showing at
 * a time. Both kinds are looked up by handle on each call, since their vectors can move their
 * elements.
 */
#include "platform/services/simulated_ads_client.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace tvk {

SimulatedAdsClient::SimulatedAdsClient(Engine& engine, SimulatedAdsConfig config)
    : config_(config),
      random_(config.seed ^ 0xad5eedULL),
      engine_(engine),
      bannerOverlay_(engine),
      interstitialOverlay_(engine) {}

SimulatedAdsClient::~SimulatedAdsClient() = default;

// `done` is kept for the next tick; another call before then replaces it.
void SimulatedAdsClient::initialize(std::function<void()> done) {
    initDone_ = std::move(done);
    initPending_ = true;
}

AdHandle SimulatedAdsClient::createBanner(std::string_view unitId, AdPosition position) {
    Banner b;
    // Banners and interstitials share one counter that starts at 1, which leaves 0 free to mean
    // "none" in showing_ and waiting_.
    b.id = nextId_++;
    b.unitId = std::string(unitId);
    b.position = position;
    banners_.push_back(std::move(b));
    return banners_.back().id;
}

void SimulatedAdsClient::loadBanner(AdHandle id) {
    Banner* b = banner(id);
    // A banner that is already loaded may load again and stays on screen meanwhile, because
    // `loaded` is not cleared.
    if (!b || b->loading) return;
    b->loading = true;
    b->wait = drawLoadSeconds();
}

void SimulatedAdsClient::showBanner(AdHandle id) {
    if (Banner* b = banner(id)) {
        b->hidden = false;
        updateBannerScreen(*b);
    }
}

bool SimulatedAdsClient::hideBanner(AdHandle id) {
    Banner* b = banner(id);
    if (!b) return false;
    // Remembered even before the load ends: a banner hidden while loading stays off the screen
    // until showBanner().
    b->hidden = true;
    updateBannerScreen(*b);
    return true;
}

AdHandle SimulatedAdsClient::createInterstitial(std::string_view unitId) {
    Interstitial i;
    i.id = nextId_++;
    i.unitId = std::string(unitId);
    interstitials_.push_back(std::move(i));
    ++interstitialsMade_;
    return interstitials_.back().id;
}

void SimulatedAdsClient::loadInterstitial(AdHandle id) {
    Interstitial* i = interstitial(id);
    if (!i || i->state == LoadState::Loading || i->state == LoadState::Loaded) return;
    i->state = LoadState::Loading;
    i->wait = drawLoadSeconds();
}

void SimulatedAdsClient::showInterstitial(AdHandle id) {
    Interstitial* i = interstitial(id);
    bool ready = i && i->state == LoadState::Loaded && showing_ == 0 && waiting_ == 0;
    if (!ready) {
        if (engine().tracing()) engine().trace("ad", {{"interstitial", "not loaded"}});
        return;
    }
    // Behind a card or another full-screen ad it waits; dropped meanwhile, it still shows.
    waiting_ = id;
    interstitialOverlay_.requestTurn([this, id] {
        waiting_ = 0;
        openInterstitial(id);
    });
}

void SimulatedAdsClient::openInterstitial(AdHandle id) {
    Interstitial* i = interstitial(id);
    if (!i) {
        releaseTurn();
        return;
    }
    // An interstitial is shown once; a new one has to be made for the next.
    i->state = LoadState::Idle;
    showing_ = id;
    showingFor_ = 0;
    closeNextFrame_ = closesByItself();
    ++interstitialsShown_;
    if (engine().tracing()) engine().trace("ad", {{"interstitial", "shown"}});
    // The hook runs before the overlay is shown so that a backend can build its object first;
    // frame(0) then lets it draw without waiting for the next tick.
    interstitialOpened();
    interstitialOverlay_.show();
    frame(0);
}

void SimulatedAdsClient::destroyInterstitial(AdHandle id) {
    Interstitial* i = interstitial(id);
    if (!i) return;
    // One that is waiting or on screen is only marked; closeInterstitial() erases it once it has
    // been shown.
    if (id == showing_ || id == waiting_) {
        i->dropped = true;
        return;
    }
    interstitials_.erase(interstitials_.begin() + (i - interstitials_.data()));
}

bool SimulatedAdsClient::bannerOnScreen() const {
    return std::any_of(banners_.begin(), banners_.end(),
                       [](const Banner& b) { return b.onScreen; });
}

AdArea SimulatedAdsClient::bannerArea(int width, int height) const {
    for (const Banner& b : banners_) {
        if (b.onScreen) return bannerAreaAt(b.position, width, height);
    }
    return {};
}

AdPosition SimulatedAdsClient::bannerPosition() const {
    // The first banner made counts here, whether or not it is on screen.
    return banners_.empty() ? AdPosition::Bottom : banners_.front().position;
}

bool SimulatedAdsClient::interstitialLoaded(AdHandle id) const {
    for (const Interstitial& i : interstitials_) {
        if (i.id == id) return i.state == LoadState::Loaded;
    }
    return false;
}

void SimulatedAdsClient::closeInterstitial() {
    if (showing_ == 0) return;
    AdHandle id = showing_;
    // Cleared before the dropped ad is destroyed, or destroyInterstitial() would take it as still
    // showing and only mark it again. The turn goes back last, when this ad is off the screen and
    // its bookkeeping is done.
    showing_ = 0;
    closeNextFrame_ = false;
    if (engine().tracing()) engine().trace("ad", {{"interstitial", "closed"}});
    interstitialOverlay_.hide();
    if (Interstitial* i = interstitial(id); i && i->dropped) destroyInterstitial(id);
    releaseTurn();
}

void SimulatedAdsClient::releaseTurn() {
    waiting_ = 0;
    interstitialOverlay_.giveBackTurn();
}

void SimulatedAdsClient::poll() {
    tick(engine_.time().unscaledDelta);
}

void SimulatedAdsClient::tick(float dt) {
    if (initPending_) {
        // The completion comes a frame after the call, as a real client's would.
        initPending_ = false;
        initialized_ = true;
        // Runs ahead of the loads, so one started by the callback with a load time of 0 is settled
        // in this same tick.
        if (auto done = std::move(initDone_)) done();
    }
    for (Banner& b : banners_) {
        if (!b.loading) continue;
        b.wait -= dt;
        if (b.wait > 0) continue;
        if (drawFill()) {
            b.loading = false;
            b.loaded = true;
            updateBannerScreen(b);
        } else {
            // No ad this time: the view asks again later, as a banner refreshes.
            b.wait = config_.bannerRetrySeconds;
        }
    }
    for (Interstitial& i : interstitials_) {
        if (i.state != LoadState::Loading) continue;
        i.wait -= dt;
        if (i.wait > 0) continue;
        // A failed interstitial stays failed until loadInterstitial() is called again, unlike a
        // banner, which retries by itself.
        i.state = drawFill() ? LoadState::Loaded : LoadState::Failed;
    }
    if (showing_ != 0) {
        // Counted before a possible close and reset only by the next opening, so the time shown
        // can still be read after the ad has gone.
        showingFor_ += dt;
        if (closeNextFrame_) closeInterstitial();
    }
    frame(dt);
}

float SimulatedAdsClient::drawLoadSeconds() {
    if (config_.loadSeconds <= 0) return 0;
    // Half to one and a half times the average: 2 seconds gives between 1 and 3.
    return config_.loadSeconds * random_.range(0.5f, 1.5f);
}

bool SimulatedAdsClient::drawFill() {
    if (config_.fill >= 1) return true;
    if (config_.fill <= 0) return false;
    // A fill of 0.25 succeeds for draws below 4194304 of 16777216. The certain cases above take no
    // draw, so moving the fill to or from them shifts the numbers later draws get.
    return double(random_.below(1u << 24)) < config_.fill * double(1u << 24);
}

SimulatedAdsClient::Banner* SimulatedAdsClient::banner(AdHandle id) {
    for (Banner& b : banners_) {
        if (b.id == id) return &b;
    }
    return nullptr;
}

SimulatedAdsClient::Interstitial* SimulatedAdsClient::interstitial(AdHandle id) {
    for (Interstitial& i : interstitials_) {
        if (i.id == id) return &i;
    }
    return nullptr;
}

void SimulatedAdsClient::updateBannerScreen(Banner& b) {
    bool on = b.loaded && !b.hidden;
    // Only a real change is traced and passed to the hook.
    if (on == b.onScreen) return;
    b.onScreen = on;
    if (engine().tracing()) engine().trace("ad", {{"banner", on ? "shown" : "hidden"}});
    bannerChanged(b);
    // All banners share one overlay, so it is hidden only when none is left on screen; b.onScreen
    // must be updated before this check.
    if (bannerOnScreen())
        bannerOverlay_.show();
    else
        bannerOverlay_.hide();
}

}  // namespace tvk
