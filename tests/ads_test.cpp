// The ads front, its back end and the ads client: what a player actually gets to see.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "assets/house_ad_art.h"
#include "house/house_ads_client.h"
#include "house/house_video_client.h"
#include "platform/engine/engine.h"
#include "platform/services/overlay_turns.h"
#include "platform/ui/canvas.h"
#include "platform/ui/focus.h"
#include "platform/ui/widgets.h"
#include "services/ad_free_hour.h"
#include "services/ad_networks.h"
#include "services/ad_service_handler.h"
#include "support/event_trace.h"
#include "support/harness.h"

namespace tvk {
namespace {

using testing::EventTrace;

// Drives the ads front against the harness's ads client and judges it by what reached the screen,
// the client's counts and the "ad" trace. A test calls load() to build a scene with one AdNetworks
// and run a frame, then asks through front() and steps frames so that loads finish and ads open or
// close. The request counters are static, so they outlast an engine shutdown, and SetUp zeroes
// them to keep one test's game overs out of the next one's count.
class AdClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AdNetworks::interstitialCounter = 0;
        AdNetworks::interstitialRequests = 0;
        h.engine().setTrace(&trace);
    }
    // The trace is declared after the harness and so is destroyed first; detaching it here keeps
    // the engine from holding a pointer to a dead trace while it goes down.
    void TearDown() override { h.engine().setTrace(nullptr); }

    // `setUp` sets the front's fields as the scene would, before it is created.
    void load(std::function<void(AdNetworks&)> setUp = {}) {
        // setUp is captured by value, so the builder holds no reference to load's parameter and
        // can still run after load has returned.
        h.load("Game", [setUp](Engine& e) {
            auto* ads = e.createObject("AdNetworks")->addComponent<AdNetworks>();
            if (setUp) setUp(*ads);
        });
        h.step();
    }
    // Valid only after load(): it dereferences the instance without a check.
    AdNetworks& front() { return *AdNetworks::instance; }
    // Counted requests 1..n (each a game over), one frame apart so each new ad can load;
    // returns the requests whose interstitial the player saw.
    std::vector<int> gameOvers(int n) {
        std::vector<int> seen;
        for (int i = 1; i <= n; ++i) {
            // The count is read on both sides of the call, with no frame in between, so an ad that
            // opened later would not be credited to this request. The frames stepped afterwards
            // let the shown ad close and the next one load.
            int before = h.ads().interstitialsShown();
            front().ShowInterstitial();
            if (h.ads().interstitialsShown() > before) seen.push_back(i);
            h.step(2);
        }
        return seen;
    }
    void like(int64_t secondsAgo) {
        h.prefs().setInt(kLikedKey, 1);
        // The date is stored as whole seconds in 32 bits. A negative secondsAgo puts the like in
        // the future, as when the player has set the clock back.
        h.prefs().setInt(kLikedDateKey, int32_t(h.clock().utcSeconds() - secondsAgo));
    }

    testing::Harness h;
    EventTrace trace{"ad"};
};

TEST_F(AdClientTest, StartingUpStoresTheIdsAndLoadsTheFirstInterstitial) {
    load([](AdNetworks& a) {
        a.AdService_Banner_ID = "b-1";
        a.AdService_Interstitial_ID = "i-1";
    });
    AdServiceHandler& back = *front().handler();
    EXPECT_TRUE(back.initialized());
    EXPECT_TRUE(h.ads().initialized());
    // One interstitial is made with no request at all, and the single frame that load() steps is
    // enough for it to be ready.
    EXPECT_EQ(h.ads().interstitialsMade(), 1);
    EXPECT_TRUE(h.ads().interstitialLoaded(back.interstitial()));
    EXPECT_EQ(h.ads().bannersMade(), 0);  // a banner is made at its first show only
}

