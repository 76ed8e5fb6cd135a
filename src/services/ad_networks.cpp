#include "services/ad_networks.h"

#include "platform/engine/engine.h"
#include "platform/engine/one_per_launch.h"
#include "services/ad_free_hour.h"
#include "services/ad_service_handler.h"

namespace tvk {

Ref<AdNetworks> AdNetworks::instance;
int AdNetworks::interstitialRequests = 0;
int AdNetworks::interstitialCounter = 0;

// The first front of the launch lives on; a reload's copy removes itself at once.
void AdNetworks::onCreate() {
    if (!keepFirstOfLaunch(instance, *this)) return;
    adsEnabled = true;
    adServiceHandler = gameObject().addComponent<AdServiceHandler>();
    if (InitializeNetworksOnStart) InitializeNetworks();
}

// Switched off for the rest of the launch: the banner goes and nothing shows again.
void AdNetworks::onDisable() {
    if (instance.get() != this) return;
    HideBanner();
    adsEnabled = false;
}

AdServiceHandler* AdNetworks::handler() const {
    return adServiceHandler.get();
}

void AdNetworks::traceCall(const char* call) {
    if (engine().tracing()) engine().trace("ad", {{"call", call}});
}

// The banner's identifiers are only stored; the client starts for interstitials alone.
void AdNetworks::InitializeNetworks() {
    AdServiceHandler* h = handler();
    if (!h) return;
    if (bannerNetwork == BannersNetwork::AdService)
        h->Initialize(AdService_Banner_ID, AdService_Interstitial_ID, false);
    if (interstitialNetwork == InterstitialNetwork::AdService)
        h->Initialize(AdService_Banner_ID, AdService_Interstitial_ID, true);
}

void AdNetworks::ShowBanner() {
    traceCall("ShowBanner");
    if (!adsEnabled || bannerNetwork != BannersNetwork::AdService) return;
    AdServiceHandler* h = handler();
    // The hour a like earned: nothing shows, and a banner still up goes.
    if (adFreeHourActive(engine())) {
        bannerShown_ = false;
        if (h) h->HideBanner();
        return;
    }
    int position = PositionBannerInteger();
    bannerShown_ = true;
    if (h) h->ShowBanner(position);
}

void AdNetworks::HideBanner() {
    traceCall("HideBanner");
    if (bannerNetwork != BannersNetwork::AdService) return;
    bannerShown_ = false;
    if (AdServiceHandler* h = handler()) h->HideBanner();
}

// The first request of a launch shows; after it, one in every LoadInterstitialEveryXCalls.
// During the ad-free hour the requests still count but show nothing.
void AdNetworks::ShowInterstitial() {
    bool shown = false;
    if (adsEnabled) {
        ++interstitialRequests;
        if (interstitialCounter >= 2) {
            --interstitialCounter;
        } else {
            interstitialCounter = LoadInterstitialEveryXCalls;
            shown = interstitialNetwork == InterstitialNetwork::AdService &&
                    !adFreeHourActive(engine());
        }
    }
    if (engine().tracing()) engine().trace("ad", {{"call", "ShowInterstitial"}, {"shown", shown}});
    if (shown) showInterstitialNow();
}

// A button press asks for an ad outright: not counted, and not gated by the switch-off or
// the ad-free hour, since the player asked for it.
void AdNetworks::ShowInterstitialOnButtonClick() {
    traceCall("ShowInterstitialOnButtonClick");
    if (interstitialNetwork == InterstitialNetwork::AdService) showInterstitialNow();
}

// The number is the position's own plus one.
int AdNetworks::PositionBannerInteger() {
    int position = int(bannersPosition);
    if (position >= 0 && position < kAdPositionCount) caseSwitchInteger = position + 1;
    return caseSwitchInteger;
}

void AdNetworks::showInterstitialNow() {
    ++interstitialsShown_;
    if (AdServiceHandler* h = handler()) h->ShowInterstitial();
}

}  // namespace tvk
