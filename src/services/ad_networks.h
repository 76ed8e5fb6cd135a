#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/services/ads_client.h"

namespace tvk {

class AdServiceHandler;

// The front of the ad services: which network serves what, where the banner goes, whether
// ads are on, and how many interstitial requests make one shown interstitial. It survives
// scene reloads; a later load's copy removes itself at once.
//
// Scene: an object "AdNetworks" with this component; the identifiers, networks, position
// and count below. An empty identifier is set with its network to `nothing`.
class AdNetworks : public Behaviour<AdNetworks> {
  public:
    enum class BannersNetwork : int { AdService = 0, nothing = 1 };
    enum class InterstitialNetwork : int { AdService = 0, nothing = 1 };
    // The ads client's own positions, from the setting to the banner view.
    using BannersPosition = AdPosition;

    static Ref<AdNetworks> instance;
    // Both live for the whole launch; scene reloads leave them alone.
    // Counted interstitial requests (those made while ads are on).
    static int interstitialRequests;
    // Count-down to the next shown interstitial: one is due when it is below 2.
    static int interstitialCounter;

    // Start the ads client when created.
    bool InitializeNetworksOnStart = true;
    // One interstitial per this many counted requests (below 2: every request).
    int LoadInterstitialEveryXCalls = 1;
    // Who serves banners and interstitials.
    BannersNetwork bannerNetwork = BannersNetwork::AdService;
    InterstitialNetwork interstitialNetwork = InterstitialNetwork::AdService;
    // Where the banner goes when it is first made.
    BannersPosition bannersPosition = BannersPosition::Bottom;
    // Ad unit identifiers at the ads client.
    std::string AdService_Banner_ID = "banner-unit-id";
    std::string AdService_Interstitial_ID = "interstitial-unit-id";

    void onCreate() override;
    void onDisable() override;

    void InitializeNetworks();
    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    void ShowInterstitialOnButtonClick();
    // 1..6 for the six positions; a value outside them gives the last number worked out.
    int PositionBannerInteger();

    bool adsOn() const { return adsEnabled; }
    // The banner has been asked to be up (it appears once the client has loaded it).
    bool bannerShown() const { return bannerShown_; }
    // Interstitials asked of the back end, counted and button ones alike.
    int interstitialsShown() const { return interstitialsShown_; }
    AdServiceHandler* handler() const;

  private:
    void traceCall(const char* call);
    void showInterstitialNow();

    Ref<AdServiceHandler> adServiceHandler;
    bool adsEnabled = true;
    int caseSwitchInteger = 0;
    bool bannerShown_ = false;
    int interstitialsShown_ = 0;
};

}  // namespace tvk