TEST_F(AdClientTest, WithoutInterstitialsTheClientIsNeverStartedButBannersWork) {
    load([](AdNetworks& a) { a.interstitialNetwork = AdNetworks::InterstitialNetwork::nothing; });
    EXPECT_FALSE(front().handler()->initialized());
    EXPECT_FALSE(h.ads().initialized());
    EXPECT_EQ(h.ads().interstitialsMade(), 0);
    front().ShowBanner();
    h.step();
    EXPECT_TRUE(h.ads().bannerOnScreen());
    // Counted requests still count, and nothing is shown.
    EXPECT_EQ(gameOvers(3), std::vector<int>{});
    // Requests are counted before the network matters: three game overs leave the count at 3
    // though no interstitial was ever made.
    EXPECT_EQ(AdNetworks::interstitialRequests, 3);
}

TEST_F(AdClientTest, NoBannerNetworkMakesNoBanner) {
    load([](AdNetworks& a) { a.bannerNetwork = AdNetworks::BannersNetwork::nothing; });
    front().ShowBanner();
    front().HideBanner();
    h.step();
    EXPECT_EQ(h.ads().bannersMade(), 0);
    EXPECT_EQ(trace.count("banner", "shown"), 0);
}

TEST_F(AdClientTest, OneLoadedInterstitialInEveryNGameOvers) {
    struct Case {
        int n;
        std::vector<int> seen;
    };
    // With N = 3 and five requests, the first shows, 2 and 3 are passed over and the fourth shows,
    // giving {1, 4}. With N = 7 the second showing would be request 8, beyond the five made here.
    for (const Case& c : std::vector<Case>{{1, {1, 2, 3}}, {3, {1, 4}}, {7, {1}}}) {
        SCOPED_TRACE(c.n);
        // Shutting the engine down does not reset this static, so without the line a case would
        // begin partway through the previous one's cycle.
        AdNetworks::interstitialCounter = 0;
        load([n = c.n](AdNetworks& a) { a.LoadInterstitialEveryXCalls = n; });
        EXPECT_EQ(gameOvers(c.n == 1 ? 3 : 5), c.seen);
        h.engine().shutdown();
    }
}

TEST_F(AdClientTest, EveryShowIsFollowedByAFreshLoadAndTheButtonsAreNotCounted) {
    load([](AdNetworks& a) { a.LoadInterstitialEveryXCalls = 3; });
    front().ShowInterstitial();  // the first of the launch shows
    EXPECT_EQ(h.ads().interstitialsShown(), 1);
    h.step(2);
    for (int press = 0; press < 3; ++press) {
        front().ShowInterstitialOnButtonClick();
        h.step(2);
    }
    // One counted request and three presses make four showings. The client made five ads: the one
    // loaded at the start and a fresh one after each showing.
    EXPECT_EQ(h.ads().interstitialsShown(), 4);
    EXPECT_EQ(h.ads().interstitialsMade(), 5);
    EXPECT_EQ(AdNetworks::interstitialRequests, 1);
    // The counter stands at the interval, 3, after the one counted request; a button press that
    // touched it would shift which game over shows the next ad.
    EXPECT_EQ(AdNetworks::interstitialCounter, 3);
}

TEST_F(AdClientTest, AnInterstitialThatHasNotLoadedIsNotShown) {
    // Set before load(), because the first interstitial starts loading as soon as the front comes
    // up.
    h.ads().config().loadSeconds = 1;
    load();
    front().ShowInterstitialOnButtonClick();  // still loading
    EXPECT_EQ(h.ads().interstitialsShown(), 0);
    EXPECT_EQ(trace.count("interstitial", "not loaded"), 1);
    // These frames outlast the one-second load. The request that found nothing ready must not have
    // left the front without an ad to show now.
    h.step(120);
    front().ShowInterstitialOnButtonClick();  // the one made after the first request
    EXPECT_EQ(h.ads().interstitialsShown(), 1);
    EXPECT_TRUE(h.ads().interstitialOnScreen());
    h.step();
    EXPECT_FALSE(h.ads().interstitialOnScreen());  // headless: closes by itself
}

TEST_F(AdClientTest, AnEmptyNetworkShowsNothingAndTheGameGoesOn) {
    h.ads().config().fill = 0;
    load();
    front().ShowBanner();
    EXPECT_EQ(gameOvers(4), std::vector<int>{});
    EXPECT_FALSE(h.ads().bannerOnScreen());
    EXPECT_EQ(AdNetworks::interstitialRequests, 4);
    // Each of the four requests tries to show and leaves its own trace line, so a failed load does
    // not stop later attempts.
    EXPECT_EQ(trace.count("interstitial", "not loaded"), 4);
}

