/*
 * Fills a Runtime with the outside services that do not depend on the kind of build. Both builds
 * call makeSharedSessionServices, which makes either the whole headless set or only the window's
 * ads and video. The two sets share the small config functions at the top, so --ad-fill and
 * --video-fill mean the same in both, and the simulated ads, video and dialogs all take the
 * launch's one seed. makeRuntimeServices has to come first, since the headless address opener
 * takes the runtime's log as it stands at that moment.
 */
#include "app/backends.h"

#include "app/app.h"
#include "assets/house_ad_art.h"
#include "house/house_ads_client.h"
#include "house/house_video_client.h"
#include "platform/services/null_http_client.h"
#include "platform/services/picture_share.h"
#include "platform/services/recorded_url_opener.h"
#include "platform/services/scripted_dialogs.h"
#include "platform/services/simulated_ads_client.h"
#include "platform/services/simulated_video_client.h"
#include "scene/texts.h"
#include "services/rate_card.h"

namespace tvk {
namespace {

SimulatedAdsConfig adsConfig(const Options& options, uint64_t seed) {
    SimulatedAdsConfig config;
    config.seed = seed;
    // An --ad-fill of 0 is a given value and stays 0; only a missing one falls back to 0.75
    // headless or 0.9 in a window.
    config.fill = options.adFill.value_or(options.headless ? 0.75 : 0.9);
    return config;
}

SimulatedVideoConfig videoConfig(const Options& options, uint64_t seed) {
    SimulatedVideoConfig config;
    config.seed = seed;
    config.fill = options.videoFill.value_or(options.headless ? 0.8 : 0.9);
    return config;
}

// Empty means that no outcome is forced. parseOptions lets only failed, skipped and finished
// through, so the last return stands for finished.
std::optional<VideoOutcome> outcomeNamed(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    if (*name == "failed") return VideoOutcome::Failed;
    if (*name == "skipped") return VideoOutcome::Skipped;
    return VideoOutcome::Finished;
}

// The video of the game's placement starts loading at launch, so the first game over
// can already offer it.
std::unique_ptr<VideoClient> preloaded(const Options& options,
                                       std::unique_ptr<SimulatedVideoClient> client) {
    std::string placement = sceneSettings(options).rewardVideoId;
    if (!placement.empty()) client->preload(placement);
    return client;
}

}  // namespace

void makeHeadlessServices(Runtime& rt, const Options& options, const AppIdentity& app,
                          uint64_t seed) {
    // The ads load by the next frame and fill from the seed, so the bot meets both a filled
    // and an empty network.
    rt.ads = std::make_unique<SimulatedAdsClient>(rt.engine, adsConfig(options, seed));
    SimulatedVideoConfig video = videoConfig(options, seed);
    video.outcome = outcomeNamed(options.videoOutcome);
    rt.video = preloaded(options, std::make_unique<SimulatedVideoClient>(rt.engine, video));
    rt.urlOpener = std::make_unique<RecordedUrlOpener>(rt.log.get());
    rt.http = std::make_unique<NullHttpClient>();
    // `fixed` stays empty unless --dialog-answer named a known answer; `a` is read only after
    // rateAnswerFromName has accepted the name.
    std::optional<int> fixed;
    RateAnswer a;
    if (options.dialogAnswer && rateAnswerFromName(*options.dialogAnswer, &a))
        fixed = rateButtonOf(a);
    rt.dialogs = std::make_unique<ScriptedDialogs>(seed, fixed);
    // Headless shares leave a file only where one was asked for.
    if (options.shareFolder) {
        PictureShare::Config config;
        config.folder = *options.shareFolder;
        config.filePrefix = app.filePrefix;
        rt.share = std::make_unique<PictureShare>(config);
    }
}

namespace {

std::unique_ptr<AdsClient> makeWindowAds(const Options& options, Engine& engine, uint64_t seed) {
    SimulatedAdsConfig config = adsConfig(options, seed);
    config.loadSeconds = 1.2f;
    return std::make_unique<HouseAdsClient>(engine, config, houseAdsLook());
}

std::unique_ptr<VideoClient> makeWindowVideo(const Options& options, Engine& engine,
                                             uint64_t seed) {
    SimulatedVideoConfig config = videoConfig(options, seed);
    config.loadSeconds = 2.0f;
    // Kept under its own type until `failure` is set, because preloaded takes the client over and
    // starts the load. "failed" sets 1, "skipped" and "finished" both set 0, and without
    // --video-outcome the client keeps its own value.
    auto house = std::make_unique<HouseVideoClient>(engine, config, houseVideoLook());
    // In the window the player watches or closes; only a failure can be forced.
    if (auto forced = outcomeNamed(options.videoOutcome))
        house->failure = *forced == VideoOutcome::Failed ? 1 : 0;
    return preloaded(options, std::move(house));
}

}  // namespace

bool makeSharedSessionServices(Runtime& rt, const Options& options, const AppIdentity& app,
                               uint64_t seed) {
    if (options.headless) {
        makeHeadlessServices(rt, options, app, seed);
        return true;
    }
    rt.ads = makeWindowAds(options, rt.engine, seed);
    rt.video = makeWindowVideo(options, rt.engine, seed);
    return false;
}

std::unique_ptr<CardDialogs> makeCardDialogs(Runtime& rt) {
    // The lambda holds a reference to rt, so the runtime must outlive the dialogs. It reads
    // rt.localization when it is called, not when the dialogs are made.
    return std::make_unique<CardDialogs>(
        rt.engine, [&rt](const std::string& text) { return translatedText(rt.localization, text); },
        "OK");
}

}  // namespace tvk
