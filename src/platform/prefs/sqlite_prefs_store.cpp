#include "platform/prefs/sqlite_prefs_store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace tvk {

namespace {

// Marks a file as ours, so that some other SQLite file at the path is never mistaken for
// a store and written into.
constexpr int32_t kApplicationId = 0x54764b50;  // "TvKP"
constexpr int32_t kSchemaVersion = 1;

// The value column has no declared type, hence no affinity: SQLite keeps the storage
// class it was given, which is the value's type. WITHOUT ROWID since the key is the row.
constexpr const char* kCreateSql =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS prefs ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  value NOT NULL CHECK (typeof(value) IN ('integer', 'text'))"
    ") WITHOUT ROWID;"
    "PRAGMA application_id = 1417038672;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(kApplicationId == 1417038672);

// The smallest page size, hence the smallest file SQLite ever writes.
constexpr uintmax_t kSmallestDatabase = 512;

// Another instance of the game may hold the write lock for a moment.
constexpr int kBusyTimeoutMs = 1000;

// Companions SQLite keeps beside a database file. They belong to that file: left behind,
// a stale WAL would be replayed into the fresh store.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

bool isBadContent(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The log takes one line per event; SQLite's own messages (the integrity check's above
// all) may span several.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string describe(sqlite3* db, int rc) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return msg + " (code " + std::to_string(rc) + ")";
}

// Runs one statement and returns its first column of its first row as text, "" when no
// row came back; sets `rc` to the first failing result code, SQLITE_OK otherwise.
std::string queryFirst(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    std::string out;
    if (rc == SQLITE_OK) {
        int step = sqlite3_step(stmt);
        if (step == SQLITE_ROW) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            if (text) out.assign(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        } else if (step != SQLITE_DONE) {
            rc = step;
        }
    }
    sqlite3_finalize(stmt);
    return out;
}

void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // A null pointer would bind SQL NULL, which an empty string_view may carry.
    sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC,
                        SQLITE_UTF8);
}

// Picks the first `<path>.corrupt-<N>` that is free, together with its companions.
std::string freeAsideName(const std::string& path) {
    for (int n = 1;; ++n) {
        std::string candidate = path + ".corrupt-" + std::to_string(n);
        std::error_code ec;
        bool taken = fs::exists(fs::symlink_status(candidate, ec));
        for (const char* suffix : kCompanions)
            taken = taken || fs::exists(fs::symlink_status(candidate + suffix, ec));
        if (!taken) return candidate;
    }
}

// Moves the file and its companions aside; returns the new name, or "" with `err` set.
std::string moveAside(const std::string& path, std::string& err) {
    std::string aside = freeAsideName(path);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        err = ec.message();
        return {};
    }
    for (const char* suffix : kCompanions) {
        std::string companion = path + suffix;
        if (!fs::exists(fs::symlink_status(companion, ec))) continue;
        fs::rename(companion, aside + suffix, ec);
        if (ec) {
            // The database itself is aside already; a companion stuck in place would leak
            // into the fresh store, so the fresh store must not be made.
            err = "moved " + path + " to " + aside + " but not " + companion + ": " + ec.message();
            return {};
        }
    }
    return aside;
}

}  // namespace

void SqlitePrefsStore::Handles::close() {
    sqlite3_finalize(select);
    sqlite3_finalize(upsert);
    sqlite3_finalize(erase);
    sqlite3_close(db);
    *this = Handles{};
}

namespace {

// What a bad row held, for its log line.
std::string describeOdd(const char* type) {
    std::string t = type ? type : "?";
    if (t == "real") return "a real number";
    if (t == "blob") return "a blob";
    if (t == "null") return "nothing (NULL)";
    return "a value of type " + t;
}

// SQLite reads a name beginning "file:" as a URI; the path inside it is percent-encoded.
std::string fileUri(const std::string& absolutePath, const char* query) {
    static const char* hex = "0123456789abcdef";
    std::string uri = "file:";
    for (unsigned char c : absolutePath) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += char(c);
        }
    }
    return uri + "?" + query;
}

