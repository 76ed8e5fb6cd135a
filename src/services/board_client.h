#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/frame_polled.h"

namespace tvk {

class HttpClient;
class Log;
class PrefsStore;
class ReplayLibrary;
struct HttpResult;
struct Replay;

// One row of an online board.
struct OnlineBoardEntry {
    int rank = 0;
    std::string player;  // the player's id
    std::string name;
    int distance = 0;
    int score = 0;
    std::string run;  // the run's id: its replay is `fetchReplay(run)`
    std::string date;
};

// A page of a board: its rows, and how many entries the board has in all.
struct OnlineBoardPage {
    bool ok = false;
    std::string error;  // when not ok
    long status = 0;    // the answer's HTTP status; 0 when none came
    std::vector<OnlineBoardEntry> entries;
    int total = 0;
};

// What the board answered about a run this device sent.
struct BoardRank {
    int rank = 0;
    bool today = false;  // the rank on its day's board, else of all time
};

// The game's side of the online board, at --board-url. Registers the player once (the id
// and its token kept in the saved data), renames the player there whenever the settings'
// name is no longer the one the board has, and sends each run that beats the player's best, on
// all time or on its day's corridor, in the background: queued in the saved data first, so
// a launch that ends before it is sent sends it at the next; retried with a growing wait;
// then asked after until the board has proved or refused it. Never blocks a frame: every
// request goes through the HTTP client, answered in a later poll.
class BoardClient final : public FramePolled {
  public:
    using Seconds = std::function<double()>;  // a steady clock

    BoardClient(std::string baseUrl, HttpClient& http, PrefsStore& prefs,
                const ReplayLibrary& library, Seconds now, Log* log = nullptr);
    ~BoardClient() override;
    BoardClient(const BoardClient&) = delete;
    BoardClient& operator=(const BoardClient&) = delete;

    // A finished run, before the library keeps it: queued when it beats the kept best.
    void offer(const Replay& replay);
    void poll() override;

    // Nothing queued (a rename included), nothing asked that has not been answered.
    bool idle() const;
    // The last request failed: the next try waits.
    bool retrying() const { return backoff_ > 0; }
    // The player's id on the board; empty until registered.
    std::string playerId() const;

    // What the player should be told next, once: the board's rank of the last run sent, or
    // that the board cannot be reached. Empty when there is nothing new.
    std::optional<BoardRank> takeRank();
    bool takeOfflineNotice();

    // The board's pages: `board` is "alltime" or a day, YYYY-MM-DD. The callback runs once,
    // from a later poll.
    using PageCallback = std::function<void(const OnlineBoardPage&)>;
    void fetchTop(const std::string& board, int limit, PageCallback done);
    void fetchAround(const std::string& board, int limit, PageCallback done);
    // A run's replay bytes; empty, with the error, when there are none.
    using ReplayCallback = std::function<void(bool ok, const std::string& bytesOrError)>;
    void fetchReplay(const std::string& run, ReplayCallback done);

    // Saved-data keys. A key ending in ".token" holds a secret.
    static constexpr std::string_view kPlayerKey = "board.player";
    static constexpr std::string_view kTokenKey = "board.token";
    static constexpr std::string_view kQueueKey = "board.queue";
    static constexpr std::string_view kReplayKeyPrefix = "board.replay.";
    // The name the board has for the player, as it was sent; and the last name the board
    // refused, which is not sent again until the settings hold another.
    static constexpr std::string_view kNameKey = "board.name";
    static constexpr std::string_view kRefusedNameKey = "board.name.refused";

    struct Item {
        std::string key;  // where its replay's bytes are kept until sent
        std::string run;  // the board's id, once it has taken the replay
        bool daily = false;
        bool latest = false;  // the last run offered: its rank is told
    };

  private:
    void readQueue();
    void writeQueue() const;
    void registerPlayer();
    // The name the player goes by: the settings', or the default when there is none.
    std::string wantedName() const;
    bool renameDue() const;
    void rename(const std::string& name);
    void send(Item& item);
    void ask(Item& item);
    void drop(const std::string& key);
    void failed(const HttpResult& r);  // a wait before the next try
    void say(const std::string& line) const;
    void fetchPage(const std::string& path, PageCallback done);
    bool waiting() const;

    std::string base_;
    HttpClient& http_;
    PrefsStore& prefs_;
    const ReplayLibrary& library_;
    Seconds now_;
    Log* log_;
    std::vector<Item> queue_;
    uint64_t nextKey_ = 0;
    bool busy_ = false;  // one request of the queue's at a time
    double notBefore_ = 0;
    double backoff_ = 0;
    bool offlineTold_ = false;
    bool offlinePending_ = false;
    std::optional<BoardRank> rank_;
    // Answers for a client that is gone go nowhere.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tvk
