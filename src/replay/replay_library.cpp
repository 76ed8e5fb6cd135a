/*
 * Keeps a bounded set of replays in the preference store, as one text list plus one base64 value
 * per replay. The list is read into `kept_` at construction, and the listing queries answer from
 * sorted copies of it. Keeping a run picks what stays by score, by recency and by day, then writes
 * in a fixed order: counter, replay, list, deletions. The next construction looks among the latest
 * ids for replays that a stop between those steps left unlisted.
 */
#include "replay/replay_library.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "platform/prefs/prefs_store.h"

namespace tvk {

namespace {

// The list of kept replays, one a line, and each replay's bytes under "REPLAY" and its id.
constexpr std::string_view kIndexKey = "REPLAYS";
// The id the next kept replay takes: raised before that replay is written, so that an id is
// never given twice, even after a crash.
constexpr std::string_view kNextKey = "REPLAYNEXT";
// How many of the latest ids a new launch looks at for replays left unnamed by a crash: far
// more than one keep lets go of.
constexpr uint64_t kSweptIds = 256;

// Ids are decimal digits, so id 12 gives REPLAY12 and can't meet the keys of the list or the
// counter.
std::string blobKey(std::string_view id) {
    return "REPLAY" + std::string(id);
}

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool betterRun(const ReplaySummary& a, const ReplaySummary& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.order < b.order;
}

// Yields at least one piece, and empty ones too: a text ending in the separator gives an empty
// last piece. The pieces are views into `line`, which has to outlive them.
std::vector<std::string_view> fields(std::string_view line, char sep) {
    std::vector<std::string_view> out;
    size_t from = 0;
    for (;;) {
        size_t at = line.find(sep, from);
        out.push_back(line.substr(from, at == std::string_view::npos ? at : at - from));
        if (at == std::string_view::npos) return out;
        from = at + 1;
    }
}

// Takes the text only if all of it is one number that fits T: empty text, 12x and an overflowing
// value are refused.
template <class T>
bool number(std::string_view text, T& out) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

// Eight fields with one space between, in the order parseLine reads them, such as 12 normal - 77
// 340 1500 1000 5. The dash marks a run without a date, and parseLine accepts a normal run only
// with it.
std::string line(const ReplaySummary& s) {
    return s.id + " " + runModeName(s.mode) + " " + (s.date.empty() ? "-" : s.date) + " " +
           std::to_string(s.seed) + " " + std::to_string(s.distance) + " " +
           std::to_string(s.score) + " " + std::to_string(s.recordedAt) + " " +
           std::to_string(s.order);
}

// May leave `s` half filled when it returns false, so the caller must drop it then.
bool parseLine(std::string_view text, ReplaySummary& s) {
    std::vector<std::string_view> f = fields(text, ' ');
    if (f.size() != 8) return false;
    s.id = std::string(f[0]);
    uint64_t id = 0;
    if (!number(f[0], id)) return false;
    if (f[1] == "daily") {
        s.mode = RunMode::daily;
        s.date = std::string(f[2]);
        if (!daysFromDate(s.date)) return false;
    } else if (f[1] == "normal" && f[2] == "-") {
        s.mode = RunMode::normal;
    } else {
        return false;
    }
    return number(f[3], s.seed) && number(f[4], s.distance) && number(f[5], s.score) &&
           number(f[6], s.recordedAt) && number(f[7], s.order);
}

}  // namespace

std::string toBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // By way of uint8_t, since a byte above 127 in a signed char would spread its sign over
        // the other bytes.
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                     uint8_t(bytes[i + 2]);
        for (int k = 3; k >= 0; --k)
            out.push_back(kLetters[(v >> (6 * k)) & 63]);
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One byte left, say 0x41, becomes 0x410000, whose top two groups of six bits are 16 and
        // 16: QQ==.
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out.push_back(kLetters[(v >> 18) & 63]);
        out.push_back(kLetters[(v >> 12) & 63]);
        out.push_back(rest == 2 ? kLetters[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

bool fromBase64(std::string_view text, std::string& bytes) {
    if (text.size() % 4 != 0) return false;
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t v = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            const char* at = c ? std::char_traits<char>::find(kLetters, 64, c) : nullptr;
            bool last = i + 4 == text.size();
            // Padding counts only in the last group, as its fourth character or as its third and
            // fourth: QQ== passes, while Q=== and QQ=A are refused.
            if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
                ++pad;
                v <<= 6;
                continue;
            }
            if (!at || pad > 0) return false;
            v = v << 6 | uint32_t(at - kLetters);
        }
        // The 24 bits hold three bytes, less one for each pad: QQ== has two pads and gives the
        // single byte 0x41.
        bytes.push_back(char(v >> 16));
        if (pad < 2) bytes.push_back(char(v >> 8));
        if (pad < 1) bytes.push_back(char(v));
    }
    return true;
}

