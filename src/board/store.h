#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tvk::board {

// The database cannot be reached or failed mid-statement: the service answers 503 and
// tries again with the next request.
struct StoreUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Player {
    std::string id;
    std::string name;
};

// A submitted run: queued until a worker has played its replay again, then verified or
// rejected for good.
struct RunRecord {
    std::string id;  // the hash of the replay's bytes
    std::string player;
    std::string status;  // "queued", "verified" or "rejected"
    std::string reason;  // why it was rejected
    std::string mode;    // "normal" or "daily", once proved
    std::string date;    // the daily corridor's day, or the day it was submitted
    int distance = 0;
    int score = 0;
    int64_t seq = 0;  // the order of submission: the earlier run wins a tie
    int64_t submittedAt = 0;
};

struct BoardEntry {
    int64_t rank = 0;
    std::string player;
    std::string name;
    int distance = 0;
    int score = 0;
    std::string run;
    std::string date;
};

struct BoardPage {
    std::vector<BoardEntry> entries;
    int64_t total = 0;
};

// A job a worker holds under a lease: the run and its replay.
struct Job {
    std::string run;
    std::string replay;
    int attempts = 0;  // this claim included
};

// What a worker found when it played a job's replay again.
struct JobOutcome {
    bool verified = false;
    std::string reason;
    int distance = 0;
    int score = 0;
    std::string mode;
    std::string date;  // the board day: the corridor's for a daily run, else the submission's
};

// The board's storage. Every call is one transaction; every implementation is safe to call
// from many threads, and several processes may share one database.
class Store {
  public:
    virtual ~Store() = default;

    virtual void createPlayer(const Player& player, const std::string& tokenHash, int64_t now) = 0;
    virtual std::optional<Player> playerByTokenHash(const std::string& tokenHash) = 0;
    virtual std::optional<Player> player(const std::string& id) = 0;
    // False when there is no such player.
    virtual bool renamePlayer(const std::string& id, const std::string& name) = 0;

    // Enters the run with a job for it, unless a run with this id is there already; gives the
    // run as stored (the earlier one when it was there).
    virtual RunRecord submitRun(const std::string& id, const std::string& player,
                                std::string_view replay, int64_t now) = 0;
    virtual std::optional<RunRecord> run(const std::string& id) = 0;
    virtual std::optional<std::string> replay(const std::string& id) = 0;

    // Takes the oldest job whose lease has ended (or that never had one) for `worker`, until
    // `now + leaseSeconds`.
    virtual std::optional<Job> claimJob(const std::string& worker, int64_t now,
                                        int64_t leaseSeconds) = 0;
    // Records the outcome and enters a verified run on its boards, all or nothing; false (and
    // nothing done) when `worker` no longer holds the job, so a run is entered once.
    virtual bool finishJob(const std::string& run, const std::string& worker,
                           const JobOutcome& outcome) = 0;
    virtual int64_t queuedJobs() = 0;

    // `board` is "alltime" or "daily:YYYY-MM-DD": each player's best verified run, by score and
    // then the earlier run.
    virtual BoardPage top(const std::string& board, int limit) = 0;
    // Up to `limit` entries with the player's in the middle (none when the player has none).
    virtual BoardPage around(const std::string& board, const std::string& player, int limit) = 0;
    // The rank a result would take on the board among the other players' best runs.
    virtual int64_t rankFor(const std::string& board, const std::string& player, int score,
                            int64_t seq) = 0;
};

}  // namespace tvk::board
