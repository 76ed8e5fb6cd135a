#include "services/ad_networks.h"

#include "platform/engine/engine.h"

namespace tvk {

Ref<AdNetworks> AdNetworks::instance;
int AdNetworks::interstitialRequests = 0;
int AdNetworks::interstitialCounter = 0;

// The first front of the launch lives on; a reload's copy removes itself at once.
void AdNetworks::onCreate() {
    if (instance && instance.get() != this) {
        engine().destroy(&gameObject());
        return;
    }
    engine().keepAcrossLoads(&gameObject());
    instance = this;
    adsEnabled = true;
}

// Switched off for the rest of the launch: the banner goes and nothing shows again.
void AdNetworks::onDisable() {
    if (instance.get() != this) return;
    HideBanner();
    adsEnabled = false;
}

void AdNetworks::traceCall(const char* call) {
    if (engine().tracing()) engine().trace("ad", {{"call", call}});
}

void AdNetworks::ShowBanner() {
    traceCall("ShowBanner");
    if (!adsEnabled || bannerNetwork != BannersNetwork::AdService) return;
    PositionBannerInteger();
    bannerShown_ = true;
}

void AdNetworks::HideBanner() {
    traceCall("HideBanner");
    if (bannerNetwork != BannersNetwork::AdService) return;
    bannerShown_ = false;
}

// The first request of a launch shows; after it, one in every LoadInterstitialEveryXCalls.
void AdNetworks::ShowInterstitial() {
    bool shown = false;
    if (adsEnabled) {
        ++interstitialRequests;
        if (interstitialCounter >= 2) {
            --interstitialCounter;
        } else {
            interstitialCounter = LoadInterstitialEveryXCalls;
            shown = interstitialNetwork == InterstitialNetwork::AdService;
        }
    }
    if (engine().tracing()) engine().trace("ad", {{"call", "ShowInterstitial"}, {"shown", shown}});
    if (shown) showInterstitialNow();
}

// A button press asks for an ad outright: not counted, and not gated by the switch-off.
void AdNetworks::ShowInterstitialOnButtonClick() {
    traceCall("ShowInterstitialOnButtonClick");
    if (interstitialNetwork == InterstitialNetwork::AdService) showInterstitialNow();
}

int AdNetworks::PositionBannerInteger() {
    switch (bannersPosition) {
        case BannersPosition::Bottom:
            caseSwitchInteger = 1;
            break;
        case BannersPosition::Top:
            caseSwitchInteger = 2;
            break;
        case BannersPosition::BottomLeft:
            caseSwitchInteger = 3;
            break;
        case BannersPosition::BottomRight:
            caseSwitchInteger = 4;
            break;
        case BannersPosition::TopLeft:
            caseSwitchInteger = 5;
            break;
        case BannersPosition::TopRight:
            caseSwitchInteger = 6;
            break;
    }
    return caseSwitchInteger;
}

void AdNetworks::showInterstitialNow() {
    ++interstitialsShown_;
}

}  // namespace tvk
