#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tvk {

// The player's saved data in one SQLite file. Each write is its own committed
// transaction in WAL mode, so a write that returned survives the process being killed and
// the file is never left torn.
class SqlitePrefsStore final : public PrefsStore {
  public:
    // A damaged store is set aside (copied to "<path>.corrupt-N", kept, never deleted) and a
    // fresh one made in its place; a row the store cannot hold (a real number, a blob) is
    // removed alone. A store written by a newer version, or a file or folder that takes no
    // writes, is read into memory and played on from there, the file left as it is; when no
    // file can be used at all, the store lives in memory. Each of these writes one error
    // line. Null only for a file that is no store of ours at all (not an SQLite database,
    // or another program's), which is left as it is: `refusal` then says why as one line,
    // or, when not given, the log does. `log` must outlive the store.
    static std::unique_ptr<SqlitePrefsStore> open(const std::string& path, Log& log,
                                                  std::string* refusal = nullptr);

    // The file a store at `path` lives in, every link resolved, followed by the files SQLite
    // keeps beside it: what no other output may ever be written over.
    static std::vector<std::string> filesOf(const std::string& path);

    ~SqlitePrefsStore() override;

    // False after falling back to memory, or on a copy of a read-only or newer file: nothing
    // written will outlive the process.
    bool persistent() const { return persistent_; }
    // The file in use, or ":memory:".
    const std::string& path() const { return path_; }
    // Values changed but not yet in the file, since the file took no writes (a full disk);
    // they are read from memory and saved with the next write that gets through.
    size_t unsaved() const { return unsaved_.size(); }

  protected:
    std::optional<int32_t> readInt(std::string_view key) const override;
    std::optional<std::string> readString(std::string_view key) const override;
    bool writeInt(std::string_view key, int32_t value) override;
    bool writeString(std::string_view key, std::string_view value) override;
    bool contains(std::string_view key) const override;
    void erase(std::string_view key) override;

  private:
    struct Handles {
        sqlite3* db = nullptr;
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* upsert = nullptr;
        sqlite3_stmt* erase = nullptr;
        std::string journalMode;
        void close();
    };
    // What stood in the way of using a file.
    enum class Verdict {
        usable,
        access,   // access, not content: the file is left alone for a later launch
        damaged,  // a store of ours (or an SQLite file) that is damaged: it is set aside
        foreign,  // no store of ours: not an SQLite database, or another program's
        newer,    // a store of ours from a newer version: read, never written
    };
    // Either usable handles, or why the file could not be used.
    struct Attempt {
        Handles handles;
        std::string failure;
        Verdict verdict = Verdict::usable;
        int code = 0;                          // SQLite's result code behind `failure`
        int version = 0;                       // the store's user_version
        std::vector<std::string> removedRows;  // one log line per bad row taken out
    };
    static Attempt tryOpen(const std::string& filename);
    // A read-only (or newer) file, copied into memory so that the game reads its values and
    // its writes land somewhere for the rest of the launch.
    static Attempt tryOpenCopy(const std::string& filename, bool newer);
    // Checks that the open database is (or can become) a store, removes the rows it must
    // not hold, and prepares the statements, all in one transaction: a second process that
    // opens the same new file meanwhile waits and then finds a complete store. `onDisk`
    // sets the journal for a file; `newer` takes a newer version's store as it is.
    static void prepareStore(Attempt& a, bool onDisk, bool newer = false);

    SqlitePrefsStore(Handles handles, std::string path, bool persistent, Log& log);

    static std::unique_ptr<SqlitePrefsStore> inMemory(Log& log);

    // What a key holds: its column type (0 for no row) and value.
    struct Cell {
        int type = 0;
        int64_t number = 0;
        std::string text;
    };
    // The key's cell, read from the file the first time it is asked for and kept after
    // that: the launch lock keeps every other launch off the file, so only this store
    // changes it, and a read that a routine makes every frame costs no file lock. A read
    // that fails is not kept.
    const Cell& lookup(std::string_view key) const;
    // The key now holds `cell`; it is saved with every other unsaved value. False when the
    // file took nothing, in which case all of them stay in memory for the next try.
    bool save(std::string_view key, Cell cell);
    bool saveUnsaved();
    // Runs the upsert or the erase for one value: SQLITE_OK or the failing code.
    int step(sqlite3_stmt* stmt, const std::string& key, const Cell& cell);

    // A value of the other type, or out of range, reads as the default: said once per key.
    void reportOddValue(std::string_view key, const std::string& what) const;

    Handles h_;
    std::string path_;
    bool persistent_;
    Log& log_;
    mutable std::set<std::string, std::less<>> reported_;
    mutable std::map<std::string, Cell, std::less<>> cells_;
    std::set<std::string, std::less<>> unsaved_;
    bool saving_ = true;  // false from a write the file refused to one it took
};

// Where the application named `appName` keeps its saved data:
// $XDG_DATA_HOME/<appName>/prefs.sqlite, or $HOME/.local/share/<appName>/prefs.sqlite when
// XDG_DATA_HOME is unset or not absolute. A HOME that is not absolute counts as unset: the
// user's entry in the password file holds.
std::string defaultPrefsPath(std::string_view appName);

}  // namespace tvk