TEST_F(AdClientTest, TheBannerIsMadeOnceWhereItFirstShowedAndTracedWhenReallyUp) {
    load([](AdNetworks& a) { a.bannersPosition = AdNetworks::BannersPosition::TopLeft; });
    front().ShowBanner();
    EXPECT_EQ(trace.count("banner", "shown"), 0);  // still loading
    h.step();
    EXPECT_TRUE(h.ads().bannerOnScreen());
    EXPECT_EQ(h.ads().bannerPosition(), AdPosition::TopLeft);
    front().HideBanner();
    // Changed between hiding and showing to prove that the position is fixed when the banner is
    // made: the second show reuses the view at the top left.
    front().bannersPosition = AdNetworks::BannersPosition::Bottom;
    front().ShowBanner();
    h.step();
    EXPECT_EQ(h.ads().bannersMade(), 1);
    EXPECT_EQ(h.ads().bannerPosition(), AdPosition::TopLeft);
    EXPECT_EQ(trace.count("banner", "shown"), 2);
    EXPECT_EQ(trace.count("banner", "hidden"), 1);
    // The number follows the front's field as it is now, Bottom and so 1, even though the banner
    // on screen is still at the top left.
    EXPECT_EQ(front().PositionBannerInteger(), 1);
}

// From the command line's name through the scene's setting and the front's number to the
// banner view the client makes: each position arrives where it was named.
TEST(BannerPosition, EachNamedPositionReachesTheClientThere) {
    struct Case {
        const char* name;
        AdPosition at;
        int number;
    };
    const Case cases[] = {
        {"bottom", AdPosition::Bottom, 1},          {"top", AdPosition::Top, 2},
        {"bottom-left", AdPosition::BottomLeft, 3}, {"bottom-right", AdPosition::BottomRight, 4},
        {"top-left", AdPosition::TopLeft, 5},       {"top-right", AdPosition::TopRight, 6}};
    for (const Case& c : cases) {
        ParseResult parsed = parseOptions({"--banner-position", c.name});
        ASSERT_EQ(parsed.error, "") << c.name;
        SceneSettings settings = sceneSettings(parsed.options);
        // A new harness for each name, since a client keeps its banner where it first showed and
        // would report the first case's position for all the others.
        testing::Harness h;
        h.load("Game", [&](Engine& e) {
            auto* ads = e.createObject("AdNetworks")->addComponent<AdNetworks>();
            ads->bannersPosition = settings.bannersPosition;
        });
        h.step();
        AdNetworks::instance->ShowBanner();
        h.step();
        EXPECT_TRUE(h.ads().bannerOnScreen()) << c.name;
        EXPECT_EQ(h.ads().bannerPosition(), c.at) << c.name;
        EXPECT_EQ(AdNetworks::instance->PositionBannerInteger(), c.number) << c.name;
        h.engine().shutdown();
    }
    EXPECT_EQ(sceneSettings(Options{}).bannersPosition, AdPosition::Bottom);
}

TEST_F(AdClientTest, HidingBeforeAnyBannerIsHarmlessAndSwitchingOffHidesIt) {
    load();
    front().HideBanner();
    front().ShowBanner();
    h.step();
    // Switching the object off takes the banner down at once, without a frame. The later
    // ShowBanner gets a frame as well, so a banner that was merely slow to load would be caught.
    front().gameObject().setActive(false);
    EXPECT_FALSE(h.ads().bannerOnScreen());
    EXPECT_FALSE(front().adsOn());
    front().ShowBanner();
    h.step();
    EXPECT_FALSE(h.ads().bannerOnScreen());
}

