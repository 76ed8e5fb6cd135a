#include "house/house_ads_client.h"

#include <cmath>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/ui/overlay_parts.h"
#include "platform/ui/widgets.h"

namespace tvk {
namespace {

// The banner's height in reference pixels of a 1080 x 1920 canvas: the height of
// adaptiveBannerHeight, about 64 pixels in a 1280 x 720 window and 113 in a 720 x 1280 one.
constexpr float kBannerHeight = 170;
constexpr Rgba kLight{1, 0.98f, 0.94f, 1};
constexpr Rgba kGold{1, 0.82f, 0.32f, 1};

}  // namespace

HouseAdsClient::HouseAdsClient(Engine& engine, SimulatedAdsConfig config, HouseAdsLook look)
    : SimulatedAdsClient(engine, config), look_(std::move(look)) {}

void HouseAdsClient::buildBanner(AdPosition position) {
    Engine& e = engine();
    bannerPosition_ = position;
    GameObject* root = bannerOverlay().build(kHouseBannerName, overlay_parts::kBannerOrder, false);
    bool top = position == AdPosition::Top || position == AdPosition::TopLeft ||
               position == AdPosition::TopRight;
    float x0 = 0, x1 = 1;
    if (position == AdPosition::TopLeft || position == AdPosition::BottomLeft) x1 = 0.6f;
    if (position == AdPosition::TopRight || position == AdPosition::BottomRight) x0 = 0.4f;
    float y = top ? 1.f : 0.f;
    GameObject* strip =
        overlay_parts::element(e, root, "Strip", {x0, y}, {x1, y}, {0, kBannerHeight});
    strip->getComponent<RectTransform>()->pivot = {0.5f, y};
    // The strip's bright edge faces the game: at the top of the window the picture is
    // turned upside down.
    std::shared_ptr<const Sprite> background = look_.strip;
    if (top && background) {
        auto flipped = std::make_shared<Sprite>(*background);
        std::swap(flipped->uvMin.y, flipped->uvMax.y);
        background = std::move(flipped);
    }
    strip->addComponent<Image>()->sprite = background;
    // Three designs at the left, side by side, then the line; all on one sheet, so one batch.
    float icon = kBannerHeight * 0.82f;
    float pitch = icon * 1.05f;
    for (size_t i = 0; i < look_.rings.size() && i < 3; ++i) {
        Image* ring = overlay_parts::image(e, strip, "Ring", {0, 0.5f}, {0, 0.5f}, {icon, icon},
                                           look_.rings[i], {1, 1, 1, 1});
        ring->gameObject().getComponent<RectTransform>()->anchoredPosition = {
            kBannerHeight * 0.6f + float(i) * pitch, 0};
    }
    float left = kBannerHeight * 0.6f + 3 * pitch;
    TextLabel* text = overlay_parts::label(e, strip, "Text", {0, 0}, {1, 1},
                                           {-left - kBannerHeight * 0.3f, -kBannerHeight * 0.2f},
                                           look_.bannerKey, kBannerHeight * 0.36f, kLight);
    text->gameObject().getComponent<RectTransform>()->anchoredPosition = {left * 0.5f, 0};
}

void HouseAdsClient::bannerChanged(const Banner& banner) {
    if (banner.onScreen && !bannerOverlay().object()) buildBanner(banner.position);
}

void HouseAdsClient::buildInterstitial() {
    Engine& e = engine();
    GameObject* root = interstitialOverlay().build(kHouseInterstitialName,
                                                   overlay_parts::kInterstitialOrder, true);
    overlay_parts::image(e, root, "Backdrop", {0, 0}, {1, 1}, {0, 0}, look_.plain,
                         {0.03f, 0.02f, 0.08f, 0.9f});
    // Upright in a portrait window; in a landscape one the card lies on its side, the
    // designs on its left and the words on its right.
    GameObject* card = &overlay_parts::image(e, root, "Card", {0.5f, 0.5f}, {0.5f, 0.5f},
                                             {980, 1480}, look_.plain, {0.17f, 0.11f, 0.32f, 1})
                            ->gameObject();
    overlay_parts::placeInLandscape(card, {0.5f, 0.5f}, {1600, 940});
    TextLabel* badge = overlay_parts::label(e, card, "Badge", {0, 1}, {0, 1}, {240, 70},
                                            look_.badgeKey, 40, kGold);
    badge->alignment = TextAlignment::Left;
    badge->gameObject().getComponent<RectTransform>()->anchoredPosition = {160, -55};
    TextLabel* title = overlay_parts::label(e, card, "Title", {0.5f, 0.84f}, {0.5f, 0.84f},
                                            {900, 160}, look_.titleKey, 96, kLight);
    overlay_parts::placeInLandscape(&title->gameObject(), {0.5f, 0.5f}, {700, 240}, {400, 180});
    cardRings_.clear();
    for (size_t i = 0; i < look_.rings.size() && i < 6; ++i) {
        const size_t row = i / 3, column = i % 3;  // two rows of three
        float x = 0.22f + 0.28f * float(column);
        float y = 0.62f - 0.2f * float(row);
        GameObject* ring = &overlay_parts::image(e, card, "Ring", {x, y}, {x, y}, {250, 250},
                                                 look_.rings[i], {1, 1, 1, 1})
                                ->gameObject();
        overlay_parts::placeInLandscape(ring, {0.5f, 0.5f}, {230, 230},
                                        {-630 + 260 * float(column), 120 - 270 * float(row)});
        cardRings_.push_back(ring);
    }
    TextLabel* text = overlay_parts::label(e, card, "Text", {0.5f, 0.2f}, {0.5f, 0.2f}, {900, 220},
                                           look_.textKey, 54, kLight);
    overlay_parts::placeInLandscape(&text->gameObject(), {0.5f, 0.5f}, {700, 320}, {400, -200});
    // The close button takes the countdown's place in the card's top right corner.
    countdown_ = overlay_parts::label(e, root, "Countdown", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 80},
                                      "", 44, kLight);
    countdown_->gameObject().getComponent<RectTransform>()->anchoredPosition = {270, 675};
    overlay_parts::placeInLandscape(&countdown_->gameObject(), {0.5f, 0.5f}, {400, 80}, {600, 385});
    close_ = overlay_parts::button(e, root, "CloseButton", {0.5f, 0.5f}, {360, 130}, look_.plain,
                                   look_.closeKey, 46, [this] { closeInterstitial(); });
    // Escape and a gamepad's Back close the card too, once the button is there.
    close_->cancel = true;
    close_->gameObject().getComponent<RectTransform>()->anchoredPosition = {290, 675};
    overlay_parts::placeInLandscape(&close_->gameObject(), {0.5f, 0.5f}, {360, 130}, {600, 385});
}