// A file we may read but not write: the file itself or its folder takes no writes (the
// folder must, for the WAL beside the file). Root may write anything but a read-only mount.
bool readOnlyFile(const std::string& file, std::string& why) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::status(file, ec))) return false;
    if (access(file.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        why = std::string("the file is read-only: ") + std::strerror(errno);
        return true;
    }
    std::string folder = fs::path(file).parent_path().string();
    if (access(folder.c_str(), W_OK | X_OK) != 0 &&
        (errno == EACCES || errno == EROFS || errno == EPERM)) {
        why = std::string("its folder is read-only: ") + std::strerror(errno);
        return true;
    }
    return false;
}

}  // namespace

void SqlitePrefsStore::prepareStore(Attempt& a, bool onDisk) {
    Handles& h = a.handles;
    int rc = SQLITE_OK;
    auto fail = [&](int code, std::string why) {
        a.failure = oneLine(std::move(why));
        a.badContent = isBadContent(code);
        h.close();
    };

    // Reading the header and schema is where a file of random bytes shows itself.
    std::string appId = queryFirst(h.db, "PRAGMA application_id", rc);
    if (rc != SQLITE_OK) return fail(rc, describe(h.db, rc));
    std::string version = queryFirst(h.db, "PRAGMA user_version", rc);
    if (rc != SQLITE_OK) return fail(rc, describe(h.db, rc));
    std::string objects = queryFirst(h.db, "SELECT count(*) FROM sqlite_schema", rc);
    if (rc != SQLITE_OK) return fail(rc, describe(h.db, rc));

    bool fresh = appId == "0" && version == "0" && objects == "0";
    bool ours =
        appId == std::to_string(kApplicationId) && version == std::to_string(kSchemaVersion);
    if (!fresh && !ours)
        return fail(SQLITE_NOTADB, "not a prefs store (application_id " + appId +
                                       ", user_version " + version + ")");

    if (ours) {
        // A row the table's CHECK forbids (written by some other tool) fails the integrity
        // check below; it alone goes, so every good value stays.
        sqlite3_stmt* bad = nullptr;
        if (sqlite3_prepare_v2(h.db,
                               "SELECT key, typeof(key), typeof(value) FROM prefs "
                               "WHERE typeof(key) <> 'text' OR "
                               "typeof(value) NOT IN ('integer', 'text')",
                               -1, &bad, nullptr) == SQLITE_OK) {
            std::vector<sqlite3_value*> keys;
            int step;
            while ((step = sqlite3_step(bad)) == SQLITE_ROW) {
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(bad, 0));
                std::string key = text ? text : "";
                std::string what =
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(bad, 1))) ==
                            "text"
                        ? describeOdd(reinterpret_cast<const char*>(sqlite3_column_text(bad, 2)))
                        : "a key that is not text";
                a.removedRows.push_back(oneLine("prefs: removed \"" + key + "\": it held " + what +
                                                ", which the store does not keep"));
                keys.push_back(sqlite3_value_dup(sqlite3_column_value(bad, 0)));
            }
            sqlite3_finalize(bad);
            int removeRc = SQLITE_OK;
            if (step == SQLITE_DONE && !keys.empty()) {
                sqlite3_stmt* del = nullptr;
                removeRc =
                    sqlite3_prepare_v2(h.db, "DELETE FROM prefs WHERE key = ?1", -1, &del, nullptr);
                for (sqlite3_value* key : keys) {
                    if (removeRc != SQLITE_OK) break;
                    sqlite3_bind_value(del, 1, key);
                    int done = sqlite3_step(del);
                    if (done != SQLITE_DONE) removeRc = done;
                    sqlite3_reset(del);
                }
                sqlite3_finalize(del);
            }
            for (sqlite3_value* key : keys)
                sqlite3_value_free(key);
            if (step != SQLITE_DONE) return fail(step, describe(h.db, step));
            if (removeRc != SQLITE_OK) {
                a.removedRows.clear();
                return fail(removeRc, "could not remove a bad row: " + describe(h.db, removeRc));
            }
        }
        std::string check = queryFirst(h.db, "PRAGMA quick_check", rc);
        if (rc != SQLITE_OK) return fail(rc, "integrity check failed: " + describe(h.db, rc));
        if (check != "ok") return fail(SQLITE_CORRUPT, "integrity check failed: " + check);
    }

    if (onDisk) {
        // WAL with synchronous=NORMAL: a commit is in the OS's hands once write() returns,
        // so it outlives a killed process, and the main file only changes at checkpoints,
        // which are synced. A power cut may lose the last commits but never tears the file.
        h.journalMode = queryFirst(h.db, "PRAGMA journal_mode = WAL", rc);
        if (rc != SQLITE_OK) return fail(rc, describe(h.db, rc));
        queryFirst(h.db, "PRAGMA synchronous = NORMAL", rc);
        if (rc != SQLITE_OK) return fail(rc, describe(h.db, rc));
    } else {
        h.journalMode = "memory";
    }

    if (fresh) {
        rc = sqlite3_exec(h.db, kCreateSql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            std::string why = describe(h.db, rc);
            sqlite3_exec(h.db, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(rc, why);
        }
    }

    // A store of ours whose table is missing or reshaped fails here: content at fault.
    auto prepare = [&](const char* sql, sqlite3_stmt** stmt) {
        int prc = sqlite3_prepare_v3(h.db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        return prc == SQLITE_ERROR ? SQLITE_CORRUPT : prc;
    };
    if ((rc = prepare("SELECT value FROM prefs WHERE key = ?1", &h.select)) != SQLITE_OK ||
        (rc = prepare("INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                      "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                      &h.upsert)) != SQLITE_OK ||
        (rc = prepare("DELETE FROM prefs WHERE key = ?1", &h.erase)) != SQLITE_OK)
        return fail(rc, "unexpected layout: " + std::string(sqlite3_errmsg(h.db)));
    sqlite3_db_config(h.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
}

SqlitePrefsStore::Attempt SqlitePrefsStore::tryOpen(const std::string& filename) {
    Attempt a;
    Handles& h = a.handles;
    auto fail = [&](int rc, std::string why) {
        a.failure = oneLine(std::move(why));
        a.badContent = isBadContent(rc);
        h.close();
        return std::move(a);
    };

    // SQLite takes a file shorter than its first page for an empty database and would
    // write over it; no database, however small, is that short.
    std::error_code ec;
    auto size = fs::file_size(filename, ec);
    if (!ec && size > 0 && size < kSmallestDatabase)
        return fail(SQLITE_NOTADB, "only " + std::to_string(size) + " bytes long");

    int rc =
        sqlite3_open_v2(filename.c_str(), &h.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return fail(rc, describe(h.db, rc));
    sqlite3_extended_result_codes(h.db, 1);
    sqlite3_busy_timeout(h.db, kBusyTimeoutMs);
    // Until the file proves to be a store, closing must not checkpoint a WAL into it or
    // delete the WAL: a file that is moved aside is kept exactly as it was found.
    sqlite3_db_config(h.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    prepareStore(a, filename != ":memory:");
    return a;
}

SqlitePrefsStore::Attempt SqlitePrefsStore::tryOpenCopy(const std::string& filename) {
    Attempt a;
    auto fail = [&](sqlite3* db, int rc, std::string why) {
        a.failure = oneLine(std::move(why));
        a.badContent = isBadContent(rc);
        sqlite3_close(db);
        a.handles.close();
        return std::move(a);
    };
    std::error_code ec;
    auto size = fs::file_size(filename, ec);
    if (!ec && size > 0 && size < kSmallestDatabase)
        return fail(nullptr, SQLITE_NOTADB, "only " + std::to_string(size) + " bytes long");

    // Read-only access still wants the WAL index beside the file; where the folder takes no
    // new file, the file is read as it stands ("immutable"), without a WAL of its own.
    sqlite3* source = nullptr;
    int rc = SQLITE_OK;
    for (const char* query : {"mode=ro", "mode=ro&immutable=1"}) {
        sqlite3_close(source);
        source = nullptr;
        rc = sqlite3_open_v2(fileUri(filename, query).c_str(), &source,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(source, 1);
            sqlite3_busy_timeout(source, kBusyTimeoutMs);
            queryFirst(source, "SELECT count(*) FROM sqlite_schema", rc);
        }
        if (rc == SQLITE_OK || isBadContent(rc)) break;
    }
    if (rc != SQLITE_OK) return fail(source, rc, describe(source, rc));
    std::string pageSize = queryFirst(source, "PRAGMA page_size", rc);
    if (rc != SQLITE_OK) return fail(source, rc, describe(source, rc));

    Handles& h = a.handles;
    rc = sqlite3_open_v2(":memory:", &h.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return fail(source, rc, describe(h.db, rc));
    sqlite3_extended_result_codes(h.db, 1);
    // A copy into memory must keep the source's page size.
    std::string setPage = "PRAGMA page_size = " + std::to_string(std::atoi(pageSize.c_str()));
    sqlite3_exec(h.db, setPage.c_str(), nullptr, nullptr, nullptr);
    sqlite3_backup* copy = sqlite3_backup_init(h.db, "main", source, "main");
    if (!copy) return fail(source, sqlite3_errcode(h.db), describe(h.db, sqlite3_errcode(h.db)));
    rc = sqlite3_backup_step(copy, -1);
    sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE) return fail(source, rc, describe(source, rc));
    sqlite3_close(source);
    prepareStore(a, false);
    return a;
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::open(const std::string& path, Log& log) {
    const std::string fallback = "; using an in-memory store, nothing will be saved";
    if (path.empty()) {
        log.error("prefs: no store path given" + fallback);
        return inMemory(log);
    }
    // SQLite reads a name starting with "file:" as a URI with options; an absolute path
    // always starts with '/'.
    std::error_code ec;
    std::string file = fs::absolute(path, ec).lexically_normal().string();
    if (ec) file = path;
    fs::create_directories(fs::path(file).parent_path(), ec);
    std::string dirError = ec ? " (could not create its folder: " + ec.message() + ")" : "";

    auto opened = [&](Attempt& a, bool persistent) {
        for (const std::string& line : a.removedRows)
            log.error(line);
        return std::unique_ptr<SqlitePrefsStore>(
            new SqlitePrefsStore(std::move(a.handles), file, persistent, log));
    };

    // Found out now rather than at every write: the values are read, the game plays on,
    // and its writes last as long as the launch.
    if (std::string why; readOnlyFile(file, why)) {
        Attempt copy = tryOpenCopy(file);
        if (!copy.failure.empty()) {
            log.error("prefs: " + file + " cannot be written (" + why +
                      ") nor read: " + copy.failure + fallback);
            return inMemory(log);
        }
        log.error("prefs: " + file + " cannot be written (" + why +
                  "); playing with the values it holds, nothing will be saved");
        return opened(copy, false);
    }

    Attempt first = tryOpen(file);
    if (!first.failure.empty() && first.badContent) {
        std::string line = "prefs: " + file + " is not a valid store: " + first.failure;
        std::string err;
        std::string aside = moveAside(file, err);
        if (aside.empty()) {
            log.error(line + "; could not move it aside: " + err + fallback);
            return inMemory(log);
        }
        Attempt fresh = tryOpen(file);
        if (!fresh.failure.empty()) {
            log.error(line + "; moved it to " + aside +
                      " but could not create a fresh store: " + fresh.failure + fallback);
            return inMemory(log);
        }
        log.error(line + "; moved it to " + aside + " and started a fresh store");
        return opened(fresh, true);
    }
    if (!first.failure.empty()) {
        // Access, not content: the file may be fine, so it stays where it is for the next
        // launch.
        log.error("prefs: cannot open " + file + ": " + first.failure + dirError + fallback);
        return inMemory(log);
    }
    log.debug("prefs: opened " + file + " (journal " + first.handles.journalMode + ")");
    return opened(first, true);
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::inMemory(Log& log) {
    Attempt a = tryOpen(":memory:");
    // Without even memory the store still answers: reads give defaults, writes are logged.
    if (!a.failure.empty()) log.error("prefs: in-memory store failed too: " + a.failure);
    return std::unique_ptr<SqlitePrefsStore>(
        new SqlitePrefsStore(std::move(a.handles), ":memory:", false, log));
}

SqlitePrefsStore::SqlitePrefsStore(Handles handles, std::string path, bool persistent, Log& log)
    : h_(std::move(handles)), path_(std::move(path)), persistent_(persistent), log_(log) {}

SqlitePrefsStore::~SqlitePrefsStore() {
    h_.close();
}

const SqlitePrefsStore::Cell& SqlitePrefsStore::lookup(std::string_view key) const {
    if (auto it = cells_.find(key); it != cells_.end()) return it->second;
    static const Cell kNone;
    if (!h_.select) return kNone;
    bindText(h_.select, 1, key);
    int rc = sqlite3_step(h_.select);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        log_.error("prefs: could not read \"" + std::string(key) + "\": " + describe(h_.db, rc));
        sqlite3_reset(h_.select);
        return kNone;
    }
    Cell cell;
    if (rc == SQLITE_ROW) {
        cell.type = sqlite3_column_type(h_.select, 0);
        if (cell.type == SQLITE_INTEGER) cell.number = sqlite3_column_int64(h_.select, 0);
        if (cell.type == SQLITE_TEXT) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(h_.select, 0));
            if (text) cell.text.assign(text, size_t(sqlite3_column_bytes(h_.select, 0)));
        }
    }
    // Reset before returning, so no read transaction stays open.
    sqlite3_reset(h_.select);
    return cells_.insert_or_assign(std::string(key), std::move(cell)).first->second;
}

void SqlitePrefsStore::remember(std::string_view key, bool written, Cell cell) {
    if (written) {
        cells_.insert_or_assign(std::string(key), std::move(cell));
    } else if (auto it = cells_.find(key); it != cells_.end()) {
        cells_.erase(it);
    }
}

void SqlitePrefsStore::reportOddValue(std::string_view key, const std::string& what) const {
    if (reported_.contains(key)) return;
    reported_.emplace(key);
    log_.error(
        oneLine("prefs: \"" + std::string(key) + "\" holds " + what + "; it reads as the default"));
}

std::optional<int32_t> SqlitePrefsStore::readInt(std::string_view key) const {
    const Cell& cell = lookup(key);
    if (cell.type == 0) return std::nullopt;
    if (cell.type != SQLITE_INTEGER) {
        reportOddValue(key, "text, not a whole number");
        return std::nullopt;
    }
    if (cell.number < std::numeric_limits<int32_t>::min() ||
        cell.number > std::numeric_limits<int32_t>::max()) {
        reportOddValue(key, std::to_string(cell.number) + ", outside the 32-bit range");
        return std::nullopt;
    }
    return static_cast<int32_t>(cell.number);
}

std::optional<std::string> SqlitePrefsStore::readString(std::string_view key) const {
    const Cell& cell = lookup(key);
    if (cell.type == 0) return std::nullopt;
    if (cell.type != SQLITE_TEXT) {
        reportOddValue(key, "a whole number, not text");
        return std::nullopt;
    }
    return cell.text;
}

bool SqlitePrefsStore::contains(std::string_view key) const {
    return lookup(key).type != 0;
}

bool SqlitePrefsStore::commitWrite(sqlite3_stmt* stmt, std::string_view key, const char* what) {
    if (!stmt) {
        log_.error(std::string("prefs: could not ") + what + " \"" + std::string(key) +
                   "\": no store");
        return false;
    }
    // Autocommit: the statement is its own transaction, committed when step returns.
    int rc = sqlite3_step(stmt);
    std::string why = rc == SQLITE_DONE ? std::string() : describe(h_.db, rc);
    sqlite3_reset(stmt);
    if (rc == SQLITE_DONE) return true;
    log_.error(std::string("prefs: could not ") + what + " \"" + std::string(key) + "\": " + why);
    return false;
}

bool SqlitePrefsStore::writeInt(std::string_view key, int32_t value) {
    if (!h_.upsert) return commitWrite(nullptr, key, "save");
    bindText(h_.upsert, 1, key);
    sqlite3_bind_int64(h_.upsert, 2, value);
    bool written = commitWrite(h_.upsert, key, "save");
    remember(key, written, {SQLITE_INTEGER, value, {}});
    return written;
}

bool SqlitePrefsStore::writeString(std::string_view key, std::string_view value) {
    if (!h_.upsert) return commitWrite(nullptr, key, "save");
    bindText(h_.upsert, 1, key);
    bindText(h_.upsert, 2, value);
    bool written = commitWrite(h_.upsert, key, "save");
    remember(key, written, {SQLITE_TEXT, 0, std::string(value)});
    return written;
}

void SqlitePrefsStore::erase(std::string_view key) {
    if (h_.erase) bindText(h_.erase, 1, key);
    remember(key, commitWrite(h_.erase, key, "delete"), {});
}

std::string defaultPrefsPath() {
    // Relative values are invalid by the XDG rules and are ignored like unset ones.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tavrik/prefs.sqlite";
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    return home + "/.local/share/tavrik/prefs.sqlite";
}

}  // namespace tvk
