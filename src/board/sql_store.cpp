/*
 * Keeps players, submitted runs, the queue of runs to prove and the leaderboards in an SQL
 * database, over a small pool of connections. A run enters through submitRun, which queues a job;
 * claimJob leases the job to a worker, and finishJob stores the outcome and updates the boards in
 * one transaction. A change to what a board lists raises its version in the boards table, and top
 * and rankOf compare that version with the snapshots they keep in memory. mutex_ guards the pool
 * and rankMutex_ the snapshots; queries that fill a snapshot run without rankMutex_ held.
 */
#include "board/sql_store.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "board/secrets.h"

namespace tvk::board {

namespace {

using P = SqlParam;

// A board's order as one number: the higher score first, then the earlier run (the lower
// sequence number), so every comparison and index is on a single column.
constexpr int64_t kSeqSpan = int64_t{1} << 40;
// With scores below 2^22 and sequence numbers below 2^40, the largest key is 2^62 - 1, which fits
// an int64_t.
constexpr int64_t kMaxScore = (int64_t{1} << 22) - 1;

// The sequence number is subtracted so that an earlier run gets the larger key. Score 3 with seq 5
// gives 3 * 2^40 + (2^40 - 1 - 5) = 4398046511098, and seq 6 gives one less. Values out of range
// are clamped, so a negative score ranks as 0 and scores above kMaxScore tie on score. Keys are
// stored in best.ord: changing the formula would make old rows compare wrongly with new ones.
int64_t orderKey(int score, int64_t seq) {
    const int64_t s = std::clamp<int64_t>(score, 0, kMaxScore);
    return s * kSeqSpan + (kSeqSpan - 1 - std::clamp<int64_t>(seq, 0, kSeqSpan - 1));
}

// NULL reads as 0; text that is not a number makes std::stoll throw.
int64_t toInt(const std::optional<std::string>& v) {
    return v ? std::stoll(*v) : 0;
}

std::string toText(const std::optional<std::string>& v) {
    return v.value_or(std::string());
}

// entryFrom reads these columns by position, so the order here and the indices there must change
// together.
const char* kEntryColumns =
    "SELECT b.player, p.name, b.distance, b.score, b.run, b.day FROM best b "
    "JOIN players p ON p.id = b.player ";
// The order key comes last, leaving the first six positions as entryFrom expects them; around
// reads it as column 6.
const char* kEntryColumnsAndOrder =
    "SELECT b.player, p.name, b.distance, b.score, b.run, b.day, b.ord FROM best b "
    "JOIN players p ON p.id = b.player ";

// The rank is not in the row: the caller works it out from the row's place in the ordering.
BoardEntry entryFrom(const SqlRow& row, int64_t rank) {
    BoardEntry e;
    e.rank = rank;
    e.player = toText(row[0]);
    e.name = toText(row[1]);
    e.distance = static_cast<int>(toInt(row[2]));
    e.score = static_cast<int>(toInt(row[3]));
    e.run = toText(row[4]);
    e.date = toText(row[5]);
    return e;
}

RunRecord runFrom(const SqlRow& row) {
    RunRecord r;
    r.id = toText(row[0]);
    r.player = toText(row[1]);
    r.status = toText(row[2]);
    r.reason = toText(row[3]);
    r.mode = toText(row[4]);
    r.date = toText(row[5]);
    r.distance = static_cast<int>(toInt(row[6]));
    r.score = static_cast<int>(toInt(row[7]));
    r.seq = toInt(row[8]);
    r.submittedAt = toInt(row[9]);
    return r;
}

// runFrom reads these ten columns by position. The replay is left out, so looking up a run's
// status does not load its bytes.
const char* kRunColumns =
    "SELECT id, player, status, reason, mode, day, distance, score, seq, submitted_at FROM runs ";

// Runs a write transaction: committed when `body` returns, rolled back when it throws.
template <typename F>
auto inTransaction(SqlConnection& db, const SqlDialect& dialect, F&& body) {
    // Outside the try block: if the transaction never began, there is nothing to roll back.
    db.execute(dialect.beginWrite, {});
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            db.execute("COMMIT", {});
        } else {
            // The result is held until COMMIT succeeds, so a caller never gets an answer for work
            // that was not stored. A body that returns false is committed too; only an exception
            // undoes its statements.
            auto result = body();
            db.execute("COMMIT", {});
            return result;
        }
    } catch (...) {
        // On a lost connection a ROLLBACK could not be sent. An error from the ROLLBACK itself is
        // swallowed so that the caller sees the exception that caused it.
        if (db.healthy()) {
            try {
                db.execute("ROLLBACK", {});
            } catch (...) {
            }
        }
        throw;
    }
}

}  // namespace