TEST_F(AdClientTest, TheHourAfterALikeShowsNoBannerAndNoCountedInterstitial) {
    struct Case {
        const char* what;
        bool liked;
        int64_t secondsAgo;
        bool adFree;
    };
    // The hour covers ages from 0 up to but not including 3600 seconds: 3599 is still ad-free and
    // 3600 is not. An age of -5 is a like in the future and earns nothing, and a date counts only
    // together with the like flag.
    for (const Case& c : std::vector<Case>{{"just liked", true, 0, true},
                                           {"last second", true, 3599, true},
                                           {"hour over", true, 3600, false},
                                           {"clock set back", true, -5, false},
                                           {"date without a like", false, 10, false}}) {
        SCOPED_TRACE(c.what);
        AdNetworks::interstitialCounter = 0;
        AdNetworks::interstitialRequests = 0;
        // The same harness serves all the cases, so the like left by the previous one is cleared
        // before the scene loads; otherwise the first banner might not come up.
        h.prefs().setInt(kLikedKey, 0);
        h.prefs().setInt(kLikedDateKey, 0);
        load();
        front().ShowBanner();  // up before the like
        h.step();
        ASSERT_TRUE(h.ads().bannerOnScreen());
        if (c.liked) {
            like(c.secondsAgo);
        } else {
            h.prefs().setInt(kLikedDateKey, int32_t(h.clock().utcSeconds() - c.secondsAgo));
        }
        EXPECT_EQ(adFreeHourActive(h.engine()), c.adFree);
        // During the hour this call has to take down the banner already on screen, not just
        // decline to open one.
        front().ShowBanner();
        h.step();
        EXPECT_EQ(h.ads().bannerOnScreen(), !c.adFree);
        std::vector<int> seen = c.adFree ? std::vector<int>{} : std::vector<int>{1, 2};
        EXPECT_EQ(gameOvers(2), seen);
        // Requests go on being counted during the hour, although none of them shows an ad.
        EXPECT_EQ(AdNetworks::interstitialRequests, 2);
        // The player asked for this one.
        int before = h.ads().interstitialsShown();
        front().ShowInterstitialOnButtonClick();
        EXPECT_EQ(h.ads().interstitialsShown(), before + 1);
        h.engine().shutdown();
    }
}

TEST_F(AdClientTest, TheHourEndsWhileTheGameRuns) {
    load();
    like(3590);
    front().ShowBanner();
    h.step();
    EXPECT_FALSE(h.ads().bannerOnScreen());
    // 3590 + 10 = 3600 seconds, the first moment past the hour. The front reads the clock again at
    // each ShowBanner, so no reload is needed.
    h.clock().advance(10);
    front().ShowBanner();
    h.step();
    EXPECT_TRUE(h.ads().bannerOnScreen());
}

TEST_F(AdClientTest, TheFrontAndItsBackEndSurviveReloads) {
    load([](AdNetworks& a) { a.LoadInterstitialEveryXCalls = 3; });
    // Kept only to compare addresses: after three reloads the front must still hold this very
    // handler, with its banner up and no second interstitial made.
    AdServiceHandler* back = front().handler();
    front().ShowBanner();
    for (int i = 0; i < 3; ++i) {
        h.engine().reloadScene();
        h.step();
    }
    EXPECT_EQ(front().handler(), back);
    EXPECT_EQ(h.engine().findAll("AdNetworks").size(), 1u);
    EXPECT_TRUE(h.ads().bannerOnScreen());
    EXPECT_EQ(h.ads().interstitialsMade(), 1);
}

}  // namespace
}  // namespace tvk

namespace tvk {
namespace {

// The window's house ads, drawn with the UI layer over a screen with one big button.
class HouseAdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AdNetworks::interstitialCounter = 0;
        house = std::make_unique<HouseAdsClient>(h.engine(), SimulatedAdsConfig{}, houseAdsLook());
        // Provided before the scene loads, because the front starts the ads client as it comes up
        // and would otherwise start the harness's own.
        h.engine().services().provide<AdsClient>(house.get());
        h.load("Game", [this](Engine& e) {
            e.createObject("AdNetworks")->addComponent<AdNetworks>();
            GameObject* screen = e.createObject("Screen");
            screen->addComponent<Canvas>();
            auto* r = screen->addComponent<RectTransform>();
            r->anchorMin = {0, 0};
            r->anchorMax = {1, 1};
            r->sizeDelta = {0, 0};
            screen->addComponent<Image>();
            // Anchored to all four sides, this button lies under every point of the window, so
            // gamePresses tells whether a press got past an ad.
            screen->addComponent<Button>()->addListener([this] { ++gamePresses; });
        });
        h.step();
    }
    // The house client is destroyed before the harness, so the engine is shut down and its service
    // pointer cleared while the client still exists.
    void TearDown() override {
        h.engine().shutdown();
        h.engine().services().provide<AdsClient>(nullptr);
    }
    // Press and release fall in separate frames, so the input sees both edges of the tap.
    void tap(float x, float y) {
        h.pointer().press(x, y);
        h.step();
        h.pointer().release();
        h.step();
    }
    GameObject* card() {
        GameObject* c = h.find(kHouseInterstitialName);
        // A card that was closed may still exist as an inactive object, so both a missing and an
        // inactive one count as no card.
        return c && c->activeInHierarchy() ? c : nullptr;
    }

