/*
 * Answers an on/off question from the prefs store and, when the stored check time calls for it,
 * starts an HTTP request for a newer answer. AppMod never waits: the client's callback fills a
 * shared Fetch record, and the WaitForRequest routine polls it once a frame. That routine then
 * writes the outcome to the store, where later AppMod calls read it.
 */
#include "services/web_plugin.h"

#include <optional>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "services/stored_date.h"

namespace tvk {

namespace {

// The answer goes into one log line whatever it holds.
std::string oneLine(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // Without the cast, a signed char of 0x80 or more would compare as below 0x20, and UTF-8
        // text would turn into question marks.
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) c = '?';
    }
    return out;
}

}  // namespace

std::string queryValue(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        bool safe = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                    u == '-' || u == '.' || u == '_' || u == '~';
        if (safe) {
            out += c;
        } else {
            out += '%';
            // High half first: a space, 0x20, becomes %20. The unsigned value keeps the index
            // within 0 to 15.
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

std::string WebPlugin::requestUrl() const {
    return endpoint + kRequestPath + "?" + "bundleid=" + queryValue(bundleIdentifier);
}

bool WebPlugin::AppMod() {
    Engine& e = engine();
    PrefsStore& prefs = e.prefs();
    const Clock& clock = *e.services().clock;
    int64_t now = stored_date::nowUtcTicks(clock);
    std::optional<int64_t> last =
        stored_date::parse(prefs.getString(kLastCheckedKey), clock.utcOffsetSeconds());
    // Text that does not parse, empty included, starts no request: the current time is stored and
    // the saved value answers.
    if (!last) {
        prefs.setString(kLastCheckedKey, stored_date::format(now));
    } else {
        // Subtracted as integers first, since tick counts this large lose digits in a double;
        // 600,000,000 ticks give 60 seconds.
        double seconds = double(now - *last) / double(stored_date::kTicksPerSecond);
        if (seconds < 12 || seconds > 86400) {
            auto fetch = std::make_shared<Fetch>();
            std::string url = requestUrl();
            if (HttpClient* http = e.services().find<HttpClient>()) {
                http->get(url, [fetch](const HttpResult& r) {
                    fetch->result = r;
                    fetch->done = true;
                });
            } else {
                fetch->result.error = "no HTTP service";
                fetch->done = true;
            }
            startRoutine(WaitForRequest(fetch, url));
            // Stored at the start of the request, so a failed one counts as a check too.
            prefs.setString(kLastCheckedKey, stored_date::format(now));
            return SavedZEKAppModValue;
        }
    }
    SavedZEKAppModValue = prefs.getString(kSavedValueKey) == "1";
    return SavedZEKAppModValue;
}

// Stopped with its object, it stores nothing; the fetch's late answer then lands in a
// record nobody reads.
Routine WebPlugin::WaitForRequest(std::shared_ptr<Fetch> fetch, std::string url) {
    // A record that is already done, as without an HTTP service, skips the wait.
    while (!fetch->done)
        co_await waitFrame();
    Engine& e = engine();
    const HttpResult& r = fetch->result;
    if (e.tracing()) e.trace("http", {{"url", url}, {"ok", r.ok}});
    if (!r.ok) {
        e.prefs().setString(kSavedValueKey, "1");
        e.log().debug("WWW Error: " + oneLine(r.error));
        co_return;
    }
    e.log().debug("WWW Ok!: " + oneLine(r.body));
    // Exact match: "1" followed by a newline counts as off.
    SavedZEKAppModValue = r.body == "1";
    e.prefs().setString(kSavedValueKey, SavedZEKAppModValue ? "1" : "0");
}

}  // namespace tvk
