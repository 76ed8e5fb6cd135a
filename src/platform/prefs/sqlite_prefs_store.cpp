#include "platform/prefs/sqlite_prefs_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/prefs/owner_only.h"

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
    "CREATE TABLE IF NOT EXISTS prefs ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  value NOT NULL CHECK (typeof(value) IN ('integer', 'text'))"
    ") WITHOUT ROWID;"
    "PRAGMA application_id = 1417038672;"
    "PRAGMA user_version = 1;";
static_assert(kApplicationId == 1417038672);

// The smallest page size, hence the smallest file SQLite ever writes.
constexpr uintmax_t kSmallestDatabase = 512;

// Another process may hold the write lock for a moment: making a new store, say.
constexpr int kBusyTimeoutMs = 5000;

// The write-ahead log is checkpointed into the file every few commits and kept to a few
// pages: every commit adds a page to it, and on a nearly full disk a log that grows to
// SQLite's default of a thousand pages would stop the saving long before the file needs
// any room.
constexpr int kCheckpointPages = 8;
constexpr int kWalBytesKept = 64 * 1024;

// The first bytes of every SQLite database.
constexpr char kSqliteMagic[] = "SQLite format 3";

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

std::string shown(const std::string& path) {
    return shownValue(path);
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

// Copies `from` to a new file `to`, synced before it returns; false with `err` set.
bool copyFile(const std::string& from, const std::string& to, std::string& err) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        err = "cannot read " + shown(from) + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    ::fstat(in, &st);
    // The copy of a store holds what the store does: it is its owner's alone.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0700);
    if (out < 0) {
        err = "cannot make " + shown(to) + ": " + std::strerror(errno);
        ::close(in);
        return false;
    }
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
        if (!ok) break;
    }
    if (ok) ok = ::fsync(out) == 0;
    int why = errno;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
        err = "cannot copy " + shown(from) + " to " + shown(to) + ": " + std::strerror(why);
        std::error_code ec;
        fs::remove(to, ec);
    }
    return ok;
}

// Sets a damaged store aside: copies the file and its companions to a free
// `<path>.corrupt-<N>`, then empties the file where it is, so that a fresh store starts
// in the same file: whatever locks it and every link to it stay with it. Returns the
// copy's name, or "" with `err` set.
std::string setAside(const std::string& path, std::string& err) {
    std::string aside = freeAsideName(path);
    if (!copyFile(path, aside, err)) return {};
    std::error_code ec;
    for (const char* suffix : kCompanions) {
        if (!fs::exists(fs::symlink_status(path + suffix, ec))) continue;
        if (!copyFile(path + suffix, aside + suffix, err)) return {};
    }
    // Companions first: a stale WAL beside the emptied file would be read into the fresh
    // store. Killed between the two, the next launch sets the same damage aside again.
    for (const char* suffix : kCompanions) {
        std::string companion = path + suffix;
        if (!fs::exists(fs::symlink_status(companion, ec))) continue;
        if (!fs::remove(companion, ec) || ec) {
            err = "copied " + shown(path) + " to " + shown(aside) + " but cannot remove " +
                  shown(companion) + ": " + ec.message();
            return {};
        }
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::fsync(fd) != 0) {
        err = "copied " + shown(path) + " to " + shown(aside) +
              " but cannot empty it: " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return {};
    }
    ::close(fd);
    return aside;
}

