/*
 * Reads the command line into Options and prints the help, both from one table, so a row added
 * there is parsed and listed alike. parseOptions splits an argument into name and value, finds the
 * row and calls its `apply`, which stores the value and returns an empty string, or else words for
 * what it wanted. Those words end up in a message such as "--runs needs a whole number from 1 to
 * 1000000, got '0'". The first bad argument ends the parse; rules that join several options are
 * checked after the last one.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string_view>

#include "game/language_choice.h"

#include "platform/services/url_opener.h"
#include "replay/run_streams.h"
#include "services/rate_card.h"

namespace tvk {
namespace {

// The groups of --help, in the order it lists them.
enum class Group { general, play, log, headless, services };

// `value` is both the placeholder shown in the help and the sign that a value is required; a
// switch's `apply` gets an empty string. What `apply` returns must read well after "needs". It may
// have written its field before it refuses, so the options are of use only when the parse reports
// no error.
struct OptionDef {
    Group group;
    const char* name;
    const char* value;  // null for a switch
    const char* help;
    std::function<std::string(Options&, const std::string&)> apply;
};

// Every number on the command line is written the same way: decimal digits, for seconds
// and fractions with an optional part after a point. No sign, no spaces, no hex, no exponent, so a
// value that one option takes is never refused by another.
bool plainDecimal(std::string_view text, bool fraction) {
    // `point` is the position of the point, npos while there is none.
    size_t digits = 0, point = std::string_view::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && fraction && point == std::string_view::npos && i > 0) {
            point = i;
        } else {
            return false;
        }
    }
    // The point may be neither first nor last: "0.5" passes, ".5" fails in the loop because i is
    // 0, and "5." fails here with point 1 and size 2. In empty text size() - 1 wraps round, but
    // digits is 0 and refuses it first.
    return digits > 0 && point != text.size() - 1;
}

// A plain decimal as a double; the whole text must be the number.
bool readFixed(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
#if defined(__cpp_lib_to_chars)
    auto [p, ec] = std::from_chars(text.data(), end, out, std::chars_format::fixed);
    // `p == end` refuses trailing text, and `ec` reports a number too large for a double.
    return ec == std::errc() && p == end;
#else
    // The browser build's C++ library reads no floating point; its C library has no locales,
    // so strtod reads the point, and the text is digits with at most one point already.
    char* p = nullptr;
    // For a number too large strtod gives infinity with p still at the end, so this branch returns
    // true and the callers have to bound the result.
    out = std::strtod(text.c_str(), &p);
    return p == end;
#endif
}

// Returns an empty string when `out` holds a number in the range, both ends included, else words
// for the range. After a refusal `out` may be unchanged or hold the number that was out of range,
// so it must not be used.
std::string wholeNumber(const std::string& text, long long min, long long max, long long& out) {
    const char* end = text.data() + text.size();
    std::from_chars_result r{};
    // from_chars alone would take a leading minus or stop quietly at a point, hence the check
    // before it. Too many digits for a long long set `ec`, so an overflow is refused rather than
    // clipped.
    if (plainDecimal(text, false)) r = std::from_chars(text.data(), end, out);
    if (!plainDecimal(text, false) || r.ec != std::errc() || r.ptr != end || out < min ||
        out > max) {
        return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    }
    return {};
}

std::string seconds(const std::string& text, double& out) {
    // No sign gets past plainDecimal, so the result is 0 or more. isfinite catches the infinity
    // that strtod gives for a huge number.
    if (plainDecimal(text, true) && readFixed(text, out) && std::isfinite(out)) return {};
    return "a number of seconds like 2 or 0.5";
}

// Only the upper end needs a test, as a minus never gets past plainDecimal: "1.0" passes and
// "1.01" does not. `out` is set only on success, so it stays empty until a good value has been
// given.
std::string fraction(const std::string& text, std::optional<double>& out) {
    double v = 0;
    if (plainDecimal(text, true) && readFixed(text, v) && v <= 1) {
        out = v;
        return {};
    }
    return "a fraction from 0 to 1, like 0.5";
}

std::string webAddress(const std::string& text) {
    return isOpenableUrl(text) ? std::string() : std::string("an http or https address");
}

// Built on first use and then kept. The order of the rows is their order within a help section.
// Names must differ, since the lookup in parseOptions runs through the whole table and the last
// match would win.
const std::vector<OptionDef>& optionTable() {
    static const std::vector<OptionDef> table = {
        {Group::general, "--help", nullptr, "show this help and exit",
         [](Options& o, const std::string&) {
             o.help = true;
             return std::string();
         }},
        {Group::general, "--version", nullptr, "show the version and exit",
         [](Options& o, const std::string&) {
             o.version = true;
             return std::string();
         }},
        {Group::log, "--verbose", nullptr, "also print debug lines: what the game found and did",
         [](Options& o, const std::string&) {
             o.verbosity = LogVerbosity::verbose;
             return std::string();
         }},
        {Group::log, "--quiet", nullptr, "no log lines or summary; a failed start says why",
         [](Options& o, const std::string&) {
             o.verbosity = LogVerbosity::quiet;
             return std::string();
         }},
        {Group::headless, "--headless", nullptr, "no window and no sound device (tests, the bot)",
         [](Options& o, const std::string&) {
             o.headless = true;
             return std::string();
         }},
        {Group::headless, "--autoplay", nullptr, "the bot presses Play and swings by itself",
         [](Options& o, const std::string&) {
             o.autoplay = true;
             return std::string();
         }},
        {Group::headless, "--seed", "N", "same seed, same game (default: a fresh one)",
         [](Options& o, const std::string& v) {
             long long n = 0;
             std::string e = wholeNumber(v, 0, (long long)kLargestSeed, n);
             o.seed = uint64_t(n);
             // A flag of its own, since 0 is a valid seed and o.seed alone could not tell --seed 0
             // from no seed.
             o.seedGiven = true;
             return e;
         }},
        {Group::headless, "--runs", "N", "stop after N runs (headless: with --autoplay)",
         [](Options& o, const std::string& v) {
             long long n = 0;
             // The upper end fits an int, so the cast below loses nothing. Starting at 1 leaves 0
             // to mean that no limit was given, as the check at the end of parseOptions reads it.
             std::string e = wholeNumber(v, 1, 1000000, n);
             o.runs = int(n);
             return e;
         }},
        {Group::headless, "--game-seconds", "S", "stop after S seconds of game time",
         [](Options& o, const std::string& v) { return seconds(v, o.gameSeconds); }},
        {Group::play, "--prefs", "PATH", "saved-data file (default: in the XDG data folder)",
         [](Options& o, const std::string& v) {
             o.prefsPath = v;
             return v.empty() ? std::string("a file path") : std::string();
         }},
        {Group::headless, "--trace", "FILE", "write what happens to FILE, one JSON event a line",
         [](Options& o, const std::string& v) {
             o.tracePath = v;
             return v.empty() ? std::string("a file path") : std::string();
         }},
        {Group::headless, "--report", nullptr, "print one JSON line of figures at the end",
         [](Options& o, const std::string&) {
             o.report = true;
             return std::string();
         }},
        {Group::play, "--language", "NAME", "interface language: English, German, Japanese, ...",
         [](Options& o, const std::string& v) {
             o.language = v;
             if (isKnownDeviceLanguage(v)) return std::string();
             // Only a refused name gets this far. The message lists what interfaceLanguages
             // returns, so it follows that list when a language is added.
             std::string names;
             for (std::string_view name : interfaceLanguages())
                 names += (names.empty() ? "" : ", ") + std::string(name);
             return "one of " + names;
         }},
        {Group::play, "--window", "WxH", "window size in pixels (default 1280x720)",
         [](Options& o, const std::string& v) {
             long long w = 0, h = 0;
             // Splits at the first x; a second one is left in the height and refused there, as
             // "720x2" is in "1280x720x2". Neither side is stored until both are good.
             auto x = v.find('x');
             std::string want = "a size like 1280x720, each side 64 to 16384";
             if (x == std::string::npos) return want;
             if (!wholeNumber(v.substr(0, x), 64, 16384, w).empty()) return want;
             if (!wholeNumber(v.substr(x + 1), 64, 16384, h).empty()) return want;
             o.windowWidth = int(w);
             o.windowHeight = int(h);
             return std::string();
         }},
        {Group::play, "--fullscreen", nullptr, "start in full screen (F11 toggles)",
         [](Options& o, const std::string&) {
             o.fullscreen = true;
             return std::string();
         }},
        {Group::headless, "--quit-after", "S", "quit after S seconds of real time",
         [](Options& o, const std::string& v) { return seconds(v, o.quitAfter); }},
        {Group::headless, "--screenshot", "FILE", "save the last frame as a PNG when quitting",
         [](Options& o, const std::string& v) {
             o.screenshotPath = v;
             return v.empty() ? std::string("a file path") : std::string();
         }},
        {Group::services, "--banner-id", "ID", "banner ad unit (empty: no banners)",
         [](Options& o, const std::string& v) {
             o.bannerId = v;
             return std::string();
         }},
        {Group::services, "--banner-position", "AT",
         "bottom (default), top, top-left, bottom-right, ...",
         [](Options& o, const std::string& v) {
             // The index becomes the AdPosition by a cast, "top" being AdPosition(1), so these
             // names must stand in the order of the enumerators.
             const char* names[kAdPositionCount] = {"bottom",       "top",      "bottom-left",
                                                    "bottom-right", "top-left", "top-right"};
             for (int i = 0; i < kAdPositionCount; ++i) {
                 if (v == names[i]) {
                     o.bannersPosition = AdPosition(i);
                     return std::string();
                 }
             }
             return std::string("bottom, top, bottom-left, bottom-right, top-left or top-right");
         }},
        {Group::services, "--interstitial-id", "ID",
         "interstitial ad unit (empty: no interstitials)",
         [](Options& o, const std::string& v) {
             o.interstitialId = v;
             return std::string();
         }},
        {Group::services, "--video-placement", "ID", "rewarded-video placement (empty: no videos)",
         [](Options& o, const std::string& v) {
             o.videoPlacement = v;
             return std::string();
         }},
        {Group::services, "--ad-fill", "P", "chance from 0 to 1 that an ad load brings an ad",
         [](Options& o, const std::string& v) { return fraction(v, o.adFill); }},
        {Group::services, "--video-fill", "P", "chance from 0 to 1 that a video load brings one",
         [](Options& o, const std::string& v) { return fraction(v, o.videoFill); }},
        {Group::headless, "--video-outcome", "NAME", "failed, skipped or finished (default: drawn)",
         [](Options& o, const std::string& v) {
             o.videoOutcome = v;
             bool known = v == "failed" || v == "skipped" || v == "finished";
             return known ? std::string() : std::string("failed, skipped or finished");
         }},
        {Group::services, "--store-url", "URL", "the store page that the rate buttons open",
         [](Options& o, const std::string& v) {
             o.storeUrl = v;
             return webAddress(v);
         }},
        {Group::services, "--page-url", "URL", "the social page that the like button opens",
         [](Options& o, const std::string& v) {
             o.pageUrl = v;
             return webAddress(v);
         }},
        {Group::services, "--flag-endpoint", "URL", "remote flag service address (default: none)",
         [](Options& o, const std::string& v) {
             o.flagEndpoint = v;
             // An empty address skips the check, so "--flag-endpoint=" is accepted and means no
             // service.
             return v.empty() ? std::string() : webAddress(v);
         }},
        {Group::services, "--board-url", "URL", "the online board's address (default: none)",
         [](Options& o, const std::string& v) {
             o.boardUrl = v;
             return v.empty() ? std::string() : webAddress(v);
         }},
        {Group::services, "--bundle-id", "ID", "bundle identifier sent to the flag service",
         [](Options& o, const std::string& v) {
             o.bundleId = v;
             return v.empty() ? std::string("an identifier") : std::string();
         }},
        {Group::services, "--rate-every", "S", "play seconds before the rate prompt (default 600)",
         [](Options& o, const std::string& v) {
             long long n = 0;
             // 0 is allowed, and the upper end still fits a 32-bit int.
             std::string e = wholeNumber(v, 0, 1000000000, n);
             o.rateEverySeconds = int(n);
             return e;
         }},
        {Group::headless, "--dialog-answer", "A", "rated, later, declined or closed (headless)",
         [](Options& o, const std::string& v) {
             o.dialogAnswer = v;
             // Needed only for the check: the text is what gets stored, and makeHeadlessServices
             // turns it into an answer again.
             RateAnswer a;
             return rateAnswerFromName(v, &a) ? std::string()
                                              : std::string("rated, later, declined or closed");
         }},
        {Group::services, "--share-folder", "DIR",
         "where shared pictures go (default: Pictures/Tavrik)",
         [](Options& o, const std::string& v) {
             o.shareFolder = v;
             return v.empty() ? std::string("a folder") : std::string();
         }},
        {Group::play, "--daily", nullptr, "play the daily corridor, the same for everyone",
         [](Options& o, const std::string&) {
             o.daily = true;
             return std::string();
         }},
        {Group::play, "--date", "YYYY-MM-DD", "the day whose daily corridor is played",
         [](Options& o, const std::string& v) {
             // --date is enough by itself to play the daily corridor; --daily need not stand
             // beside it.
             o.daily = true;
             o.date = v;
             return daysFromDate(v) ? std::string() : std::string("a date like 2027-01-10");
         }},
        {Group::headless, "--replay-dir", "DIR", "also write each run's replay into DIR",
         [](Options& o, const std::string& v) {
             o.replayDir = v;
             return v.empty() ? std::string("a folder") : std::string();
         }},
        {Group::general, "--verify", "FILE", "prove a replay: exit 0 valid, 1 not, 2 unreadable",
         [](Options& o, const std::string& v) {
             o.verifyPath = v;
             return v.empty() ? std::string("a file path") : std::string();
         }},
        {Group::play, "--watch", "FILE", "open the window on a replay file, in the viewer",
         [](Options& o, const std::string& v) {
             o.watchPath = v;
             return v.empty() ? std::string("a file path") : std::string();
         }},
    };
    return table;
}

// The one-letter spellings that parseOptions accepts, shown in front of their long names.
std::string shortName(std::string_view name) {
    // Each result is four characters wide, blanks included, so the long names line up in the help.
    // A new short spelling needs a line here and one in parseOptions.
    if (name == "--help") return "-h, ";
    if (name == "--verbose") return "-v, ";
    if (name == "--quiet") return "-q, ";
    return "    ";
}

// The left side of a help line, such as "  -h, --help" or "      --seed N". helpText uses it both
// to measure and to print, so the two cannot disagree.
std::string optionColumn(const OptionDef& def) {
    return std::string("  ") + shortName(def.name) + def.name +
           (def.value ? std::string(" ") + def.value : "");
}

}  // namespace

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        // Only the first equals sign splits, so "--trace=a=b" gives the value "a=b". `inlineValue`
        // is kept apart from the text because "--banner-id=" gives an empty value, which is not
        // the same as none.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        if (arg == "-h") arg = "--help";
        if (arg == "-v") arg = "--verbose";
        if (arg == "-q") arg = "--quiet";
        const OptionDef* def = nullptr;
        for (const OptionDef& s : optionTable()) {
            if (arg == s.name) def = &s;
        }
        if (!def) {
            r.error = "unknown option '" + shownValue(args[i]) + "' (see --help)";
            return r;
        }
        if (def->value) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    r.error = std::string(def->name) + " needs a value " + def->value;
                    return r;
                }
                // The next argument is taken as it stands, even when it begins with dashes, and
                // stepping `i` keeps it from being read as an option. The bounds check above must
                // come first.
                value = args[++i];
            }
        } else if (inlineValue) {
            r.error = std::string(def->name) + " takes no value";
            return r;
        }
        // Options are applied from left to right and each one overwrites its field, so "--seed 1
        // --seed 2" plays seed 2.
        if (std::string want = def->apply(r.options, value); !want.empty()) {
            r.error =
                std::string(def->name) + " needs " + want + ", got '" + shownValue(value) + "'";
            return r;
        }
    }
    // Headless, only the bot presses Play: without it no run ever ends.
    const Options& o = r.options;
    // These checks wait for the end of the loop because the options may come in any order.
    if (o.headless && o.watchPath) r.error = "--watch needs a window: leave out --headless";
    // A limit on game time is enough too: "--headless --runs 3 --game-seconds 20" passes without
    // the bot. If both rules are broken, this message replaces the one about --watch.
    if (o.headless && o.runs > 0 && !o.autoplay && o.gameSeconds == 0)
        r.error =
            "--runs needs --autoplay when headless (nothing else plays a run), "
            "or --game-seconds";
    return r;
}

std::string helpText() {
    // This list sets the order of the printed sections. A Group without an entry here would leave
    // its options out of the help, though they would still parse.
    static const std::pair<Group, const char*> groups[] = {
        {Group::play, "Playing"},
        {Group::log, "Messages"},
        {Group::headless, "Runs without a player (tests, the bot, screenshots)"},
        {Group::services, "Ads and outside services"},
        {Group::general, "Other"},
    };
    std::ostringstream out;
    out << "Usage: tavrik [OPTION]...\n"
           "Swing through an endless corridor of pillars: touch (click, or hold Space)\n"
           "to fire the hook, hold to swing, release to fly.\n";
    // The widest left side of all the options plus two blanks, measured before printing so the
    // help texts start in one column across the sections.
    size_t width = 0;
    for (const OptionDef& s : optionTable())
        width = std::max(width, optionColumn(s).size() + 2);
    for (const auto& [group, title] : groups) {
        out << "\n" << title << ":\n";
        for (const OptionDef& s : optionTable()) {
            if (s.group != group) continue;
            std::string left = optionColumn(s);
            // Only ever pads and never cuts, because `width` is at least two more than the longest
            // left side.
            left.resize(width, ' ');
            out << left << s.help << "\n";
        }
    }
    return out.str();
}

}  // namespace tvk
