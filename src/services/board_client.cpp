/*
 * Sends the player's record runs to an online board and reads pages and replays back. offer stores
 * a run's bytes and a list entry in the prefs; each poll then starts at most one step: register,
 * rename, send a run, or ask about a sent one. The reply callbacks clear busy_ and move the entry
 * on, drop it, or set a wait through failed. Since the list is kept in the prefs, unfinished runs
 * carry over to the next launch. The fetch methods stand outside this sequence: they neither set
 * busy_ nor heed the wait.
 */
#include "services/board_client.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "game/player_settings.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/services/http_client.h"
#include "replay/replay.h"
#include "replay/replay_library.h"

namespace tvk {

using nlohmann::json;

namespace {

constexpr double kFirstWait = 2;      // seconds before the first retry
constexpr double kLongestWait = 300;  // the wait stops growing here
constexpr double kAskEvery = 1;       // while the board has yet to prove a run
// Used when the player has set no name, and in place of a refused one.
constexpr const char* kDefaultName = "Player";

// A failed request gives null and a malformed body a discarded value instead of an exception;
// neither is an object, so textOf and numberOf then return their defaults.
json parsed(const HttpResult& r) {
    return r.ok ? json::parse(r.body, nullptr, false) : json();
}

std::string textOf(const json& j, const char* field) {
    auto it = j.is_object() ? j.find(field) : j.end();
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Zero stands for a missing or non-integer field; ask therefore reads a rank of 0 as no rank.
int numberOf(const json& j, const char* field) {
    auto it = j.is_object() ? j.find(field) : j.end();
    return it != j.end() && it->is_number_integer() ? it->get<int>() : 0;
}

// Ids and days go into paths as they are: only letters and digits (and a day's dashes) do.
bool pathSafe(const std::string& s) {
    return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-';
    });
}

// A name for a log line: in quotes, with anything that could break the line escaped.
std::string quoted(const std::string& name) {
    // Bytes that are not valid UTF-8 become the replacement character; by default dump would throw
    // on them.
    return json(name).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Why the board refused a request, as one line of a bounded length: its reason when it
// gave one, else the HTTP client's error.
std::string reasonOf(const HttpResult& r) {
    std::string why = textOf(json::parse(r.errorBody, nullptr, false), "reason");
    if (why.empty()) why = r.error;
    if (why.size() > 200) why = why.substr(0, 200) + "...";
    // The decoded reason may hold real line breaks, so control characters become spaces. The cast
    // matters where char is signed: without it the bytes of non-ASCII letters would be negative
    // and be blanked too.
    for (char& c : why)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return why;
}

// The board's answer refuses this request for good: sending it again changes nothing.
bool refusedForGood(long status) {
    // 401 is left out because rename and send meet it by registering again; 408 (timeout) and 429
    // (too many requests) may pass on a retry. So 400 and 404 are final, while 503 is not.
    return status >= 400 && status < 500 && status != 401 && status != 408 && status != 429;
}

}  // namespace

BoardClient::BoardClient(std::string baseUrl, HttpClient& http, PrefsStore& prefs,
                         const ReplayLibrary& library, Seconds now, Log* log)
    : base_(std::move(baseUrl)),
      http_(http),
      prefs_(prefs),
      library_(library),
      now_(std::move(now)),
      log_(log) {
    // The paths added later begin with a slash, so the base must not end in one.
    while (!base_.empty() && base_.back() == '/')
        base_.pop_back();
    readQueue();
}

// A reply can arrive after the client is gone: each callback shares alive_ and returns when it is
// false, before it touches any member.
BoardClient::~BoardClient() {
    *alive_ = false;
}

void BoardClient::readQueue() {
    const json list = json::parse(prefs_.getString(kQueueKey), nullptr, false);
    if (!list.is_array()) return;
    for (const json& j : list) {
        Item item;
        item.key = textOf(j, "key");
        item.run = textOf(j, "run");
        item.daily = j.is_object() && j.value("daily", false);
        // Only keys of ours, so a damaged list cannot have any other value sent or erased.
        if (item.key.rfind(kReplayKeyPrefix, 0) != 0 ||
            item.key.find_first_not_of("0123456789", kReplayKeyPrefix.size()) != std::string::npos)
            continue;
        // Keeps new keys past every stored one, so that offer cannot overwrite bytes still queued:
        // stored numbers 7 and 12 raise nextKey_ to at least 13. The "0" in front lets a key with
        // no digits parse as 0.
        nextKey_ = std::max<uint64_t>(
            nextKey_, std::stoull("0" + item.key.substr(kReplayKeyPrefix.size())) + 1);
        queue_.push_back(std::move(item));
    }
}

// Must follow every change to key, run or daily in queue_. The latest mark is not stored, as it
// matters only to the launch that offered the run.
void BoardClient::writeQueue() const {
    json list = json::array();
    for (const Item& item : queue_)
        list.push_back(json{{"key", item.key}, {"run", item.run}, {"daily", item.daily}});
    prefs_.setString(kQueueKey, list.dump());
}

// Queues a run that beats the stored best or, in daily mode, the best of its day. A tie does not
// count: against a best of 500, 500 stays out and 501 goes in. Call it before library_ holds this
// replay, or the run is measured against itself.
void BoardClient::offer(const Replay& replay) {
    // A rank still to come is of a run before this one: no longer news.
    for (Item& item : queue_)
        item.latest = false;
    rank_.reset();
    const int score = replay.result.score;
    std::optional<ReplaySummary> best = library_.bestRun();
    bool beatsAll = !best || score > best->score;
    bool beatsDay = false;
    if (replay.mode == RunMode::daily) {
        std::optional<ReplaySummary> day = library_.bestOfDay(replay.date);
        beatsDay = !day || score > day->score;
    }
    if (!beatsAll && !beatsDay) return;
    // The bytes are written whole before the list names them: a launch that ends at any
    // moment leaves both readable.
    Item item;
    item.key = std::string(kReplayKeyPrefix) + std::to_string(nextKey_++);
    item.daily = replay.mode == RunMode::daily;
    item.latest = true;
    prefs_.setString(item.key, toBase64(encodeReplay(replay)));
    queue_.push_back(item);
    writeQueue();
}

// Holds poll back while a request is in flight or the time set by failed or ask has not come.
bool BoardClient::waiting() const {
    return busy_ || now_() < notBefore_;
}

// A due rename counts as work only for a registered player. One who is not registered and has no
// runs queued is idle, although poll would still register them.
bool BoardClient::idle() const {
    const bool registered =
        !prefs_.getString(kPlayerKey).empty() && !prefs_.getString(kTokenKey).empty();
    return queue_.empty() && !busy_ && !(registered && renameDue());
}

std::string BoardClient::playerId() const {
    return prefs_.getString(kPlayerKey);
}

// Meant to be called again and again. Registration comes first because rename and send need the
// token it brings.
void BoardClient::poll() {
    if (waiting()) return;
    if (prefs_.getString(kPlayerKey).empty() || prefs_.getString(kTokenKey).empty()) {
        registerPlayer();
        return;
    }
    if (renameDue()) {
        rename(wantedName());
        return;
    }
    if (queue_.empty()) return;
    // Every run is sent before any is asked after: the board proves them meanwhile.
    auto unsent =
        std::find_if(queue_.begin(), queue_.end(), [](const Item& i) { return i.run.empty(); });
    if (unsent != queue_.end())
        send(*unsent);
    else
        ask(queue_.front());
}

void BoardClient::say(const std::string& line) const {
    if (log_) log_->debug("board: " + line);
}

// The wait doubles from 2 seconds: 2, 4, 8 and so on to 256, then stays at 300. A callback that
// sets backoff_ to 0 makes the next failure start at 2 again.
void BoardClient::failed(const HttpResult& r) {
    backoff_ = backoff_ > 0 ? std::min(backoff_ * 2, kLongestWait) : kFirstWait;
    notBefore_ = now_() + backoff_;
    say(r.error + "; trying again in " + std::to_string(int(backoff_)) + " s");
    // No answer, or a board that cannot serve: said once a launch.
    if ((r.status == 0 || r.status >= 500) && !offlineTold_) {
        offlineTold_ = true;
        offlinePending_ = true;
    }
}

std::string BoardClient::wantedName() const {
    std::string name = player_settings::playerName(prefs_);
    return name.empty() ? std::string(kDefaultName) : name;
}

// Compares with the name the board last took and the one it last refused. Without the second test
// a refused name would be sent again on every poll, and no run would get its turn.
bool BoardClient::renameDue() const {
    const std::string name = wantedName();
    return name != prefs_.getString(kNameKey) && name != prefs_.getString(kRefusedNameKey);
}

void BoardClient::registerPlayer() {
    std::string name = wantedName();
    // A name the board does not take (set before the board had its rules) registers as the
    // default; a later rename may still bring the player's own.
    if (name == prefs_.getString(kRefusedNameKey)) name = kDefaultName;
    HttpPost post;
    post.contentType = "application/json";
    post.body = json{{"name", name}}.dump();
    busy_ = true;
    http_.post(base_ + "/api/players", std::move(post),
               [this, alive = alive_, name](const HttpResult& r) {
                   if (!*alive) return;
                   busy_ = false;
                   const json body = parsed(r);
                   const std::string id = textOf(body, "id");
                   const std::string token = textOf(body, "token");
                   // An empty token must not pass as success: poll would find it empty and
                   // register once more, with no wait.
                   if (r.ok && pathSafe(id) && !token.empty()) {
                       prefs_.setString(kNameKey, name);
                       prefs_.setString(kTokenKey, token);
                       prefs_.setString(kPlayerKey, id);
                       backoff_ = 0;
                       return;
                   }
                   // No wait is set here, so the next poll registers at once under kDefaultName.
                   // If the default itself is refused, failed takes over and the retries slow
                   // down.
                   if (r.status == 400 && name != kDefaultName) {
                       prefs_.setString(kRefusedNameKey, name);
                       say("the name " + quoted(name) + " was refused: " + reasonOf(r));
                       return;
                   }
                   failed(r);
               });
}

void BoardClient::rename(const std::string& name) {
    HttpPost patch;
    patch.contentType = "application/json";
    patch.body = json{{"name", name}}.dump();
    patch.headers.push_back({"Authorization", "Bearer " + prefs_.getString(kTokenKey)});
    busy_ = true;
    http_.patch(base_ + "/api/players/me", std::move(patch),
                [this, alive = alive_, name](const HttpResult& r) {
                    if (!*alive) return;
                    busy_ = false;
                    if (r.ok) {
                        prefs_.setString(kNameKey, name);
                        backoff_ = 0;
                    } else if (r.status == 401) {
                        // Registered again, under the name the player goes by now.
                        prefs_.deleteKey(kTokenKey);
                        prefs_.deleteKey(kPlayerKey);
                    } else if (refusedForGood(r.status)) {
                        // Makes renameDue false until the player picks another name; kNameKey
                        // keeps the one the board accepted.
                        prefs_.setString(kRefusedNameKey, name);
                        say("the name " + quoted(name) + " was refused: " + reasonOf(r));
                    } else {
                        failed(r);
                    }
                });
}

// The bytes go before the list entry. If the launch ends in between, an unsent entry without bytes
// remains, which send drops next time, rather than bytes that no entry names.
void BoardClient::drop(const std::string& key) {
    prefs_.deleteKey(key);
    std::erase_if(queue_, [&](const Item& i) { return i.key == key; });
    writeQueue();
}

void BoardClient::send(Item& item) {
    std::string bytes;
    if (!fromBase64(prefs_.getString(item.key), bytes) || bytes.empty()) {
        drop(item.key);  // nothing there that could be sent
        // item referred to the entry just erased, so it must not be used after drop.
        return;
    }
    HttpPost post;
    post.body = std::move(bytes);
    post.headers.push_back({"Authorization", "Bearer " + prefs_.getString(kTokenKey)});
    busy_ = true;
    http_.post(base_ + "/api/runs", std::move(post),
               [this, alive = alive_, key = item.key](const HttpResult& r) {
                   if (!*alive) return;
                   busy_ = false;
                   // offer may have changed queue_ while the request ran, so the entry is found
                   // again by its key instead of being held by reference.
                   auto it = std::find_if(queue_.begin(), queue_.end(),
                                          [&](const Item& i) { return i.key == key; });
                   if (it == queue_.end()) return;
                   const std::string run = textOf(parsed(r), "id");
                   if (r.ok && pathSafe(run)) {
                       // The board keeps it now; the list names its id before the bytes go.
                       it->run = run;
                       writeQueue();
                       prefs_.deleteKey(key);
                       backoff_ = 0;
                   } else if (r.status == 401) {
                       // The board no longer knows this player: register again, then send.
                       prefs_.deleteKey(kTokenKey);
                       prefs_.deleteKey(kPlayerKey);
                   } else if (refusedForGood(r.status)) {
                       say("a run was refused: " + r.error);
                       drop(key);
                   } else {
                       // A successful reply without a usable id ends here too; the bytes stay
                       // stored and are sent again after the wait.
                       failed(r);
                   }
               });
}

void BoardClient::ask(Item& item) {
    // The id may have been read from the stored list, so it is checked again before it goes into a
    // path.
    if (!pathSafe(item.run)) {
        drop(item.key);
        return;
    }
    busy_ = true;
    http_.get(base_ + "/api/runs/" + item.run, [this, alive = alive_,
                                                key = item.key](const HttpResult& r) {
        if (!*alive) return;
        busy_ = false;
        auto it =
            std::find_if(queue_.begin(), queue_.end(), [&](const Item& i) { return i.key == key; });
        if (it == queue_.end()) return;
        const json body = parsed(r);
        const std::string status = textOf(body, "status");
        if (r.ok && status == "verified") {
            const json ranks = body.value("ranks", json::object());
            // A daily run takes its rank from the day's board, even if it was also the best of all
            // runs.
            const int rank = numberOf(ranks, it->daily ? "daily" : "alltime");
            // Only the run offered last may report a rank, so an older run proved late cannot pass
            // for the one just played.
            if (it->latest && rank > 0) rank_ = BoardRank{rank, it->daily};
            drop(key);
        } else if ((r.ok && status == "rejected") || refusedForGood(r.status)) {
            say("run " + it->run + " was not proved: " + (r.ok ? textOf(body, "reason") : r.error));
            drop(key);
        } else if (r.ok && status == "queued") {
            // The board answered and is still working, so the steady one-second interval applies,
            // not the growing wait.
            backoff_ = 0;
            notBefore_ = now_() + kAskEvery;
        } else {
            // A 401 or an unknown status also ends here, and the entry stays queued.
            failed(r);
        }
    });
}

// Hands the rank over once; later calls get nothing until ask sets another.
std::optional<BoardRank> BoardClient::takeRank() {
    std::optional<BoardRank> r = rank_;
    rank_.reset();
    return r;
}

// Reads and clears the notice together. offlineTold_ stays set, so failed does not raise it a
// second time.
bool BoardClient::takeOfflineNotice() {
    return std::exchange(offlinePending_, false);
}

void BoardClient::fetchPage(const std::string& path, PageCallback done) {
    // Nothing of this object is used inside, yet alive is tested so that done is not called once
    // the client is destroyed.
    http_.get(base_ + path, [alive = alive_, done = std::move(done)](const HttpResult& r) {
        if (!*alive || !done) return;
        OnlineBoardPage page;
        page.status = r.status;
        const json body = parsed(r);
        const json entries = body.is_object() ? body.value("entries", json()) : json();
        // A failed request comes this way too, as parsed gives null for it; its own error is then
        // passed on.
        if (!entries.is_array()) {
            page.error = r.ok ? "not a board's answer" : r.error;
            done(page);
            return;
        }
        page.ok = true;
        page.total = numberOf(body, "total");
        // An entry with missing or mistyped fields is kept, with 0 or empty text in their place.
        for (const json& e : entries) {
            page.entries.push_back(OnlineBoardEntry{numberOf(e, "rank"), textOf(e, "player"),
                                                    textOf(e, "name"), numberOf(e, "distance"),
                                                    numberOf(e, "score"), textOf(e, "run"),
                                                    textOf(e, "date")});
        }
        done(page);
    });
}

namespace {

// "alltime" or a day's board; empty when `board` is neither.
std::string boardPath(const std::string& board) {
    if (board == "alltime") return "/api/boards/alltime";
    // Only the shape is tested, ten characters with dashes at indexes 4 and 7, not whether such a
    // day exists.
    bool day = board.size() == 10 && board[4] == '-' && board[7] == '-' && pathSafe(board);
    return day ? "/api/boards/daily/" + board : std::string();
}

}  // namespace

void BoardClient::fetchTop(const std::string& board, int limit, PageCallback done) {
    std::string path = boardPath(board);
    if (path.empty()) path = "/api/boards/none";  // answered as an error, from a later poll
    // A limit of 0 is sent as 1, and 500 as 100.
    fetchPage(path + "?limit=" + std::to_string(std::clamp(limit, 1, 100)), std::move(done));
}

void BoardClient::fetchAround(const std::string& board, int limit, PageCallback done) {
    std::string path = boardPath(board);
    const std::string id = playerId();
    // An unregistered player has an empty id, which pathSafe refuses; the request still goes out,
    // so that done gets its answer in the usual way.
    if (path.empty() || !pathSafe(id)) path = "/api/boards/none";
    fetchPage(path + "?limit=" + std::to_string(std::clamp(limit, 1, 100)) + "&around=" + id,
              std::move(done));
}

void BoardClient::fetchReplay(const std::string& run, ReplayCallback done) {
    const std::string path = pathSafe(run) ? "/api/runs/" + run + "/replay" : "/api/runs/none";
    http_.get(base_ + path, [alive = alive_, done = std::move(done)](const HttpResult& r) {
        if (!*alive || !done) return;
        // On success the second argument is the reply body just as it came, not decoded; otherwise
        // it is the error text.
        done(r.ok, r.ok ? r.body : r.error);
    });
}

}  // namespace tvk