// What the first bytes of a file say: "" for an SQLite database (or an empty file, which
// SQLite makes one of), else why it is none.
std::string notSqlite(const std::string& filename) {
    std::error_code ec;
    auto size = fs::file_size(filename, ec);
    if (ec || size == 0) return {};
    // SQLite takes a file shorter than its first page for an empty database and would
    // write over it; no database, however small, is that short.
    if (size < kSmallestDatabase)
        return "it is not an SQLite database (only " + std::to_string(size) + " bytes long)";
    char head[sizeof kSqliteMagic] = {};
    std::ifstream in(filename, std::ios::binary);
    if (!in.read(head, sizeof head)) return {};  // unreadable: SQLite will say why
    if (std::memcmp(head, kSqliteMagic, sizeof head) != 0) return "it is not an SQLite database";
    return {};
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
    for (char ch : absolutePath) {
        const auto c = static_cast<unsigned char>(ch);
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

void SqlitePrefsStore::prepareStore(Attempt& a, bool onDisk, bool newer) {
    Handles& h = a.handles;
    int rc = SQLITE_OK;
    auto fail = [&](int code, std::string why, Verdict verdict = Verdict::access) {
        a.failure = oneLine(std::move(why));
        a.code = code;
        a.verdict = isBadContent(code) ? Verdict::damaged : verdict;
        if (h.db && !sqlite3_get_autocommit(h.db))
            sqlite3_exec(h.db, "ROLLBACK", nullptr, nullptr, nullptr);
        h.close();
    };

    // Everything from the first look at the header to the new store's last pragma is one
    // write transaction: a second launch on the same new file waits here for the first to
    // finish, rather than reading a file half made into a store and taking it for junk.
    // Taking the lock writes nothing; a file of random bytes shows itself here already.
    rc = sqlite3_exec(h.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, describe(h.db, rc));
    std::string appId = queryFirst(h.db, "PRAGMA application_id", rc);
    if (rc != SQLITE_OK) return fail(rc, describe(h.db, rc));
    std::string version = queryFirst(h.db, "PRAGMA user_version", rc);
    if (rc != SQLITE_OK) return fail(rc, describe(h.db, rc));
    std::string objects = queryFirst(h.db, "SELECT count(*) FROM sqlite_schema", rc);
    if (rc != SQLITE_OK) return fail(rc, describe(h.db, rc));
    a.version = std::atoi(version.c_str());

    const bool fresh = appId == "0" && version == "0" && objects == "0";
    const bool mine = appId == std::to_string(kApplicationId);
    if (mine && a.version > kSchemaVersion && !newer) {
        return fail(SQLITE_OK,
                    "it was saved by a newer version of the game (store version " + version + ")",
                    Verdict::newer);
    }
    const bool ours = mine && (a.version == kSchemaVersion || (newer && a.version > 0));
    if (mine && !ours) return fail(SQLITE_CORRUPT, "unknown store version " + version);
    if (!fresh && !ours)
        return fail(SQLITE_OK,
                    "it is another program's database (application_id " + appId +
                        ", user_version " + version + ")",
                    Verdict::foreign);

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

    if (fresh) {
        rc = sqlite3_exec(h.db, kCreateSql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, describe(h.db, rc));
    }
    rc = sqlite3_exec(h.db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, describe(h.db, rc));

    if (onDisk) {
        // WAL with synchronous=NORMAL: a commit is in the OS's hands once write() returns,
        // so it outlives a killed process, and the main file only changes at checkpoints,
        // which are synced. A power cut may lose the last commits but never tears the file.
        // The journal mode cannot change inside a transaction; a second launch that reads
        // the store before this finds it complete in the rollback journal's mode.
        h.journalMode = queryFirst(h.db, "PRAGMA journal_mode = WAL", rc);
        if (rc != SQLITE_OK) return fail(rc, describe(h.db, rc));
        for (const std::string& pragma :
             {std::string("PRAGMA synchronous = NORMAL"),
              "PRAGMA wal_autocheckpoint = " + std::to_string(kCheckpointPages),
              "PRAGMA journal_size_limit = " + std::to_string(kWalBytesKept)}) {
            queryFirst(h.db, pragma.c_str(), rc);
            if (rc != SQLITE_OK) return fail(rc, describe(h.db, rc));
        }
    } else {
        h.journalMode = "memory";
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
    auto fail = [&](int rc, std::string why, Verdict verdict = Verdict::access) {
        a.failure = oneLine(std::move(why));
        a.verdict = isBadContent(rc) ? Verdict::damaged : verdict;
        h.close();
        return std::move(a);
    };

    if (filename != ":memory:") {
        if (std::string why = notSqlite(filename); !why.empty())
            return fail(SQLITE_OK, why, Verdict::foreign);
    }
    // Turning a new file to the write-ahead log takes the file for itself, and SQLite
    // answers "locked" at once, without waiting, where waiting could deadlock (another
    // opener reading it at that moment): such an open starts again, for as long as the busy
    // timeout would have waited.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        int rc = sqlite3_open_v2(filename.c_str(), &h.db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) return fail(rc, describe(h.db, rc));
        sqlite3_extended_result_codes(h.db, 1);
        sqlite3_busy_timeout(h.db, kBusyTimeoutMs);
        // Until the file proves to be a store, closing must not checkpoint a WAL into it or
        // delete the WAL: a file that is set aside is kept exactly as it was found.
        sqlite3_db_config(h.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        prepareStore(a, filename != ":memory:");
        const int primary = a.code & 0xff;
        if (a.failure.empty() || (primary != SQLITE_BUSY && primary != SQLITE_LOCKED) ||
            std::chrono::steady_clock::now() >= deadline)
            return a;
        a = Attempt{};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

namespace {

// A private folder that goes with everything in it.
struct ScratchFolder {
    fs::path path;
    ScratchFolder() {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "prefs-copy-XXXXXX").string();
        if (!ec && mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

int openReadOnly(const std::string& uri, sqlite3*& db) {
    sqlite3_close(db);
    db = nullptr;
    int rc = sqlite3_open_v2(uri.c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        queryFirst(db, "SELECT count(*) FROM sqlite_schema", rc);
    }
    return rc;
}

}  // namespace

SqlitePrefsStore::Attempt SqlitePrefsStore::tryOpenCopy(const std::string& filename, bool newer) {
    Attempt a;
    sqlite3* source = nullptr;
    auto fail = [&](int rc, std::string why, Verdict verdict = Verdict::access) {
        a.failure = oneLine(std::move(why));
        a.verdict = isBadContent(rc) ? Verdict::damaged : verdict;
        sqlite3_close(source);
        a.handles.close();
        return std::move(a);
    };
    if (std::string why = notSqlite(filename); !why.empty())
        return fail(SQLITE_OK, why, Verdict::foreign);

    // Read-only access still wants the WAL index beside the file. Where the folder takes no
    // new file, a file with a WAL is read from a private copy of the two, so that what the
    // WAL holds is read too; a file without one is read as it stands ("immutable").
    int rc = openReadOnly(fileUri(filename, "mode=ro"), source);
    ScratchFolder scratch;
    if (rc != SQLITE_OK && !isBadContent(rc)) {
        std::error_code ec;
        const std::string wal = filename + "-wal";
        if (fs::file_size(wal, ec) > 0 && !ec) {
            if (scratch.path.empty())
                return fail(rc, describe(source, rc) + "; no folder to read its WAL in");
            const std::string copy = (scratch.path / "store").string();
            std::string err;
            if (!copyFile(filename, copy, err) || !copyFile(wal, copy + "-wal", err))
                return fail(rc, err);
            rc = openReadOnly(fileUri(copy, "mode=ro"), source);
        } else {
            rc = openReadOnly(fileUri(filename, "mode=ro&immutable=1"), source);
        }
    }
    if (rc != SQLITE_OK) return fail(rc, describe(source, rc));
    std::string pageSize = queryFirst(source, "PRAGMA page_size", rc);
    if (rc != SQLITE_OK) return fail(rc, describe(source, rc));

    Handles& h = a.handles;
    rc = sqlite3_open_v2(":memory:", &h.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return fail(rc, describe(h.db, rc));
    sqlite3_extended_result_codes(h.db, 1);
    // A copy into memory must keep the source's page size.
    std::string setPage = "PRAGMA page_size = " + std::to_string(std::atoi(pageSize.c_str()));
    sqlite3_exec(h.db, setPage.c_str(), nullptr, nullptr, nullptr);
    sqlite3_backup* copy = sqlite3_backup_init(h.db, "main", source, "main");
    if (!copy) return fail(sqlite3_errcode(h.db), describe(h.db, sqlite3_errcode(h.db)));
    rc = sqlite3_backup_step(copy, -1);
    sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE) return fail(rc, describe(source, rc));
    sqlite3_close(source);
    prepareStore(a, false, newer);
    return a;
}

namespace {

// SQLite resolves links to the file and keeps its companions beside the file it reaches;
// the store goes by that name too, so that every spelling of one store is one store.
std::string storeFile(const std::string& path) {
    std::error_code ec;
    fs::path file = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) file = fs::absolute(path, ec).lexically_normal();
    return ec ? path : file.string();
}

}  // namespace

std::vector<std::string> SqlitePrefsStore::filesOf(const std::string& path) {
    std::string file = storeFile(path);
    std::vector<std::string> files = {file};
    for (const char* suffix : kCompanions)
        files.push_back(file + suffix);
    return files;
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::open(const std::string& path, Log& log,
                                                         std::string* refusal) {
    const std::string fallback = "; using an in-memory store, nothing will be saved";
    if (path.empty()) {
        log.error("prefs: no store path given" + fallback);
        return inMemory(log);
    }
    // SQLite reads a name starting with "file:" as a URI with options; an absolute path
    // always starts with '/'.
    std::error_code ec;
    owner_only::createFolders(fs::absolute(path, ec).parent_path(), ec);
    std::string dirError = ec ? " (could not create its folder: " + ec.message() + ")" : "";
    const std::string file = storeFile(path);
    const std::string name = shown(file);
    // A new store is its player's alone from its first byte, and so are the files SQLite
    // keeps beside it.
    if (!fs::exists(fs::symlink_status(file, ec))) owner_only::createFile(file);

    auto opened = [&](Attempt& a, bool persistent) {
        for (const std::string& line : a.removedRows)
            log.error(line);
        // A store of ours that an earlier version left open to other users is closed to them,
        // said in one line (the files beside it took its mode when SQLite opened them); a
        // file the game only reads, or no store of ours, keeps its mode.
        if (persistent) {
            std::vector<std::string> changed;
            for (const std::string& each : filesOf(file)) {
                if (std::string line = owner_only::tighten(each); !line.empty())
                    changed.push_back(std::move(line));
            }
            if (!changed.empty())
                log.error("prefs: " + changed.front() +
                          (changed.size() > 1
                               ? " (and so were the " + std::to_string(changed.size() - 1) +
                                     " files beside it)"
                               : ""));
        }
        return std::unique_ptr<SqlitePrefsStore>(
            new SqlitePrefsStore(std::move(a.handles), file, persistent, log));
    };
    // Someone else's file is nobody's saved data: it is neither played on nor moved.
    auto refuse = [&](const Attempt& a) {
        std::string line = "prefs: " + name + " is not a saved-data file: " + a.failure +
                           "; it is left as it is (give another file with --prefs)";
        if (refusal)
            *refusal = line;
        else
            log.error(line);
        return nullptr;
    };

    // Found out now rather than at every write: the values are read, the game plays on,
    // and its writes last as long as the launch.
    if (std::string why; readOnlyFile(file, why)) {
        Attempt copy = tryOpenCopy(file, true);
        if (copy.verdict == Verdict::foreign) return refuse(copy);
        if (!copy.failure.empty()) {
            log.error("prefs: " + name + " cannot be written (" + why +
                      ") nor read: " + copy.failure + fallback);
            return inMemory(log);
        }
        log.error("prefs: " + name + " cannot be written (" + why +
                  "); playing with the values it holds, nothing will be saved");
        return opened(copy, false);
    }

    Attempt first = tryOpen(file);
    switch (first.verdict) {
        case Verdict::usable:
            log.debug("prefs: opened " + name + " (journal " + first.handles.journalMode + ")");
            return opened(first, true);
        case Verdict::foreign:
            return refuse(first);
        case Verdict::newer: {
            // Its values are the player's latest: played on, and the file kept for the
            // version that wrote it.
            const std::string line = "prefs: " + name + " was saved by a newer version of the game";
            Attempt copy = tryOpenCopy(file, true);
            if (!copy.failure.empty()) {
                log.error(line + " and cannot be read: " + copy.failure + "; it is left as it is" +
                          fallback);
                return inMemory(log);
            }
            log.error(line + " (store version " + std::to_string(first.version) +
                      "); playing with the values it holds, this version cannot save to it");
            return opened(copy, false);
        }
        case Verdict::damaged: {
            std::string line = "prefs: " + name + " is damaged: " + first.failure;
            std::string err;
            std::string aside = setAside(file, err);
            if (aside.empty()) {
                log.error(line + "; could not set it aside: " + err + fallback);
                return inMemory(log);
            }
            Attempt fresh = tryOpen(file);
            if (!fresh.failure.empty()) {
                log.error(line + "; copied it to " + shown(aside) +
                          " but could not start a fresh store: " + fresh.failure + fallback);
                return inMemory(log);
            }
            log.error(line + "; copied it to " + shown(aside) + " and started a fresh store");
            return opened(fresh, true);
        }
        case Verdict::access:
            break;
    }
    // Access, not content: the file may be fine, so it stays where it is for the next
    // launch.
    log.error("prefs: cannot open " + name + ": " + first.failure + dirError + fallback);
    return inMemory(log);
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
    // One last try for what a full disk kept in memory.
    if (!unsaved_.empty() && !saveUnsaved())
        log_.error("prefs: " + std::to_string(unsaved_.size()) +
                   " changed values were never saved to " + shown(path_));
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

int SqlitePrefsStore::step(sqlite3_stmt* stmt, const std::string& key, const Cell& cell) {
    bindText(stmt, 1, key);
    if (cell.type == SQLITE_INTEGER) sqlite3_bind_int64(stmt, 2, cell.number);
    if (cell.type == SQLITE_TEXT) bindText(stmt, 2, cell.text);
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool SqlitePrefsStore::saveUnsaved() {
    if (unsaved_.empty()) return true;
    // Autocommit for the usual single value; the values a full disk held back go in together.
    const bool several = unsaved_.size() > 1;
    int rc =
        several ? sqlite3_exec(h_.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_OK;
    for (auto it = unsaved_.begin(); rc == SQLITE_OK && it != unsaved_.end(); ++it) {
        const Cell& cell = cells_.at(*it);
        rc = step(cell.type == 0 ? h_.erase : h_.upsert, *it, cell);
    }
    if (several && rc == SQLITE_OK) rc = sqlite3_exec(h_.db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = describe(h_.db, rc);
        if (!sqlite3_get_autocommit(h_.db))
            sqlite3_exec(h_.db, "ROLLBACK", nullptr, nullptr, nullptr);
        // Said once, not at every write while the disk stays full.
        if (saving_)
            log_.error("prefs: cannot save to " + shown(path_) + ": " + why +
                       "; keeping the changes in memory and saving them once it can");
        saving_ = false;
        return false;
    }
    if (!saving_)
        log_.error("prefs: saving to " + shown(path_) + " again; the " +
                   std::to_string(unsaved_.size()) + " values kept in memory are saved");
    saving_ = true;
    unsaved_.clear();
    return true;
}

bool SqlitePrefsStore::save(std::string_view key, Cell cell) {
    if (!h_.upsert) {
        log_.error("prefs: could not save \"" + std::string(key) + "\": no store");
        return false;
    }
    // The value is the game's from now on, saved or not: reads never go back to an older one.
    auto [it, added] = cells_.insert_or_assign(std::string(key), std::move(cell));
    unsaved_.insert(it->first);
    return saveUnsaved();
}

bool SqlitePrefsStore::writeInt(std::string_view key, int32_t value) {
    return save(key, {SQLITE_INTEGER, value, {}});
}

bool SqlitePrefsStore::writeString(std::string_view key, std::string_view value) {
    return save(key, {SQLITE_TEXT, 0, std::string(value)});
}

void SqlitePrefsStore::erase(std::string_view key) {
    save(key, {});
}

std::string defaultPrefsPath(std::string_view appName) {
    // Relative values are invalid by the XDG rules and are ignored like unset ones; a
    // relative HOME too, which would put the saved data under whatever folder the game was
    // started in.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string inFolder = "/" + std::string(appName) + "/prefs.sqlite";
    if (xdg && xdg[0] == '/') return std::string(xdg) + inFolder;
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0] == '/') {
        home = env;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    return home + "/.local/share" + inFolder;
}

}  // namespace tvk