ReplayLibrary::ReplayLibrary(PrefsStore& store) : store_(store) {
    readIndex();
    // A crash between writing a replay and listing it, or between listing what stays and
    // letting go of the rest, leaves replays unnamed: they go now. Only the latest ids can
    // be such, so only they are looked at.
    uint64_t next = uint64_t(std::max(0, store_.getInt(kNextKey)));
    std::set<std::string> listed;
    for (const ReplaySummary& s : kept_)
        listed.insert(s.id);
    // With `next` at 300 this looks at ids 44 to 299, with `next` at 10 at ids 0 to 9.
    for (uint64_t id = next > kSweptIds ? next - kSweptIds : 0; id < next; ++id) {
        std::string name = std::to_string(id);
        if (!listed.count(name) && store_.hasKey(blobKey(name))) store_.deleteKey(blobKey(name));
    }
}

void ReplayLibrary::readIndex() {
    kept_.clear();
    std::string text = store_.getString(kIndexKey);
    std::set<std::string> seen;
    for (std::string_view l : fields(text, '\n')) {
        ReplaySummary s;
        // Unreadable lines are skipped, and of two with the same id the first counts. The id is
        // noted only once the line has parsed, so a bad line can't shut out a good one.
        if (!l.empty() && parseLine(l, s) && seen.insert(s.id).second) kept_.push_back(s);
    }
}

void ReplayLibrary::writeIndex() const {
    std::string text;
    for (const ReplaySummary& s : kept_)
        text += line(s) + "\n";
    store_.setString(kIndexKey, text);
}

