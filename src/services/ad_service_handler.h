#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/services/ads_client.h"

namespace tvk {

// The back end of the ads front: it talks to the platform's ads client, keeps the one
// banner view of the launch and the next interstitial, and loads a fresh interstitial each
// time one has been shown. Added by AdNetworks to its own object, so it lives as long.
class AdServiceHandler : public Behaviour<AdServiceHandler> {
  public:
    // Stores the identifiers once; the client itself is started only for interstitials.
    void Initialize(const std::string& banner_id, const std::string& interstitial_id,
                    bool useInterstitial);
    // `position` 1..6 (AdNetworks::PositionBannerInteger's number) picks where a banner made
    // now goes; a banner made before stays put.
    void ShowBanner(int position);
    void HideBanner();
    void ShowInterstitial();
    void PrecacheNextInterstitial();

    bool initialized() const { return AlreadyInitialized; }
    AdHandle banner() const { return bannerView; }
    AdHandle interstitial() const { return currentInterstitial; }

  private:
    AdsClient* client() const;

    bool AlreadyInitialized = false;
    std::string Banner_AD_ID;
    std::string Interstitial_AD_ID;
    AdHandle currentInterstitial = 0;
    AdHandle bannerView = 0;
    AdPosition adpos = AdPosition::Top;
};

}  // namespace tvk
