/*
 * Runs SQL on a SQLite file and builds an SqlStore on top of it. openSqliteStore hands the store a
 * schema, the statement that begins a write, and an opener that makes one SqliteConnection per
 * call. In a connection, query and execute both go through run, which fetches a cached statement,
 * binds the parameters, steps it to the end and resets it. Errors pass through fail, which
 * separates a database that may recover (StoreUnavailable) from a plain runtime_error.
 */
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unordered_map>

#include "board/open_store.h"
#include "board/sql_connection.h"
#include "board/sql_store.h"

namespace tvk::board {

namespace {

class SqliteConnection : public SqlConnection {
  public:
    explicit SqliteConnection(const std::string& path) {
        // NOMUTEX drops SQLite's own lock on the connection, so two threads must not use one
        // connection at the same time.
        const int rc = sqlite3_open_v2(
            path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
            nullptr);
        if (rc != SQLITE_OK) {
            // SQLite leaves the handle null when it could not allocate one, and then only the
            // result code can explain the failure.
            const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            // A failed open can still leave a handle to release, and the destructor does not run
            // when the constructor throws.
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreUnavailable("cannot open " + path + ": " + why);
        }
        // Readers never wait for the writer; a writer waits its turn for a while.
        sqlite3_busy_timeout(db_, 5000);
        execute("PRAGMA journal_mode = WAL", {});
        execute("PRAGMA synchronous = NORMAL", {});
        // SQLite keeps this setting per connection, so it is set at each open; without it the
        // schema's REFERENCES clauses may go unchecked.
        execute("PRAGMA foreign_keys = ON", {});
    }
    ~SqliteConnection() override {
        // Statements go before the handle: sqlite3_close refuses to close a connection that still
        // has unfinalized ones.
        for (auto& [sql, stmt] : statements_)
            sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlParam>& params) override {
        std::vector<SqlRow> rows;
        run(sql, params, &rows);
        return rows;
    }

    int64_t execute(std::string_view sql, const std::vector<SqlParam>& params) override {
        run(sql, params, nullptr);
        // SQLite counts the rows of the latest INSERT, UPDATE or DELETE, so the number has no
        // meaning after other statements.
        return sqlite3_changes64(db_);
    }

    bool healthy() const override { return db_ != nullptr; }

  private:
    [[noreturn]] void fail(int rc) const {
        // The message is copied before the throw, because unwinding run resets the statement.
        const std::string why = sqlite3_errmsg(db_);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED || rc == SQLITE_IOERR || rc == SQLITE_FULL ||
            rc == SQLITE_CANTOPEN)
            throw StoreUnavailable("the database is busy or unwritable: " + why);
        throw std::runtime_error("database: " + why);
    }

    // Statements are prepared once per connection and kept: the same few run all the time.
    sqlite3_stmt* prepared(std::string_view sql) {
        auto it = statements_.find(std::string(sql));
        if (it != statements_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        // The length is passed because a string_view need not end in a null. Only the first
        // statement in the text is compiled; whatever follows it is ignored.
        const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) fail(rc);
        statements_.emplace(std::string(sql), stmt);
        return stmt;
    }

