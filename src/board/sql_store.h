#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "board/sql_connection.h"
#include "board/store.h"

namespace tvk::board {

// The board's storage on any SQL database through `SqlConnection`: the same statements for
// SQLite and PostgreSQL apart from `SqlDialect`, over a small pool of connections.
class SqlStore : public Store {
  public:
    using Opener = std::function<std::unique_ptr<SqlConnection>()>;
    // `rankStaleness`: how long a board's ranks may lag its changes (see `around`).
    SqlStore(Opener open, SqlDialect dialect, size_t poolSize,
             std::chrono::milliseconds rankStaleness = std::chrono::milliseconds(2000));
    ~SqlStore() override;

    void createPlayer(const Player& player, const std::string& tokenHash, int64_t now) override;
    std::optional<Player> playerByTokenHash(const std::string& tokenHash) override;
    std::optional<Player> player(const std::string& id) override;
    bool renamePlayer(const std::string& id, const std::string& name) override;
    RunRecord submitRun(const std::string& id, const std::string& player, std::string_view replay,
                        int64_t now) override;
    std::optional<RunRecord> run(const std::string& id) override;
    std::optional<std::string> replay(const std::string& id) override;
    std::optional<Job> claimJob(const std::string& worker, int64_t now,
                                int64_t leaseSeconds) override;
    bool finishJob(const std::string& run, const std::string& worker,
                   const JobOutcome& outcome) override;
    int64_t queuedJobs() override;
    BoardPage top(const std::string& board, int limit) override;
    BoardPage around(const std::string& board, const std::string& player, int limit) override;
    int64_t rankFor(const std::string& board, const std::string& player, int score,
                    int64_t seq) override;

  private:
    class Lease;
    std::unique_ptr<SqlConnection> take();
    void give(std::unique_ptr<SqlConnection> connection);
    int64_t total(SqlConnection& db, const std::string& board);

    // A board's order keys, highest first, as of one version of the board: a rank is found
    // by a binary search instead of counting the entries ahead in the database.
    struct RankSnapshot {
        std::vector<int64_t> keys;
        int64_t version = 0;
        std::chrono::steady_clock::time_point built;
    };
    int64_t rankOf(SqlConnection& db, const std::string& board, int64_t key, int64_t version);

    // A board's first `kTopKept` entries as of one version of the board, kept as long as its
    // ranks may lag: most reads ask for the top, and then only the board's version is read.
    static constexpr int kTopKept = 100;
    struct TopSnapshot {
        std::vector<BoardEntry> entries;
        int64_t version = 0;
        std::chrono::steady_clock::time_point built;
    };
    std::vector<BoardEntry> topEntries(SqlConnection& db, const std::string& board, int limit);

    Opener open_;
    SqlDialect dialect_;
    size_t poolSize_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
    size_t open_count_ = 0;
    bool schemaReady_ = false;

    std::chrono::milliseconds rankStaleness_;
    std::mutex rankMutex_;
    std::map<std::string, std::shared_ptr<const RankSnapshot>> ranks_;
    std::map<std::string, std::shared_ptr<const TopSnapshot>> tops_;
    std::set<std::string> rebuilding_;
    std::condition_variable rankBuilt_;
};

}  // namespace tvk::board