// A connection borrowed from the pool for one call; a broken one is dropped, not returned.
class SqlStore::Lease {
  public:
    // If take throws, the Lease was never built and its destructor does not run; take has then
    // already given back the slot it counted.
    explicit Lease(SqlStore& store) : store_(store), db_(store.take()) {}
    ~Lease() { store_.give(std::move(db_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    SqlConnection& operator*() { return *db_; }
    SqlConnection* operator->() { return db_.get(); }

  private:
    SqlStore& store_;
    std::unique_ptr<SqlConnection> db_;
};

// At least one connection is allowed even when poolSize is 0, as otherwise take would wait
// forever.
SqlStore::SqlStore(Opener open, SqlDialect dialect, size_t poolSize,
                   std::chrono::milliseconds rankStaleness)
    : open_(std::move(open)),
      dialect_(std::move(dialect)),
      poolSize_(std::max<size_t>(1, poolSize)),
      rankStaleness_(rankStaleness) {
    Lease db(*this);  // opens the first connection and makes the schema, or throws
}

SqlStore::~SqlStore() = default;

// Returns an idle connection, or opens one while fewer than poolSize_ exist, or waits without a
// time limit until give frees one. The connection must come back through give, which Lease sees
// to.
std::unique_ptr<SqlConnection> SqlStore::take() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [&] { return !idle_.empty() || open_count_ < poolSize_; });
    if (!idle_.empty()) {
        auto db = std::move(idle_.back());
        idle_.pop_back();
        return db;
    }
    // The slot is counted before the lock is released, so that other threads cannot exceed
    // poolSize_ while this one is still connecting. Connecting is slow, and doing it unlocked lets
    // others take and give meanwhile.
    ++open_count_;
    const bool needSchema = !schemaReady_;
    lock.unlock();
    try {
        auto db = open_();
        // True for the constructor's own lease; once that has succeeded, later connections skip
        // the schema. A failure leaves schemaReady_ false and reaches the constructor's caller.
        if (needSchema) {
            inTransaction(*db, dialect_, [&] {
                size_t start = 0;
                while (start < dialect_.schema.size()) {
                    // Cuts at ";\n" and steps over both characters; the last statement may lack
                    // the separator and then runs to the end. Pieces of only spaces and newlines
                    // are skipped.
                    size_t end = dialect_.schema.find(";\n", start);
                    if (end == std::string::npos) end = dialect_.schema.size();
                    const std::string statement = dialect_.schema.substr(start, end - start);
                    if (statement.find_first_not_of(" \n") != std::string::npos)
                        db->execute(statement, {});
                    start = end + 2;
                }
            });
            std::lock_guard guard(mutex_);
            schemaReady_ = true;
        }
        return db;
    } catch (...) {
        std::lock_guard guard(mutex_);
        // Gives the slot back and wakes a waiter, which may now try to open a connection itself;
        // without this, each failed attempt would shrink the pool for good.
        --open_count_;
        available_.notify_one();
        throw;
    }
}

void SqlStore::give(std::unique_ptr<SqlConnection> db) {
    std::lock_guard lock(mutex_);
    if (db && db->healthy()) {
        idle_.push_back(std::move(db));
    } else {
        // A broken connection frees its slot, so the thread woken below opens a new one in its
        // place.
        --open_count_;
    }
    available_.notify_one();
}

// A single statement that commits by itself. An id or token hash already present breaks the
// table's constraints, and the error is thrown to the caller.
void SqlStore::createPlayer(const Player& player, const std::string& tokenHash, int64_t now) {
    Lease db(*this);
    db->execute("INSERT INTO players(id, name, token_hash, created_at) VALUES($1, $2, $3, $4)",
                {P::text(player.id), P::text(player.name), P::text(tokenHash), P::integer(now)});
}

std::optional<Player> SqlStore::playerByTokenHash(const std::string& tokenHash) {
    Lease db(*this);
    auto rows = db->query("SELECT id, name, token_hash FROM players WHERE token_hash = $1",
                          {P::text(tokenHash)});
    // Found through the index, then compared in a time that does not depend on the bytes.
    if (rows.empty() || !sameSecret(toText(rows[0][2]), tokenHash)) return std::nullopt;
    return Player{toText(rows[0][0]), toText(rows[0][1])};
}

std::optional<Player> SqlStore::player(const std::string& id) {
    Lease db(*this);
    auto rows = db->query("SELECT id, name FROM players WHERE id = $1", {P::text(id)});
    if (rows.empty()) return std::nullopt;
    return Player{toText(rows[0][0]), toText(rows[0][1])};
}

bool SqlStore::renamePlayer(const std::string& id, const std::string& name) {
    Lease db(*this);
    // The name and the board versions change together; an unknown id changes nothing and gives
    // false.
    return inTransaction(*db, dialect_, [&] {
        if (db->execute("UPDATE players SET name = $1 WHERE id = $2",
                        {P::text(name), P::text(id)}) == 0)
            return false;
        // The boards that list the player change with the name: a kept top is read again.
        db->execute(
            "UPDATE boards SET version = version + 1 "
            "WHERE board IN (SELECT board FROM best WHERE player = $1)",
            {P::text(id)});
        return true;
    });
}

RunRecord SqlStore::submitRun(const std::string& id, const std::string& player,
                              std::string_view replay, int64_t now) {
    Lease db(*this);
    // Sending the same replay again under the same id inserts nothing, so no second job is queued
    // and the stored record comes back, with the player who sent it first and its present status.
    // Run and job are written in one transaction, so a queued run cannot be left without its job.
    return inTransaction(*db, dialect_, [&] {
        auto added = db->query(
            "INSERT INTO runs(id, player, replay, status, submitted_at) "
            "VALUES($1, $2, $3, 'queued', $4) ON CONFLICT(id) DO NOTHING RETURNING seq",
            {P::text(id), P::text(player), P::blob(replay), P::integer(now)});
        if (!added.empty()) {
            db->execute("INSERT INTO jobs(run, seq) VALUES($1, $2)",
                        {P::text(id), P::integer(toInt(added[0][0]))});
        }
        auto rows = db->query(std::string(kRunColumns) + "WHERE id = $1", {P::text(id)});
        return runFrom(rows.at(0));
    });
}

std::optional<RunRecord> SqlStore::run(const std::string& id) {
    Lease db(*this);
    auto rows = db->query(std::string(kRunColumns) + "WHERE id = $1", {P::text(id)});
    if (rows.empty()) return std::nullopt;
    return runFrom(rows[0]);
}

std::optional<std::string> SqlStore::replay(const std::string& id) {
    Lease db(*this);
    // PostgresConnection::run recognises the opening words "SELECT replay FROM" and asks for raw
    // bytes; keep them as they are, here and in claimJob.
    auto rows = db->query("SELECT replay FROM runs WHERE id = $1", {P::text(id)});
    if (rows.empty()) return std::nullopt;
    return toText(rows[0][0]);
}

std::optional<Job> SqlStore::claimJob(const std::string& worker, int64_t now,
                                      int64_t leaseSeconds) {
    Lease db(*this);
    return inTransaction(*db, dialect_, [&]() -> std::optional<Job> {
        // Takes the oldest job whose lease has run out. A new job has lease_until 0 and is free at
        // once; one claimed at 1000 for 60 seconds can be claimed again from 1060, so a worker
        // that dies does not lose it. attempts counts every claim, including those after an
        // expired lease.
        auto rows = db->query(
            "UPDATE jobs SET owner = $1, lease_until = $2, attempts = attempts + 1 "
            "WHERE run = (SELECT run FROM jobs WHERE lease_until <= $3 ORDER BY seq LIMIT 1 " +
                dialect_.skipLocked + ") RETURNING run, attempts",
            {P::text(worker), P::integer(now + leaseSeconds), P::integer(now)});
        if (rows.empty()) return std::nullopt;
        Job job;
        job.run = toText(rows[0][0]);
        job.attempts = static_cast<int>(toInt(rows[0][1]));
        auto replay = db->query("SELECT replay FROM runs WHERE id = $1", {P::text(job.run)});
        if (!replay.empty()) job.replay = toText(replay[0][0]);
        return job;
    });
}

// Returns false when the job is gone or another worker has claimed it since. An expired lease
// alone does not stop the holder: ownership changes only with the next claim.
bool SqlStore::finishJob(const std::string& run, const std::string& worker,
                         const JobOutcome& outcome) {
    Lease db(*this);
    return inTransaction(*db, dialect_, [&] {
        // Only the job's holder may finish it, once: the row goes with the outcome.
        if (db->execute("DELETE FROM jobs WHERE run = $1 AND owner = $2",
                        {P::text(run), P::text(worker)}) == 0)
            return false;
        auto rows = db->query(
            "UPDATE runs SET status = $1, reason = $2, mode = $3, day = $4, distance = $5, "
            "score = $6 WHERE id = $7 AND status = 'queued' RETURNING player, seq",
            {P::text(outcome.verified ? "verified" : "rejected"), P::text(outcome.reason),
             P::text(outcome.mode), P::text(outcome.date), P::integer(outcome.distance),
             P::integer(outcome.score), P::text(run)});
        // A rejected run keeps its reason in runs but never reaches a board.
        if (rows.empty() || !outcome.verified) return true;
        const std::string player = toText(rows[0][0]);
        const int64_t seq = toInt(rows[0][1]);
        // A verified daily run counts on two boards, "alltime" and for example "daily:2024-05-01";
        // without a date it counts on "alltime" only.
        std::vector<std::string> boards{"alltime"};
        if (outcome.mode == "daily" && !outcome.date.empty())
            boards.push_back("daily:" + outcome.date);
        const int64_t ord = orderKey(outcome.score, seq);
        for (const std::string& board : boards) {
            // Both statements on best number their parameters alike, so one list serves the two.
            const std::vector<SqlParam> params{P::text(board),
                                               P::text(player),
                                               P::text(run),
                                               P::integer(outcome.score),
                                               P::integer(outcome.distance),
                                               P::integer(seq),
                                               P::text(outcome.date),
                                               P::integer(ord)};
            // Each player has one row per board. The insert changes no row if the player is
            // already listed, and then the update replaces that row only when the new key is
            // higher. With a stored score of 500, a run of 400 changes neither best nor the
            // version, so kept snapshots stay valid.
            if (db->execute("INSERT INTO best(board, player, run, score, distance, seq, day, ord) "
                            "VALUES($1, $2, $3, $4, $5, $6, $7, $8) "
                            "ON CONFLICT(board, player) DO NOTHING",
                            params) > 0) {
                // Only a player new to the board raises total; a better run by a listed player
                // raises the version alone.
                db->execute(
                    "INSERT INTO boards(board, total, version) VALUES($1, 1, 1) "
                    "ON CONFLICT(board) DO UPDATE SET total = boards.total + 1, "
                    "version = boards.version + 1",
                    {P::text(board)});
            } else if (db->execute("UPDATE best SET run = $3, score = $4, distance = $5, "
                                   "seq = $6, day = $7, ord = $8 "
                                   "WHERE board = $1 AND player = $2 AND ord < $8",
                                   params) > 0) {
                db->execute("UPDATE boards SET version = version + 1 WHERE board = $1",
                            {P::text(board)});
            }
        }
        return true;
    });
}

int64_t SqlStore::queuedJobs() {
    Lease db(*this);
    // Jobs under a lease are counted too, since a row stays until finishJob deletes it.
    auto rows = db->query("SELECT count(*) FROM jobs", {});
    return rows.empty() ? 0 : toInt(rows[0][0]);
}

// Uses the caller's connection, as topEntries and rankOf do. Taking a second Lease while holding
// one could wait forever once every connection is in use.
int64_t SqlStore::total(SqlConnection& db, const std::string& board) {
    auto rows = db.query("SELECT total FROM boards WHERE board = $1", {P::text(board)});
    return rows.empty() ? 0 : toInt(rows[0][0]);
}

std::vector<BoardEntry> SqlStore::topEntries(SqlConnection& db, const std::string& board,
                                             int limit) {
    auto rows =
        db.query(std::string(kEntryColumns) + "WHERE b.board = $1 ORDER BY b.ord DESC LIMIT $2",
                 {P::text(board), P::integer(limit)});
    std::vector<BoardEntry> entries;
    entries.reserve(rows.size());
    int64_t rank = 0;
    // Rows come highest key first from the head of the board, so a row's position is its rank.
    for (const SqlRow& row : rows)
        entries.push_back(entryFrom(row, ++rank));
    return entries;
}

BoardPage SqlStore::top(const std::string& board, int limit) {
    Lease db(*this);
    BoardPage page;
    // With staleness turned off, or for more entries than a snapshot holds, the database is read
    // directly.
    if (rankStaleness_.count() <= 0 || limit > kTopKept) {
        page.entries = topEntries(*db, board, limit);
        page.total = total(*db, board);
        return page;
    }
    // The version is read before the entries. If the board changes in between, the snapshot
    // carries the older version and the next call reads it again, so new entries are never missed
    // behind a current version.
    auto counts = db->query("SELECT total, version FROM boards WHERE board = $1", {P::text(board)});
    if (counts.empty()) return page;
    page.total = toInt(counts[0][0]);
    const int64_t version = toInt(counts[0][1]);
    const auto now = std::chrono::steady_clock::now();
    // A shared pointer to const data: the lock covers only the lookup, and a reader keeps its
    // snapshot intact even if another thread replaces the one in the map.
    std::shared_ptr<const TopSnapshot> kept;
    {
        std::lock_guard lock(rankMutex_);
        auto it = tops_.find(board);
        if (it != tops_.end()) kept = it->second;
    }
    // The same version of the board has the same entries (a rename is a new version too).
    if (!kept || kept->version != version || now - kept->built >= rankStaleness_) {
        auto fresh = std::make_shared<TopSnapshot>();
        // Always reads kTopKept entries, whatever the limit asked for, so one snapshot serves
        // every smaller limit.
        fresh->entries = topEntries(*db, board, kTopKept);
        fresh->version = version;
        fresh->built = now;
        kept = fresh;
        std::lock_guard lock(rankMutex_);
        tops_[board] = kept;
    }
    const size_t n = std::min(kept->entries.size(), static_cast<size_t>(std::max(limit, 0)));
    page.entries.assign(kept->entries.begin(), kept->entries.begin() + static_cast<ptrdiff_t>(n));
    return page;
}

BoardPage SqlStore::around(const std::string& board, const std::string& player, int limit) {
    Lease db(*this);
    BoardPage page;
    auto counts = db->query("SELECT total, version FROM boards WHERE board = $1", {P::text(board)});
    if (counts.empty()) return page;
    page.total = toInt(counts[0][0]);
    const int64_t version = toInt(counts[0][1]);
    auto self =
        db->query(std::string(kEntryColumnsAndOrder) + "WHERE b.board = $1 AND b.player = $2",
                  {P::text(board), P::text(player)});
    // A player not on the board gets the total with no entries.
    if (self.empty() || limit <= 0) return page;
    const int64_t ord = toInt(self[0][6]);
    const int64_t rank = rankOf(*db, board, ord, version);
    // Both neighbour queries start next to the player and go outwards, so above[0] is one rank
    // better and below[0] one rank worse. Each fetches limit - 1 rows, enough to fill the page
    // from one side if the other is empty.
    auto above = db->query(std::string(kEntryColumns) +
                               "WHERE b.board = $1 AND b.ord > $2 ORDER BY b.ord ASC LIMIT $3",
                           {P::text(board), P::integer(ord), P::integer(limit - 1)});
    auto below = db->query(std::string(kEntryColumns) +
                               "WHERE b.board = $1 AND b.ord < $2 ORDER BY b.ord DESC LIMIT $3",
                           {P::text(board), P::integer(ord), P::integer(limit - 1)});
    // The player in the middle, or as near it as the ends of the board allow.
    size_t wantAbove = static_cast<size_t>(limit - 1) / 2;
    size_t wantBelow = static_cast<size_t>(limit - 1) - wantAbove;
    // Places one side cannot fill go to the other. With limit 5 and the player second of ten, each
    // side wants 2; above has only 1, so below gets 3 and the page shows ranks 1 to 5.
    if (below.size() < wantBelow) wantAbove += wantBelow - below.size();
    if (above.size() < wantAbove) wantBelow += wantAbove - above.size();
    const size_t nAbove = std::min(above.size(), wantAbove);
    const size_t nBelow = std::min(below.size(), wantBelow);
    // Counts down because above[0] is the nearest: the farthest is added first, leaving the page
    // in rank order.
    for (size_t i = nAbove; i-- > 0;)
        page.entries.push_back(entryFrom(above[i], rank - static_cast<int64_t>(i) - 1));
    page.entries.push_back(entryFrom(self[0], rank));
    for (size_t i = 0; i < nBelow; ++i)
        page.entries.push_back(entryFrom(below[i], rank + static_cast<int64_t>(i) + 1));
    return page;
}

// Gives 1 plus the number of keys on the board greater than key, which need not be on the board
// itself. version is the one the caller has just read. A snapshot of an older version still serves
// while younger than rankStaleness_, so a rank may lag behind the board by that long.
int64_t SqlStore::rankOf(SqlConnection& db, const std::string& board, int64_t key,
                         int64_t version) {
    const auto now = std::chrono::steady_clock::now();
    std::shared_ptr<const RankSnapshot> snapshot;
    bool rebuild = false;
    {
        std::unique_lock lock(rankMutex_);
        auto it = ranks_.find(board);
        if (it != ranks_.end()) snapshot = it->second;
        const bool current = snapshot && snapshot->version == version;
        const bool young = snapshot && now - snapshot->built < rankStaleness_;
        // insert succeeds for only one thread per board, and that thread does the rebuild. The
        // tests before it must come first, or a board would be marked as rebuilding with nobody to
        // clear the mark.
        if (!current && !young && rebuilding_.insert(board).second) rebuild = true;
        // A board that changed a moment ago keeps its ranks a moment longer.
        if (!current && !young) snapshot.reset();
        if (!rebuild && !snapshot) {
            // Another request is making the board's first snapshot: waiting for it is cheaper
            // than every request counting at once.
            rankBuilt_.wait_for(lock, std::chrono::seconds(5),
                                [&] { return !rebuilding_.count(board); });
            auto built = ranks_.find(board);
            if (built != ranks_.end() && built->second->version == version)
                snapshot = built->second;
        }
    }
    if (rebuild) {
        auto fresh = std::make_shared<RankSnapshot>();
        try {
            auto keys = db.query("SELECT ord FROM best WHERE board = $1 ORDER BY ord DESC",
                                 {P::text(board)});
            fresh->keys.reserve(keys.size());
            for (const SqlRow& row : keys)
                fresh->keys.push_back(toInt(row[0]));
            fresh->version = version;
            fresh->built = now;
        } catch (...) {
            // The mark is cleared on failure too; otherwise no later request could rebuild this
            // board and each would wait out the full time.
            std::lock_guard lock(rankMutex_);
            rebuilding_.erase(board);
            rankBuilt_.notify_all();
            throw;
        }
        // Held until the new snapshot is in ranks_, so the threads woken here find it there when
        // they get the lock.
        std::lock_guard lock(rankMutex_);
        rebuilding_.erase(board);
        rankBuilt_.notify_all();
        // Few boards are read at once; the oldest days' go first.
        if (ranks_.size() >= 16 && !ranks_.count(board)) ranks_.erase(ranks_.begin());
        ranks_[board] = fresh;
        snapshot = fresh;
    }
    if (snapshot) {
        // The keys run from high to low, so std::greater finds the first one not above key, and
        // its index is the number ahead. With keys 90, 70, 50, a key of 70 has one ahead and ranks
        // 2; a key of 60 ranks 3.
        const auto ahead = std::lower_bound(snapshot->keys.begin(), snapshot->keys.end(), key,
                                            std::greater<int64_t>()) -
                           snapshot->keys.begin();
        return 1 + ahead;
    }
    // Another request is making the snapshot: count, as exactly.
    return 1 + toInt(db.query("SELECT count(*) FROM best WHERE board = $1 AND ord > $2",
                              {P::text(board), P::integer(key)})
                         .at(0)[0]);
}

int64_t SqlStore::rankFor(const std::string& board, const std::string& player, int score,
                          int64_t seq) {
    Lease db(*this);
    auto counts = db->query("SELECT version FROM boards WHERE board = $1", {P::text(board)});
    // Nobody is on the board yet, so any result would be first.
    if (counts.empty()) return 1;
    const int64_t key = orderKey(score, seq);
    // Everyone ahead of the result on the board, less the player's own best when that is.
    auto own = db->query("SELECT ord FROM best WHERE board = $1 AND player = $2",
                         {P::text(board), P::text(player)});
    // A player's own better run does not count as a rival. With keys 90 (own), 80 and 70, a result
    // of 75 has two ahead, which gives 3, less one is rank 2. If the result is itself the player's
    // best, the keys are equal and nothing is taken off.
    const bool ownAhead = !own.empty() && toInt(own[0][0]) > key;
    return rankOf(*db, board, key, toInt(counts[0][0])) - (ownAhead ? 1 : 0);
}

}  // namespace tvk::board