    void run(std::string_view sql, const std::vector<SqlParam>& params, std::vector<SqlRow>* rows) {
        sqlite3_stmt* stmt = prepared(sql);
        int rc = SQLITE_OK;
        // Resets on every way out, a throw from fail included, so the cached statement holds no
        // locks and the next run sees no old parameters.
        struct Reset {
            sqlite3_stmt* s;
            ~Reset() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{stmt};
        for (size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers named parameters by first appearance, so the position is looked up by
            // name: in "a = $2 AND b = $1", $2 has index 1 and $1 index 2, yet params[0] still
            // reaches $1.
            const std::string name = "$" + std::to_string(i + 1);
            const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
            // A parameter the statement does not mention is skipped without an error.
            if (index == 0) continue;
            const SqlParam& p = params[i];
            switch (p.kind) {
                case SqlParam::Kind::Int:
                    rc = sqlite3_bind_int64(stmt, index, p.number);
                    break;
                case SqlParam::Kind::Text:
                    rc = sqlite3_bind_text64(stmt, index, p.bytes.data(), p.bytes.size(),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
                case SqlParam::Kind::Blob:
                    rc = sqlite3_bind_blob64(stmt, index, p.bytes.data(), p.bytes.size(),
                                             SQLITE_TRANSIENT);
                    break;
            }
            if (rc != SQLITE_OK) fail(rc);
        }
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // Without a place for rows the loop still steps to the end, so the statement takes
            // full effect.
            if (!rows) continue;
            SqlRow row;
            const int n = sqlite3_column_count(stmt);
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                    row.emplace_back();
                } else if (sqlite3_column_type(stmt, c) == SQLITE_BLOB) {
                    const void* data = sqlite3_column_blob(stmt, c);
                    const int size = sqlite3_column_bytes(stmt, c);
                    row.emplace_back(
                        std::string(static_cast<const char*>(data), static_cast<size_t>(size)));
                } else {
                    const unsigned char* text = sqlite3_column_text(stmt, c);
                    // The size is asked for after the text, since the conversion decides it: the
                    // integer 42 arrives as "42", two bytes.
                    const int size = sqlite3_column_bytes(stmt, c);
                    row.emplace_back(std::string(reinterpret_cast<const char*>(text),
                                                 static_cast<size_t>(size)));
                }
            }
            rows->push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) fail(rc);
    }

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

// Holds several statements, while a connection runs one per call, so they have to be passed
// singly. IF NOT EXISTS lets them run again on a filled database. AUTOINCREMENT keeps a seq from
// being reused, and the primary key of best allows one row per player on each board.
const char* kSqliteSchema = R"(
CREATE TABLE IF NOT EXISTS players(id TEXT PRIMARY KEY, name TEXT NOT NULL,
  token_hash TEXT NOT NULL UNIQUE, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS runs(seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE,
  player TEXT NOT NULL REFERENCES players(id), replay BLOB NOT NULL, status TEXT NOT NULL,
  reason TEXT NOT NULL DEFAULT '', mode TEXT NOT NULL DEFAULT '', day TEXT NOT NULL DEFAULT '',
  distance INTEGER NOT NULL DEFAULT 0, score INTEGER NOT NULL DEFAULT 0,
  submitted_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS jobs(run TEXT PRIMARY KEY REFERENCES runs(id), seq INTEGER NOT NULL,
  owner TEXT NOT NULL DEFAULT '', lease_until INTEGER NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS jobs_in_order ON jobs(seq);
CREATE TABLE IF NOT EXISTS best(board TEXT NOT NULL, player TEXT NOT NULL REFERENCES players(id),
  run TEXT NOT NULL REFERENCES runs(id), score INTEGER NOT NULL, distance INTEGER NOT NULL,
  seq INTEGER NOT NULL, day TEXT NOT NULL, ord INTEGER NOT NULL,
  PRIMARY KEY(board, player), UNIQUE(board, run));
CREATE INDEX IF NOT EXISTS best_in_order ON best(board, ord);
CREATE TABLE IF NOT EXISTS boards(board TEXT PRIMARY KEY, total INTEGER NOT NULL,
  version INTEGER NOT NULL DEFAULT 0)
)";

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, size_t connections,
                                       std::chrono::milliseconds rankStaleness) {
    const std::filesystem::path file(path);
    if (file.has_parent_path()) {
        std::error_code ec;
        // An error here is dropped: if the directory is really missing, opening the connection
        // fails and reports the path.
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    SqlDialect dialect;
    dialect.schema = kSqliteSchema;
    // Takes the write lock at the start, where the busy timeout applies; a transaction that reads
    // first and writes later can be refused midway.
    dialect.beginWrite = "BEGIN IMMEDIATE";
    // The opener keeps its own copy of the path, since the store may call it after this function
    // has returned.
    return std::make_unique<SqlStore>([path] { return std::make_unique<SqliteConnection>(path); },
                                      std::move(dialect), connections, rankStaleness);
}

}  // namespace tvk::board
