#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/services/ads_client.h"

namespace tvk {

// The largest seed --seed takes.
constexpr uint64_t kLargestSeed = uint64_t(1) << 62;

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool autoplay = false;
    LogVerbosity verbosity = LogVerbosity::normal;  // --verbose, --quiet: the last one given
    bool report = false;
    uint64_t seed = 0;
    bool seedGiven = false;  // without --seed each launch draws its own (see launchSeed)
    int runs = 0;            // 0: no limit
    double gameSeconds = 0;  // 0: no limit
    std::optional<std::string> prefsPath;
    std::optional<std::string> tracePath;
    std::optional<std::string> language;
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullscreen = false;
    double quitAfter = 0;  // real seconds; 0: never
    std::optional<std::string> screenshotPath;
    // Ads and rewarded video: identifiers (empty switches that network off), the chance
    // that a load brings an ad or a video, and a fixed video outcome for headless runs.
    std::optional<std::string> bannerId;
    std::optional<AdPosition> bannersPosition;
    std::optional<std::string> interstitialId;
    std::optional<std::string> videoPlacement;
    std::optional<double> adFill;
    std::optional<double> videoFill;
    std::optional<std::string> videoOutcome;  // "failed", "skipped" or "finished"
    // Outside services; unset values keep the scene's defaults.
    std::optional<std::string> storeUrl;
    std::optional<std::string> pageUrl;
    std::optional<std::string> flagEndpoint;
    std::string boardUrl;  // the online board's address; empty: the board is local only
    std::optional<std::string> bundleId;
    std::optional<int> rateEverySeconds;
    std::optional<std::string> dialogAnswer;  // headless: "rated", "later", "declined", "closed"
    std::optional<std::string> shareFolder;   // where shared pictures go
    // Replays: every run plays the daily corridor (of `date`, else of the UTC day it
    // begins); each run's replay also goes to a file in `replayDir`; `verifyPath` is a
    // replay to prove headless instead of playing.
    bool daily = false;
    std::optional<std::string> date;  // YYYY-MM-DD
    std::optional<std::string> replayDir;
    std::optional<std::string> verifyPath;
    // A replay file the window opens on, in the viewer.
    std::optional<std::string> watchPath;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line was good
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string helpText();

}  // namespace tvk
