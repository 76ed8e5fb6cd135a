/*
 * Runs the store's SQL on PostgreSQL through libpq and picks the database from the form of its
 * address. openStore hands addresses that start with a PostgreSQL scheme to openPostgresStore and
 * any other string to openSqliteStore as a path. openPostgresStore gives SqlStore a schema, a
 * dialect and a function that opens a PostgresConnection when the pool needs one. query and
 * execute both go through run, which binds the parameters, prepares the statement on first use and
 * returns a result that its caller must clear. A failed statement ends in fail, which throws.
 */
#include <libpq-fe.h>

#include <string>
#include <unordered_map>

#include "board/open_store.h"
#include "board/sql_connection.h"
#include "board/sql_store.h"

namespace tvk::board {

namespace {

// Owns one PGconn and the names of the statements prepared on it. Copying is deleted because two
// owners would finish the same connection twice. libpq lets one thread at a time use a PGconn;
// SqlStore keeps to that by lending a connection to one Lease at a time.
class PostgresConnection : public SqlConnection {
  public:
    explicit PostgresConnection(const std::string& address) {
        conn_ = PQconnectdb(address.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            // PQconnectdb hands back an object even for a failed attempt, and the destructor does
            // not run when a constructor throws, so it is finished here. The message belongs to
            // that object and is copied first.
            const std::string why = PQerrorMessage(conn_);
            PQfinish(conn_);
            conn_ = nullptr;
            throw StoreUnavailable("cannot reach PostgreSQL: " + why);
        }
    }
    ~PostgresConnection() override { PQfinish(conn_); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlParam>& params) override {
        PGresult* res = run(sql, params);
        std::vector<SqlRow> rows;
        const int n = PQntuples(res);
        const int columns = PQnfields(res);
        rows.reserve(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r) {
            SqlRow row;
            for (int c = 0; c < columns; ++c) {
                // PQgetvalue gives an empty string for NULL as well; only this test keeps NULL (an
                // empty optional) apart from an empty text.
                if (PQgetisnull(res, r, c)) {
                    row.emplace_back();
                } else {
                    // The length is passed because a replay's raw bytes may contain zeros, where a
                    // plain C string would end.
                    row.emplace_back(std::string(PQgetvalue(res, r, c),
                                                 static_cast<size_t>(PQgetlength(res, r, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        PQclear(res);
        return rows;
    }

    int64_t execute(std::string_view sql, const std::vector<SqlParam>& params) override {
        PGresult* res = run(sql, params);
        const char* changed = PQcmdTuples(res);
        // The count comes as text inside res, so it is parsed before PQclear: "3" gives 3, and the
        // empty text of a BEGIN or CREATE TABLE gives 0.
        const int64_t n = (changed && *changed) ? std::stoll(changed) : 0;
        PQclear(res);
        return n;
    }

    bool healthy() const override { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

  private:
    // Results come back as binary only for bytea columns' sake when a blob is asked for: the
    // statements that read replays select nothing else, so the whole result is binary then.
    PGresult* run(std::string_view sql, const std::vector<SqlParam>& params) {
        // Holds the digits that values points at. It gets its full size at once, since growing it
        // later could move the strings and leave those pointers dangling. Texts and blobs are not
        // copied: the caller's bytes must live until this call returns.
        std::vector<std::string> numbers(params.size());
        std::vector<const char*> values(params.size());
        std::vector<int> lengths(params.size());
        std::vector<int> formats(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            const SqlParam& p = params[i];
            if (p.kind == SqlParam::Kind::Int) {
                // Integers travel as decimal text, so the server reads them as whatever integer
                // type the statement implies; binary would need the exact width of INTEGER or
                // BIGINT.
                numbers[i] = std::to_string(p.number);
                values[i] = numbers[i].c_str();
                lengths[i] = static_cast<int>(numbers[i].size());
            } else {
                // libpq takes a null pointer as SQL NULL, so an empty view without data points at
                // "" to stay an empty value.
                values[i] = p.bytes.data() ? p.bytes.data() : "";
                lengths[i] = static_cast<int>(p.bytes.size());
            }
            formats[i] = p.kind == SqlParam::Kind::Text   ? 0
                         : p.kind == SqlParam::Kind::Blob ? 1
                                                          : 0;
        }
        // Text parameters go as binary too, so a text needs no terminating zero; their type is
        // still inferred from the statement.
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i].kind == SqlParam::Kind::Text) formats[i] = 1;
        // A string_view need not end in a zero, which libpq's C strings need; the copy also serves
        // as the key in prepared_.
        const std::string text(sql);
        // Matches the start of the text exactly, including case and spacing. A replay query worded
        // otherwise would get its bytea column in PostgreSQL's escaped text form instead of raw
        // bytes.
        const bool binaryResult = text.rfind("SELECT replay FROM", 0) == 0;
        // Each statement is prepared once per connection, so the server plans it once.
        auto it = prepared_.find(text);
        if (it == prepared_.end()) {
            // Names run s0, s1, s2 and so on. An entry is added only after the server accepted the
            // statement and is never removed, so the map's size is always an unused name.
            const std::string name = "s" + std::to_string(prepared_.size());
            PGresult* made = PQprepare(conn_, name.c_str(), text.c_str(),
                                       static_cast<int>(params.size()), nullptr);
            if (PQresultStatus(made) != PGRES_COMMAND_OK) fail(made);
            PQclear(made);
            it = prepared_.emplace(text, name).first;
        }
        PGresult* res =
            PQexecPrepared(conn_, it->second.c_str(), static_cast<int>(params.size()),
                           values.data(), lengths.data(), formats.data(), binaryResult ? 1 : 0);
        const ExecStatusType status = PQresultStatus(res);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return res;
        fail(res);
    }

    // Frees the result and always throws, so callers must not touch res afterwards. For example,
    // state 57P01 becomes StoreUnavailable, while a unique violation, 23505, becomes
    // std::runtime_error. A serialization failure (40001) or a deadlock (40P01) also counts as
    // unavailable, since the same work may succeed when tried again.
    [[noreturn]] void fail(PGresult* res) {
        const std::string why = PQresultErrorMessage(res);
        // Null when the error arose in libpq and not on the server; the code is then empty and
        // only the connection's status decides.
        const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        const std::string code = state ? state : "";
        PQclear(res);
        // Lost connections, a server shutting down or not yet up (classes 08 and 57) and
        // running out of resources (53) are the database being unavailable; the rest are bugs.
        if (PQstatus(conn_) != CONNECTION_OK || code.rfind("08", 0) == 0 ||
            code.rfind("57", 0) == 0 || code.rfind("53", 0) == 0 || code == "40001" ||
            code == "40P01")
            throw StoreUnavailable("PostgreSQL: " + why);
        throw std::runtime_error("PostgreSQL: " + why);
    }

    PGconn* conn_ = nullptr;
    std::unordered_map<std::string, std::string> prepared_;  // statement text to its name
};

// SqlStore::take splits this at each ";\n" and runs the pieces in one transaction, as a prepared
// statement holds a single command; a line may end in ";" only where a statement ends. The
// advisory lock comes first and lasts until that transaction ends, so processes starting together
// create the tables one after another.
const char* kPostgresSchema = R"(
SELECT pg_advisory_xact_lock(8470);
CREATE TABLE IF NOT EXISTS players(id TEXT PRIMARY KEY, name TEXT NOT NULL,
  token_hash TEXT NOT NULL UNIQUE, created_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS runs(seq BIGSERIAL PRIMARY KEY, id TEXT NOT NULL UNIQUE,
  player TEXT NOT NULL REFERENCES players(id), replay BYTEA NOT NULL, status TEXT NOT NULL,
  reason TEXT NOT NULL DEFAULT '', mode TEXT NOT NULL DEFAULT '', day TEXT NOT NULL DEFAULT '',
  distance INTEGER NOT NULL DEFAULT 0, score INTEGER NOT NULL DEFAULT 0,
  submitted_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS jobs(run TEXT PRIMARY KEY REFERENCES runs(id), seq BIGINT NOT NULL,
  owner TEXT NOT NULL DEFAULT '', lease_until BIGINT NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS jobs_in_order ON jobs(seq);
CREATE TABLE IF NOT EXISTS best(board TEXT NOT NULL, player TEXT NOT NULL REFERENCES players(id),
  run TEXT NOT NULL REFERENCES runs(id), score INTEGER NOT NULL, distance INTEGER NOT NULL,
  seq BIGINT NOT NULL, day TEXT NOT NULL, ord BIGINT NOT NULL,
  PRIMARY KEY(board, player), UNIQUE(board, run));
CREATE INDEX IF NOT EXISTS best_in_order ON best(board, ord);
CREATE TABLE IF NOT EXISTS boards(board TEXT PRIMARY KEY, total BIGINT NOT NULL,
  version BIGINT NOT NULL DEFAULT 0)
)";

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, size_t connections,
                                       std::chrono::milliseconds rankStaleness);

std::unique_ptr<Store> openPostgresStore(const std::string& address, size_t connections,
                                         std::chrono::milliseconds rankStaleness) {
    SqlDialect dialect;
    dialect.schema = kPostgresSchema;
    // Workers claiming at the same moment pass over a job row another has locked and take the next
    // one, instead of waiting for it.
    dialect.skipLocked = "FOR UPDATE SKIP LOCKED";
    dialect.beginWrite = "BEGIN";
    // The address is captured by value because the pool opens further connections long after this
    // call has returned.
    return std::make_unique<SqlStore>(
        [address] { return std::make_unique<PostgresConnection>(address); }, std::move(dialect),
        connections, rankStaleness);
}

// Only the two URL forms count; a libpq keyword string such as "host=db" is taken for an SQLite
// path.
bool isPostgresAddress(const std::string& database) {
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Store> openStore(const std::string& database, size_t connections,
                                 std::chrono::milliseconds rankStaleness) {
    if (isPostgresAddress(database)) return openPostgresStore(database, connections, rankStaleness);
    return openSqliteStore(database, connections, rankStaleness);
}

}  // namespace tvk::board
