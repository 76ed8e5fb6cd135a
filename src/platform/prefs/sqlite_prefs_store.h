#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/prefs/prefs_store.h"
#include "platform/services/log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tvk {

// The player's saved data in one SQLite file. Each write is its own committed
// transaction in WAL mode, so a write that returned survives the process being killed and
// the file is never left torn.
class SqlitePrefsStore final : public PrefsStore {
  public:
    // Never fails: a file that is not a valid store is moved aside (kept, never deleted)
    // and a fresh one made in its place; a row the store cannot hold (a real number, a
    // blob) is removed alone. A file or folder that takes no writes is read into memory
    // and played on from there; when no file can be used at all, the store lives in
    // memory. Each of these writes one error line. `log` must outlive the store.
    static std::unique_ptr<SqlitePrefsStore> open(const std::string& path, Log& log);

    ~SqlitePrefsStore() override;

    // False after falling back to memory, or on a copy of a read-only file: nothing written
    // will outlive the process.
    bool persistent() const { return persistent_; }
    // The file in use, or ":memory:".
    const std::string& path() const { return path_; }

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
    // Either usable handles, or why the file could not be used and whether its content
    // is at fault (then it is moved aside) or only access to it (then it is left alone).
    struct Attempt {
        Handles handles;
        std::string failure;
        bool badContent = false;
        std::vector<std::string> removedRows;  // one log line per bad row taken out
    };
    static Attempt tryOpen(const std::string& filename);
    // A read-only file, copied into memory so that the game reads its values and its
    // writes land somewhere for the rest of the launch.
    static Attempt tryOpenCopy(const std::string& filename);
    // Checks that the open database is (or can become) a store, removes the rows it must
    // not hold, and prepares the statements. `onDisk` sets the journal for a file.
    static void prepareStore(Attempt& a, bool onDisk);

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
    bool commitWrite(sqlite3_stmt* stmt, std::string_view key, const char* what);
    // After a write: the key now holds `cell`, or, when the write failed, whatever the file
    // holds, read again when next asked for.
    void remember(std::string_view key, bool written, Cell cell);

    // A value of the other type, or out of range, reads as the default: said once per key.
    void reportOddValue(std::string_view key, const std::string& what) const;

    Handles h_;
    std::string path_;
    bool persistent_;
    Log& log_;
    mutable std::set<std::string, std::less<>> reported_;
    mutable std::map<std::string, Cell, std::less<>> cells_;
};

// Where the game keeps its saved data: $XDG_DATA_HOME/tavrik/prefs.sqlite, or
// $HOME/.local/share/tavrik/prefs.sqlite when XDG_DATA_HOME is unset or not absolute.
std::string defaultPrefsPath();

}  // namespace tvk