std::string ReplayLibrary::keep(const Replay& replay) {
    uint64_t order = 0;
    // One above the highest order listed, or 0 for an empty list, so the new run sorts as the
    // latest.
    for (const ReplaySummary& s : kept_)
        order = std::max(order, s.order + 1);
    ReplaySummary added;
    int32_t next = std::max(0, store_.getInt(kNextKey));
    added.id = std::to_string(next);
    added.mode = replay.mode;
    added.date = replay.mode == RunMode::daily ? replay.date : "";
    added.seed = replay.seed;
    added.distance = replay.result.distance;
    added.score = replay.result.score;
    added.recordedAt = replay.recordedAt;
    added.order = order;

    // What stays: the best runs, each of the latest daily corridors' best, the last runs.
    std::vector<ReplaySummary> all = kept_;
    all.push_back(added);
    // A run chosen by several rules counts once, so at most 20 + 10 + 7 = 37 stay.
    std::set<std::string> stays;
    std::vector<ReplaySummary> byScore = all;
    std::sort(byScore.begin(), byScore.end(), betterRun);
    for (size_t i = 0; i < byScore.size() && i < kBestRuns; ++i)
        stays.insert(byScore[i].id);
    std::vector<ReplaySummary> byOrder = all;
    std::sort(byOrder.begin(), byOrder.end(),
              [](const ReplaySummary& a, const ReplaySummary& b) { return a.order > b.order; });
    for (size_t i = 0; i < byOrder.size() && i < kLastRuns; ++i)
        stays.insert(byOrder[i].id);
    // Dates as YYYY-MM-DD sort as text in calendar order, so greater<> puts the latest day first.
    // Only days with a run at hand count, so the seven need not be consecutive.
    std::set<std::string, std::greater<>> days;
    for (const ReplaySummary& s : all) {
        if (s.mode == RunMode::daily) days.insert(s.date);
    }
    size_t n = 0;
    for (const std::string& day : days) {
        if (n++ == kDailyCorridors) break;
        // byScore is sorted best first, so the first match is the day's best run.
        for (const ReplaySummary& s : byScore) {
            if (s.mode == RunMode::daily && s.date == day) {
                stays.insert(s.id);
                break;
            }
        }
    }

    bool kept = stays.count(added.id) > 0;
    if (kept) {
        // The counter goes first: the constructor sweeps only ids below it, so a replay written
        // before the counter rose would be missed after a crash.
        store_.setInt(kNextKey, next + 1);
        store_.setString(blobKey(added.id), toBase64(encodeReplay(replay)));
    }
    std::vector<std::string> gone;
    std::vector<ReplaySummary> now;
    for (const ReplaySummary& s : all) {
        if (stays.count(s.id))
            now.push_back(s);
        else if (s.id != added.id)
            gone.push_back(s.id);
    }
    if (!kept && gone.empty()) return {};
    kept_ = std::move(now);
    writeIndex();
    // Only once the list no longer names them.
    for (const std::string& id : gone)
        store_.deleteKey(blobKey(id));
    return kept ? added.id : std::string();
}

std::vector<ReplaySummary> ReplayLibrary::all() const {
    std::vector<ReplaySummary> out = kept_;
    std::sort(out.begin(), out.end(),
              [](const ReplaySummary& a, const ReplaySummary& b) { return a.order > b.order; });
    return out;
}

std::vector<ReplaySummary> ReplayLibrary::best() const {
    std::vector<ReplaySummary> out = kept_;
    std::sort(out.begin(), out.end(), betterRun);
    // The list can hold more than 20 runs, since some stay for their day or for being recent.
    if (out.size() > kBestRuns) out.resize(kBestRuns);
    return out;
}

std::vector<ReplaySummary> ReplayLibrary::latest() const {
    std::vector<ReplaySummary> out = all();
    if (out.size() > kLastRuns) out.resize(kLastRuns);
    return out;
}

std::vector<ReplaySummary> ReplayLibrary::ofDay(std::string_view date) const {
    std::vector<ReplaySummary> out;
    for (const ReplaySummary& s : kept_) {
        if (s.mode == RunMode::daily && s.date == date) out.push_back(s);
    }
    std::sort(out.begin(), out.end(), betterRun);
    return out;
}

std::optional<ReplaySummary> ReplayLibrary::bestRun() const {
    std::vector<ReplaySummary> b = best();
    if (b.empty()) return std::nullopt;
    return b.front();
}

std::optional<ReplaySummary> ReplayLibrary::bestOfDay(std::string_view date) const {
    std::vector<ReplaySummary> d = ofDay(date);
    if (d.empty()) return std::nullopt;
    return d.front();
}

std::string ReplayLibrary::bytes(std::string_view id) const {
    bool listed =
        std::any_of(kept_.begin(), kept_.end(), [&](const ReplaySummary& s) { return s.id == id; });
    std::string out;
    // The list decides: a stored value it doesn't name is not given out. Text that fails to decode
    // also gives an empty result, even if `out` was partly filled.
    if (!listed || !fromBase64(store_.getString(blobKey(id)), out)) return {};
    return out;
}

bool ReplayLibrary::load(std::string_view id, Replay& out, std::string* why) const {
    std::string b = bytes(id);
    // Covers both an id not listed and a stored text that isn't base64; decodeReplay judges the
    // rest.
    if (b.empty()) {
        if (why) *why = "no replay is kept by that id";
        return false;
    }
    return decodeReplay(b, out, why);
}

}  // namespace tvk
