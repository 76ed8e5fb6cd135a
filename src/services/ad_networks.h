#pragma once

#include "platform/engine/component.h"

namespace tvk {

// The front of the ad services: which network serves what, where the banner goes, and how
// many interstitial requests make one shown interstitial. Until the ad clients exist each
// call only leaves a trace.
class AdNetworks : public Behaviour<AdNetworks> {
  public:
    enum class BannersNetwork : int { AdService = 0, nothing = 1 };
    enum class InterstitialNetwork : int { AdService = 0, nothing = 1 };
    enum class BannersPosition : int {
        Bottom = 0,
        Top = 1,
        BottomLeft = 2,
        BottomRight = 3,
        TopLeft = 4,
        TopRight = 5
    };

    static Ref<AdNetworks> instance;
    // Both live for the whole launch; scene reloads leave them alone.
    // Counted interstitial requests (those made while ads are on).
    static int interstitialRequests;
    // Count-down to the next shown interstitial: one is due when it is below 2.
    static int interstitialCounter;

    int LoadInterstitialEveryXCalls = 1;
    BannersNetwork bannerNetwork = BannersNetwork::AdService;
    InterstitialNetwork interstitialNetwork = InterstitialNetwork::AdService;
    BannersPosition bannersPosition = BannersPosition::Bottom;

    void onCreate() override;
    void onDisable() override;

    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    void ShowInterstitialOnButtonClick();
    // 1..6 for the six positions; a value outside them gives the last number worked out.
    int PositionBannerInteger();

    bool adsOn() const { return adsEnabled; }
    bool bannerShown() const { return bannerShown_; }
    int interstitialsShown() const { return interstitialsShown_; }

  private:
    void traceCall(const char* call);
    void showInterstitialNow();

    bool adsEnabled = true;
    int caseSwitchInteger = 0;
    bool bannerShown_ = false;
    int interstitialsShown_ = 0;
};

}  // namespace tvk
