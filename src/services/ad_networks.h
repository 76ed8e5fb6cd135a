#pragma once

#include <string>

#include "platform/engine/component.h"

namespace tvk {

// The front of the ad services. Until the ad clients exist each call only leaves a trace.
class AdNetworks : public Behaviour<AdNetworks> {
  public:
    enum class BannersPosition { Top, Bottom };

    static Ref<AdNetworks> instance;
    // Interstitial requests counted over the whole launch.
    static int interstitialRequests;

    int LoadInterstitialEveryXCalls = 3;
    BannersPosition bannerPosition = BannersPosition::Bottom;

    void onCreate() override;

    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    void ShowInterstitialOnButtonClick();

    bool bannerShown() const { return bannerShown_; }
    int interstitialsShown() const { return interstitialsShown_; }

  private:
    void traceCall(const char* call);
    bool bannerShown_ = false;
    int interstitialsShown_ = 0;
};

}  // namespace tvk