    testing::Harness h;
    std::unique_ptr<HouseAdsClient> house;
    int gamePresses = 0;
};

TEST_F(HouseAdsTest, TheCardTakesEveryPressAndClosesAfterTwoSecondsAcrossReloads) {
    // A first tap with no ad up proves that the game's button works; without it, a count that
    // stays put later would prove nothing.
    tap(360, 640);
    EXPECT_EQ(gamePresses, 1);
    AdNetworks::instance->ShowInterstitialOnButtonClick();
    ASSERT_NE(card(), nullptr);
    h.engine().reloadScene();  // the card is the ads client's, not the scene's
    h.step();
    ASSERT_NE(card(), nullptr);
    // 720 x 1280 headless: the close button sits at (580, 180).
    tap(360, 640);
    tap(580, 180);
    EXPECT_EQ(gamePresses, 1);
    EXPECT_NE(card(), nullptr) << "no close button in the first two seconds";
    EXPECT_FALSE(h.engine().input().pointer().down);
    h.step(120);
    tap(580, 180);
    EXPECT_EQ(card(), nullptr);
    // The press that closes the card is used up by it and must not also reach the game's button
    // underneath.
    EXPECT_EQ(gamePresses, 1);
    tap(360, 640);
    EXPECT_EQ(gamePresses, 2);
}

TEST_F(HouseAdsTest, TheBannerStripComesAndGoesAndTakesNoPress) {
    AdNetworks::instance->ShowBanner();
    h.step();
    GameObject* banner = h.find(kHouseBannerName);
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->activeInHierarchy());
    AdNetworks::instance->HideBanner();
    EXPECT_FALSE(banner->activeInHierarchy());
    // The strip takes no press: the game's button under it still does.
    AdNetworks::instance->ShowBanner();
    h.step();
    // Ten pixels above the bottom edge of the 1280-pixel window, inside the strip.
    tap(360, 1270);
    EXPECT_EQ(gamePresses, 1);
}

}  // namespace
}  // namespace tvk