void HouseAdsClient::interstitialOpened() {
    if (!interstitialOverlay().object()) buildInterstitial();
    shownCountdown_ = -1;
    pulse_ = 0;
    if (Button* c = close_.get()) c->gameObject().setActive(false);
}

// The countdown's text changes once a second, so a steady frame shapes nothing new.
void HouseAdsClient::frame(float realSeconds) {
    if (!interstitialOnScreen() || !interstitialOverlay().object()) return;
    float left = closeAfterSeconds - interstitialSeconds();
    Button* close = close_.get();
    TextLabel* countdown = countdown_.get();
    if (left <= 0) {
        if (close && !close->gameObject().activeSelf()) close->gameObject().setActive(true);
        if (countdown) countdown->gameObject().setActive(false);
    } else if (countdown) {
        int whole = int(std::ceil(left));
        countdown->gameObject().setActive(true);
        if (whole != shownCountdown_) {
            shownCountdown_ = whole;
            countdown->text = overlay_parts::countdownText(engine(), look_.closeInKey, whole);
        }
    }
    pulse_ += realSeconds;
    for (size_t i = 0; i < cardRings_.size(); ++i) {
        if (GameObject* r = cardRings_[i].get()) {
            float k = 1 + 0.06f * std::sin(pulse_ * 3 + float(i) * 0.9f);
            r->setLocalScale({k, k, 1});
        }
    }
}

}  // namespace tvk
