#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/services/simulated_ads_client.h"

namespace tvk {

class GameObject;
class TextLabel;
class Button;
struct Sprite;

// What the house ads show: the pictures, and the keys of their texts in the game's text
// tables.
struct HouseAdsLook {
    std::shared_ptr<const Sprite> plain;               // white plate, tinted per use
    std::shared_ptr<const Sprite> strip;               // the banner's background
    std::vector<std::shared_ptr<const Sprite>> rings;  // the designs it promotes
    std::string bannerKey;                             // the banner's line
    std::string titleKey;                              // the card's title
    std::string textKey;                               // the card's line under the designs
    std::string closeKey;                              // the close button's caption
    std::string closeInKey;  // the wait before it; "{n}" stands for the seconds left
    std::string badgeKey;    // the mark that says it is an ad
};

// Names of the overlays, for a bot or a test that looks for them.
inline constexpr const char* kHouseBannerName = "HouseAdBanner";
inline constexpr const char* kHouseInterstitialName = "HouseAdInterstitial";

// The window backend of the ads client: house ads for the game's own ring designs, drawn
// with the UI layer. The banner is a strip across the window at its position, as high as
// the window's shape suits; the interstitial is a full-screen card whose close button
// appears after `closeAfterSeconds`. Loads take a moment on the frame loop, with the fill
// of the configuration.
class HouseAdsClient final : public SimulatedAdsClient {
  public:
    HouseAdsClient(Engine& engine, SimulatedAdsConfig config, HouseAdsLook look);

    // Real seconds before the interstitial can be closed.
    float closeAfterSeconds = 2;

  protected:
    bool closesByItself() const override { return false; }
    void bannerChanged(const Banner& banner) override;
    void interstitialOpened() override;
    void frame(float realSeconds) override;

  private:
    void buildBanner(AdPosition position);
    void buildInterstitial();

    HouseAdsLook look_;
    AdPosition bannerPosition_ = AdPosition::Bottom;
    Ref<TextLabel> countdown_;
    Ref<Button> close_;
    std::vector<Ref<GameObject>> cardRings_;
    int shownCountdown_ = -1;
    float pulse_ = 0;
};

}  // namespace tvk
