/*
 * Passes banner and interstitial calls on to the platform's ads client and holds the handles it
 * gives back, where 0 means none made yet. An interstitial is loaded ahead of need, first by
 * Initialize and then after each ShowInterstitial.
 */
#include "services/ad_service_handler.h"

#include "platform/engine/engine.h"

namespace tvk {

AdsClient* AdServiceHandler::client() const {
    return engine().services().find<AdsClient>();
}

void AdServiceHandler::Initialize(const std::string& banner_id, const std::string& interstitial_id,
                                  bool useInterstitial) {
    if (AlreadyInitialized) return;
    Banner_AD_ID = banner_id;
    Interstitial_AD_ID = interstitial_id;
    // A banner-only call stops here with AlreadyInitialized still false, so that a later
    // interstitial call can get through and start the client.
    if (!useInterstitial) return;
    if (AdsClient* ads = client()) ads->initialize([] {});
    PrecacheNextInterstitial();
    AlreadyInitialized = true;
}

void AdServiceHandler::ShowBanner(int position) {
    // Numbers 1 to 6 become the enum's 0 to 5; any other keeps the last position.
    if (position >= 1 && position <= kAdPositionCount) adpos = AdPosition(position - 1);
    AdsClient* ads = client();
    if (!ads) return;
    if (bannerView != 0) {
        ads->showBanner(bannerView);
        return;
    }
    bannerView = ads->createBanner(Banner_AD_ID, adpos);
    ads->loadBanner(bannerView);
}

// Hiding a banner that was never made is no fault.
void AdServiceHandler::HideBanner() {
    if (AdsClient* ads = client(); ads && bannerView != 0) ads->hideBanner(bannerView);
}

void AdServiceHandler::ShowInterstitial() {
    if (AdsClient* ads = client(); ads && currentInterstitial != 0)
        ads->showInterstitial(currentInterstitial);
    PrecacheNextInterstitial();
}

void AdServiceHandler::PrecacheNextInterstitial() {
    AdsClient* ads = client();
    if (!ads) return;
    if (currentInterstitial != 0) ads->destroyInterstitial(currentInterstitial);
    currentInterstitial = ads->createInterstitial(Interstitial_AD_ID);
    ads->loadInterstitial(currentInterstitial);
}

}  // namespace tvk