namespace tvk {
namespace {

// Keyboard and gamepad players reach the full-screen ads through the focus as a press would:
// the close button once it is there, and nothing of the screens below.
TEST_F(HouseAdsTest, TheFocusReachesTheCloseButtonsAndNothingBelow) {
    FocusNavigator nav;
    AdNetworks::instance->ShowInterstitialOnButtonClick();
    ASSERT_NE(card(), nullptr);
    nav.refresh(h.engine(), 720, 1280);
    EXPECT_FALSE(nav.hasTargets()) << "no close button yet, and the game's button is covered";
    EXPECT_FALSE(nav.activate());
    EXPECT_FALSE(nav.cancel());
    // A few frames more than the two seconds after which the close button appears. The navigator
    // is then refreshed, since the targets it found earlier do not include the button.
    h.step(125);
    nav.refresh(h.engine(), 720, 1280);
    nav.move(FocusMove::Down);
    ASSERT_NE(nav.focused(), nullptr);
    EXPECT_EQ(nav.focused()->gameObject().name(), "CloseButton");
    EXPECT_TRUE(nav.activate());  // Enter or A
    EXPECT_EQ(card(), nullptr);
    // Gives the interstitial made after the first showing time to load before it is asked for.
    h.step(2);
    AdNetworks::instance->ShowInterstitialOnButtonClick();
    ASSERT_NE(card(), nullptr);
    h.step(125);
    nav.refresh(h.engine(), 720, 1280);
    EXPECT_TRUE(nav.cancel());  // Escape or Back
    EXPECT_EQ(card(), nullptr);
    EXPECT_EQ(gamePresses, 0);

    // The video: its close button is there from the start; Enter and Escape both skip.
    SimulatedVideoConfig config;
    HouseVideoClient video(h.engine(), config, houseVideoLook());
    h.engine().services().provide<VideoClient>(&video);
    video.failure = 0;
    video.preload("rewarded");
    h.step();
    std::vector<VideoOutcome> outcomes;
    // The first round closes with activate, the second with cancel. preload was called only once,
    // so the second isReady also checks that the client loads another video by itself after a
    // showing.
    for (bool escape : {false, true}) {
        ASSERT_TRUE(video.isReady("rewarded"));
        video.show("rewarded", [&](VideoOutcome o) { outcomes.push_back(o); });
        h.step(30);
        nav.refresh(h.engine(), 720, 1280);
        nav.move(FocusMove::Up);
        ASSERT_NE(nav.focused(), nullptr);
        EXPECT_EQ(nav.focused()->gameObject().name(), "CloseButton");
        EXPECT_TRUE(escape ? nav.cancel() : nav.activate());
        h.step(3);
        EXPECT_FALSE(video.playing());
    }
    EXPECT_EQ(outcomes, (std::vector<VideoOutcome>{VideoOutcome::Skipped, VideoOutcome::Skipped}));
    EXPECT_EQ(gamePresses, 0);
    // The video client is local to this test and is gone before TearDown runs, so the engine is
    // shut down here while the client is still alive.
    h.engine().shutdown();
}

// The house ads and video share the screen with the cards: each waits for its turn, and a
// client that goes while it is up gives the turn back and takes its overlay with it.
TEST(HouseOverlays, WaitForTheirTurnAndGiveItBackWhenTheyGo) {
    // Declared before the harness and both clients so that it is destroyed last; they may still
    // give back a turn on their way out.
    OverlayTurns turns;
    testing::Harness h;
    h.engine().services().provide<OverlayTurns>(&turns);
    HouseAdsClient ads(h.engine(), SimulatedAdsConfig{}, houseAdsLook());
    AdHandle interstitial = ads.createInterstitial("unit");
    ads.loadInterstitial(interstitial);
    auto video =
        std::make_unique<HouseVideoClient>(h.engine(), SimulatedVideoConfig{}, houseVideoLook());
    h.engine().services().provide<AdsClient>(&ads);
    h.engine().services().provide<VideoClient>(video.get());
    video->failure = 0;
    video->preload("rewarded");
    h.step();
    ASSERT_TRUE(ads.interstitialLoaded(interstitial));
    ASSERT_TRUE(video->isReady("rewarded"));

    // Behind a card the video waits; it plays once the card is done.
    OverlayTurns::Ticket cardTurn = turns.request([] {});
    video->show("rewarded", [](VideoOutcome) {});
    h.step();
    EXPECT_FALSE(video->playing());
    // Ending the card's turn starts the video within this call, which is why no frame is stepped
    // before the check.
    turns.done(cardTurn);
    EXPECT_TRUE(video->playing());
    GameObject* shown = h.find(kHouseVideoName);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->activeInHierarchy());

    // The interstitial waits behind the video, and shows when the video's client goes.
    ads.showInterstitial(interstitial);
    h.step();
    EXPECT_FALSE(ads.interstitialOnScreen());
    // The service is cleared before the client is destroyed, so the engine never holds a pointer
    // to a dead one.
    h.engine().services().provide<VideoClient>(nullptr);
    video.reset();
    h.step();
    EXPECT_EQ(h.find(kHouseVideoName), nullptr);
    // Nobody asked a second time: the waiting request took the turn that the video's client gave
    // back when it was destroyed in mid-play.
    EXPECT_TRUE(ads.interstitialOnScreen());
    GameObject* card = h.find(kHouseInterstitialName);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->activeInHierarchy());
    h.engine().shutdown();
}

}  // namespace
}  // namespace tvk
