/*
 * Runs the preference stores through one shared set of behaviour tests, then through tests of what
 * is particular to a store kept in a SQLite file or in the browser's localStorage. The shared
 * tests are typed on a small backend struct that owns a store, hands it out through store() and,
 * where there is storage behind it, loads it anew in reopen(). Trouble is observed through a
 * recording log: tests count its lines and search their text, and the backends with storage check
 * in their destructors that no unexpected line is left. File tests work in a temporary directory,
 * and the harder ones fork children, limit file sizes, damage files or change the umask, working
 * folder or environment. Such process-wide state is put back before the next test can see it.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/prefs/launch_lock.h"
#include "platform/prefs/memory_prefs_store.h"
#include "platform/prefs/sqlite_prefs_store.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/prefs/local_storage_prefs_store.h"
#endif

namespace fs = std::filesystem;
using namespace tvk;

namespace {

// Owns one new directory for the length of a scope. Declare it before a store that works inside
// it, so that the store is closed before the directory is removed.
class TempDir {
  public:
    TempDir() {
        // mkdtemp replaces the six X's in place with a unique suffix, so the template has to be a
        // writable string and is copied to path_ only after the call.
        std::string tmpl = (fs::temp_directory_path() / "tavrik-prefs-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        // The error_code overload reports a failed removal through ec instead of throwing, which
        // would end the process if it happened in a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Keeps log lines in order, with errors apart from debug lines, so a test can assert both how many
// errors were said and what they say. The lines are copied, because a string_view need not outlive
// the call.
struct RecordingLog : Log {
    std::vector<std::string> debugs, errors;
    void debug(std::string_view line) override { debugs.emplace_back(line); }
    void error(std::string_view line) override { errors.emplace_back(line); }
};

// Reads the whole file as raw bytes. A file that cannot be opened reads as an empty string, so
// comparing against known non-empty contents also proves that the file exists.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
    // bytes are in the file before the caller's next step.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Built by append: prepending to a temporary trips a false -Wrestrict in GCC 12 at -O2.
std::string keyOf(int i) {
    return std::string("K").append(std::to_string(i));
}

// The same seed gives the same bytes on every run, since the output sequence of mt19937 is fixed
// by the standard. A failure with such contents can therefore be repeated.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(rng() & 0xff);
    return out;
}

// --- The same behaviour on every backend ---------------------------------------------

struct MemoryBackend {
    MemoryPrefsStore memory;
    PrefsStore& store() { return memory; }
    void reopen() {}  // lives as long as the backend: nothing to reload
};

// Member order matters here: the store is opened with a path inside dir and with log, so both are
// declared before it. Destruction runs the other way, closing the store first, then dropping the
// log and removing the directory.
struct SqliteBackend {
    TempDir dir;
    RecordingLog log;
    std::unique_ptr<SqlitePrefsStore> file = SqlitePrefsStore::open(path(), log);

    std::string path() const { return (dir.path() / "prefs.sqlite").string(); }
    PrefsStore& store() { return *file; }
    // The old store is reset first, because a plain assignment would open the new one while the
    // old was still open on the same file. A reference obtained from store() earlier dangles after
    // this, so tests ask for it again.
    void reopen() {
        file.reset();
        file = SqlitePrefsStore::open(path(), log);
        EXPECT_TRUE(file->persistent());
    }
    // A value read as the other type is said once per key; anything else is a fault.
    size_t oddValueLines() const {
        return size_t(std::count_if(log.errors.begin(), log.errors.end(), [](const auto& e) {
            return e.find("reads as the default") != std::string::npos;
        }));
    }
    // Passes when the lines about values of the other type are the only errors. A test that
    // provokes other errors on purpose has to clear log.errors before the backend goes. The
    // message is evaluated only on a mismatch, when there is at least one line, so front() has
    // something to return.
    ~SqliteBackend() { EXPECT_EQ(log.errors.size(), oddValueLines()) << log.errors.front(); }
};

#ifdef __EMSCRIPTEN__
// Under node there is no localStorage: a stand-in with the browser's interface, whose
// items outlive the store objects as a page's outlive a reload. `refuse` makes setItem
// throw, as a full or turned-off storage does.
// clang-format off
EM_JS(void, installStorageStandIn, (), {
    var items = new Map();
    var standIn = {
        refuse: false,
        getItem: function(k) { return items.has(k) ? items.get(k) : null; },
        setItem: function(k, v) {
            if (this.refuse) throw new Error("QuotaExceededError");
            // String(v) copies what the real localStorage does: it keeps strings, whatever type is
            // handed in.
            items.set(k, String(v));
        },
        removeItem: function(k) { items.delete(k); },
    };
    Object.defineProperty(globalThis, "localStorage", {configurable: true, writable: true,
                                                      value: standIn});
});

// The int from C++ becomes a real boolean through the double negation. Only setItem looks at it,
// so reads and removals go on working while writes are refused.
EM_JS(void, refuseStorageWrites, (int refuse), { globalThis.localStorage.refuse = !!refuse; });

// Storage turned off: the first touch of localStorage throws.
EM_JS(void, turnStorageOff, (), {
    Object.defineProperty(globalThis, "localStorage", {
        configurable: true,
        get: function() { throw new Error("SecurityError"); },
    });
});

// Counts what the store tells the page about refused writes.
EM_JS(void, countPageRefusals, (), {
    Module["refusalsTold"] = 0;
    Module["onStorageRefused"] = function() { Module["refusalsTold"]++; };
});
EM_JS(int, pageRefusals, (), { return Module["refusalsTold"]; });
// clang-format on

struct LocalStorageBackend {
    RecordingLog log;
    std::unique_ptr<PrefsStore> page;
    LocalStorageBackend() {
        installStorageStandIn();
        page = LocalStoragePrefsStore::open(log, "game.");
    }
    PrefsStore& store() { return *page; }
    void reopen() {  // the page reloads: a new store over the same items
        // Same order as in the file backend: the old store is gone before the new one reads the
        // items, as after a real reload.
        page.reset();
        page = LocalStoragePrefsStore::open(log, "game.");
    }
    ~LocalStorageBackend() { EXPECT_TRUE(log.errors.empty()) << log.errors.front(); }
};
#endif

template <class Backend>
class PrefsBehaviour : public ::testing::Test {
  protected:
    // The framework builds a new fixture for each test, so each one starts with a backend of its
    // own and no saved keys.
    Backend backend;
    // Goes through the backend on each call instead of caching a reference, because reopen() may
    // replace the store object.
    PrefsStore& store() { return backend.store(); }
};

#ifdef __EMSCRIPTEN__
using Backends = ::testing::Types<MemoryBackend, SqliteBackend, LocalStorageBackend>;
#else
using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
#endif
// Each TYPED_TEST below is instantiated once per type in the list. A new backend needs only
// store(), reopen() and an entry there to be held to the same behaviour.
TYPED_TEST_SUITE(PrefsBehaviour, Backends);

TYPED_TEST(PrefsBehaviour, MissingKeysReadAsTheReadersDefault) {
    // The fixture is a dependent base class in a typed test, so its members are found only through
    // this->.
    PrefsStore& s = this->store();
    EXPECT_EQ(s.getInt("HIGHSCORE"), 0);
    EXPECT_EQ(s.getInt("HIGHSCORE", 7), 7);
    EXPECT_EQ(s.getString("RATEPOPUPPREF"), "");
    EXPECT_EQ(s.getString("RATEPOPUPPREF", "REMIND"), "REMIND");
    EXPECT_FALSE(s.hasKey("HIGHSCORE"));
}

TYPED_TEST(PrefsBehaviour, ValuesRoundTripAndSurviveReopen) {
    // Covers zero, a negative, both ends of int32_t and the empty key. HIGHSCORE and highscore
    // hold 0 and 1, so a store that folded case would return the same number for both and one of
    // the checks would fail.
    const std::vector<std::pair<std::string, int32_t>> ints = {
        {"HIGHSCORE", 0},
        {"highscore", 1},  // keys are case-sensitive
        {"SPECIALPOINTS", -1},
        {"LIFETIMESCORE", std::numeric_limits<int32_t>::max()},
        {"NUMBEROFGAMES", std::numeric_limits<int32_t>::min()},
        {"", 42},
    };
    // The string with an embedded zero is built with an explicit length of 3. Without it the
    // literal would stop at the zero and the test would store just "a".
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"EMPTY", ""},  // stored empty, distinct from missing
        {"BOUGHTITEMS", "Ring1,Ring2,"},
        {"UNICODE", "Привет, 世界, Tiếng Việt"},
        {"NUL", std::string("a\0b", 3)},
        {"LONG", std::string(20000, 'x')},
        {"sysString", "-8584789523054309280"},
    };
    PrefsStore& s = this->store();
    for (auto& [k, v] : ints)
        s.setInt(k, v);
    for (auto& [k, v] : strings)
        s.setString(k, v);
    // Pass 0 reads what was just written and then reopens at the end of the loop body, so pass 1
    // reads what the new store loaded. The reference is taken inside the loop because the previous
    // one may belong to a store that is gone.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as written" : "after reopen");
        PrefsStore& r = this->store();
        // The default 12345 is none of the stored numbers, and "default" below is none of the
        // stored strings, so a lost key cannot pass as a value that was read back.
        for (auto& [k, v] : ints)
            EXPECT_EQ(r.getInt(k, 12345), v) << "key " << k;
        for (auto& [k, v] : strings)
            EXPECT_EQ(r.getString(k, "default"), v) << "key " << k;
        // An empty string reads the same as a missing key whose default is "", so presence is
        // asked for separately.
        EXPECT_TRUE(r.hasKey("EMPTY"));
        this->backend.reopen();
    }
}

TYPED_TEST(PrefsBehaviour, TheOtherTypeReadsAsDefault) {
    PrefsStore& s = this->store();
    // The text "12" looks like a number on purpose: the stored type decides, and no conversion is
    // attempted in either direction.
    s.setString("SHOPITEMTOUSE", "12");
    s.setInt("POPUPSECONDS", 12);
    // Three rounds make six reads of the wrong type over two keys. The SQLite backend must still
    // log two lines, one per key, which is checked below.
    for (int read = 0; read < 3; ++read) {
        EXPECT_EQ(s.getInt("SHOPITEMTOUSE", -5), -5);
        EXPECT_EQ(s.getString("POPUPSECONDS", "none"), "none");
    }
    EXPECT_TRUE(s.hasKey("SHOPITEMTOUSE"));
    EXPECT_TRUE(s.hasKey("POPUPSECONDS"));
    // oddValueLines() exists on SqliteBackend alone. The condition depends on TypeParam, so the
    // branch is discarded without being instantiated for the other backends, where a plain if
    // would not compile.
    if constexpr (std::is_same_v<TypeParam, SqliteBackend>) {
        EXPECT_EQ(this->backend.oddValueLines(), 2u);
    }
}

// Walks one key through int 3, string "three" and int 4. After each change of type the old type
// must read as its default, so no value of the former type stays behind under the same key, not
// even after a reopen.
TYPED_TEST(PrefsBehaviour, WriteReplacesValueAndType) {
    PrefsStore& s = this->store();
    s.setInt("K", 3);
    s.setString("K", "three");
    EXPECT_EQ(s.getInt("K", -1), -1);
    EXPECT_EQ(s.getString("K"), "three");
    s.setInt("K", 4);
    this->backend.reopen();
    PrefsStore& r = this->store();
    EXPECT_EQ(r.getInt("K", -1), 4);
    EXPECT_EQ(r.getString("K", "none"), "none");
}

TYPED_TEST(PrefsBehaviour, DeletedKeyReadsAsMissing) {
    PrefsStore& s = this->store();
    s.setInt("TUTORIALSHOWN", 1);
    s.setString("RATEPOPUPPREF", "RATED");
    s.deleteKey("TUTORIALSHOWN");
    // Deleting a key that was never written must be harmless: the neighbouring string still reads
    // back and, on the backends with a log, no error is left.
    s.deleteKey("NEVERWRITTEN");
    this->backend.reopen();
    PrefsStore& r = this->store();
    EXPECT_FALSE(r.hasKey("TUTORIALSHOWN"));
    EXPECT_EQ(r.getInt("TUTORIALSHOWN", 9), 9);
    EXPECT_EQ(r.getString("RATEPOPUPPREF"), "RATED");
}

// Records each notification together with what the store reads back at that moment, so
// a notification that ran before the write landed would show.
struct RecordingObserver : PrefsObserver {
    using Value = std::variant<int32_t, std::string>;
    // Not owned, and it must be set before the observer is attached, since both callbacks read
    // through it.
    const PrefsStore* store = nullptr;
    std::vector<std::pair<std::string, Value>> seen, readBack;
    void onWrite(std::string_view key, int32_t v) override {
        seen.emplace_back(key, v);
        // The default is chosen to differ from the value announced: for 75 it is 0, for 0 it is 1.
        // A key still missing at this moment would then read back as something other than v.
        readBack.emplace_back(key, store->getInt(key, v == 0 ? 1 : 0));
    }
    void onWrite(std::string_view key, std::string_view v) override {
        // The view is copied into a string, because it need not stay valid once the callback has
        // returned.
        seen.emplace_back(key, std::string(v));
        readBack.emplace_back(key, store->getString(key, "not stored"));
    }
};

TYPED_TEST(PrefsBehaviour, ObserverHearsEachWriteOnceWithTheStoredValue) {
    PrefsStore& s = this->store();
    RecordingObserver obs;
    obs.store = &s;
    s.setObserver(&obs);
    s.setInt("SPECIALPOINTS", 75);
    s.setString("RATEPOPUPPREF", "DECLINE");
    s.setInt("SPECIALPOINTS", 0);
    // Reading, asking for a key and deleting one are not writes, so these three calls must add
    // nothing to what the observer saw.
    s.getInt("SPECIALPOINTS");
    s.hasKey("SPECIALPOINTS");
    s.deleteKey("RATEPOPUPPREF");
    // Detaching comes before the last write, so 99 must not be heard. It also leaves the store
    // with no pointer to obs, which is a local of this test.
    s.setObserver(nullptr);
    s.setInt("SPECIALPOINTS", 99);

    using V = RecordingObserver::Value;
    // Setting SPECIALPOINTS twice gives two entries, in the order of the calls. The second value
    // is 0, which also exercises the observer's other default.
    const std::vector<std::pair<std::string, V>> expected = {
        {"SPECIALPOINTS", V(75)},
        {"RATEPOPUPPREF", V(std::string("DECLINE"))},
        {"SPECIALPOINTS", V(0)},
    };
    EXPECT_EQ(obs.seen, expected);
    EXPECT_EQ(obs.readBack, expected);
}

// --- The file backend ----------------------------------------------------------------

struct NullLog : Log {
    void debug(std::string_view) override {}
    void error(std::string_view) override {}
};

#ifdef __EMSCRIPTEN__
// A full storage: the player's values are read as stored; what the browser refuses stays in
// this store, where the game reads it, the stored item keeps its old value, the refusal is
// said once (to the log and to the page), and the value is written once there is room.
TEST(LocalStoragePrefsStore, FullStorageReadsTheStoreAndWritesWhatItRefusedOnceThereIsRoom) {
    installStorageStandIn();
    countPageRefusals();
    RecordingLog log;
    auto earlier = LocalStoragePrefsStore::open(log, "game.");  // an earlier visit saved these
    earlier->setInt("HIGHSCORE", 5);
    earlier->setString("BOUGHTITEMS", "Candy,");

    refuseStorageWrites(true);
    // Opened while writes are already refused: opening and reading must not depend on a successful
    // write, hence no error yet.
    auto store = LocalStoragePrefsStore::open(log, "game.");
    EXPECT_EQ(store->getInt("HIGHSCORE"), 5);
    EXPECT_EQ(store->getString("BOUGHTITEMS"), "Candy,");
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();

    // Three writes are refused here, two of them to HIGHSCORE, the second with another type. The
    // store must answer with the latest value, while the log gets one line, naming the first
    // refused key.
    store->setInt("HIGHSCORE", 9);
    store->setInt("SPECIALPOINTS", 40);
    store->setString("HIGHSCORE", "nine");
    EXPECT_EQ(store->getString("HIGHSCORE"), "nine");
    EXPECT_EQ(store->getInt("SPECIALPOINTS"), 40);
    EXPECT_TRUE(store->hasKey("SPECIALPOINTS"));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("HIGHSCORE"), std::string::npos) << log.errors[0];
    EXPECT_EQ(pageRefusals(), 1);
    // open returns the common interface, while retrying, counting the waiting writes and stopping
    // exist on the concrete class, hence the cast.
    auto& page = static_cast<LocalStoragePrefsStore&>(*store);
    EXPECT_FALSE(page.retryRefusedWrites());
    // A second store over the same items shows what is really stored: still 5, although the first
    // store already answers "nine".
    EXPECT_EQ(LocalStoragePrefsStore::open(log, "game.")->getInt("HIGHSCORE"), 5)
        << "stored as it was";

    // Room again: the next write takes what waited with it.
    refuseStorageWrites(false);
    // One successful write must carry the waiting ones along. Afterwards nothing waits, and a new
    // store sees "nine", 40 and 2.
    store->setInt("NUMBEROFGAMES", 2);
    EXPECT_EQ(page.waitingWrites(), 0u);
    auto reloaded = LocalStoragePrefsStore::open(log, "game.");
    EXPECT_EQ(reloaded->getString("HIGHSCORE"), "nine");
    EXPECT_EQ(reloaded->getInt("SPECIALPOINTS"), 40);
    EXPECT_EQ(reloaded->getInt("NUMBEROFGAMES"), 2);

    // A later spell of refusals is said again; a retry alone writes it.
    refuseStorageWrites(true);
    store->deleteKey("SPECIALPOINTS");
    store->setInt("HIGHSCORE", 11);
    EXPECT_EQ(log.errors.size(), 2u);
    EXPECT_EQ(pageRefusals(), 2);
    refuseStorageWrites(false);
    EXPECT_TRUE(page.retryRefusedWrites());
    EXPECT_EQ(LocalStoragePrefsStore::open(log, "game.")->getInt("HIGHSCORE"), 11);
    EXPECT_FALSE(LocalStoragePrefsStore::open(log, "game.")->hasKey("SPECIALPOINTS"));
}

// Handed to another tab, the store tries what waited once more and then writes nothing.
TEST(LocalStoragePrefsStore, AStoreThatStoppedWritingLeavesTheItemsToTheOtherTab) {
    installStorageStandIn();
    RecordingLog log;
    auto store = LocalStoragePrefsStore::open(log, "game.");
    auto& page = static_cast<LocalStoragePrefsStore&>(*store);
    refuseStorageWrites(true);
    // This value waits in the store, since the write is refused. With room again and no further
    // write, stopWriting() is what must bring 89 into the storage, where the other store then
    // finds it.
    store->setInt("SPECIALPOINTS", 89);
    refuseStorageWrites(false);
    page.stopWriting();
    auto other = LocalStoragePrefsStore::open(log, "game.");
    EXPECT_EQ(other->getInt("SPECIALPOINTS"), 89);
    other->setInt("SPECIALPOINTS", 178);
    // Both calls come after stopWriting(), so neither may touch the items: the other store must
    // still read its own 178, not 1 and not a missing key.
    store->setInt("SPECIALPOINTS", 1);
    store->deleteKey("SPECIALPOINTS");
    EXPECT_EQ(other->getInt("SPECIALPOINTS"), 178);
}

TEST(LocalStoragePrefsStore, NoStorageAtAllKeepsValuesInMemoryWithOneError) {
    installStorageStandIn();
    turnStorageOff();
    RecordingLog log;
    auto store = LocalStoragePrefsStore::open(log, "game.");
    store->setInt("NUMBEROFGAMES", 3);
    EXPECT_EQ(store->getInt("NUMBEROFGAMES"), 3);
    // One line covers both the opening and the write, so a game without storage does not fill its
    // log.
    EXPECT_EQ(log.errors.size(), 1u);
    installStorageStandIn();
    auto again = LocalStoragePrefsStore::open(log, "game.");
    EXPECT_FALSE(again->hasKey("NUMBEROFGAMES")) << "nothing reached the storage";
}
#else
// Reads 4-byte write indices from the pipe until `want` have come or the writer is gone.
void readReports(int fd, std::string& buf, std::vector<int32_t>& out, size_t want) {
    char chunk[4096];
    while (out.size() < want) {
        // Returns 0 once every write end of the pipe is closed and the pipe is drained, and -1 on
        // an error. Both end the reading, so a writer that dies early cannot leave the test
        // waiting here.
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) return;
        buf.append(chunk, static_cast<size_t>(n));
        // A read may stop in the middle of an index. With 10 bytes buffered, 10 / 4 * 4 = 8 are
        // decoded as two indices and the other 2 wait for the next read. All whole indices are
        // taken, so out may end up longer than want.
        size_t whole = buf.size() / sizeof(int32_t) * sizeof(int32_t);
        for (size_t at = 0; at < whole; at += sizeof(int32_t)) {
            int32_t i;
            // Copying avoids reading an int32_t through a pointer into a char buffer, which would
            // break the aliasing rules.
            std::memcpy(&i, buf.data() + at, sizeof i);
            out.push_back(i);
        }
        // The incomplete tail stays in buf. That is why the caller owns the buffer and passes the
        // same one to both of its calls in a round.
        buf.erase(0, whole);
    }
}

TEST(SqlitePrefsStore, KilledWriterLosesNoReportedWrite) {
    TempDir dir;
    const std::string path = (dir.path() / "prefs.sqlite").string();
    // Collected over all rounds, so each round also checks that the writes of the earlier ones are
    // still there.
    std::vector<int32_t> reported;
    // Several rounds: each child also recovers the WAL its killed predecessor left, and
    // enough writes go by for checkpoints to run while the kill may land.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // Gives each round its own range, starting at 0, 1000000 and 2000000, so a key found later
        // comes from the round that reported it and not from a rewrite.
        const int32_t first = round * 1000000;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            try {
                NullLog log;
                auto store = SqlitePrefsStore::open(path, log);
                for (int32_t i = first;; ++i) {
                    // The order carries the test: the numbered key, then LAST, then the report. An
                    // index in the pipe therefore proves that both writes had returned before the
                    // kill.
                    store->setInt(keyOf(i), i);
                    store->setInt("LAST", i);
                    if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
                }
            } catch (...) {
            }
            // _exit skips destructors and exit handlers. Returning from the child instead would
            // run its copy of the test framework and of TempDir, which would delete the directory
            // the parent is using.
            _exit(2);
        }
        // The parent's copy of the write end has to be closed, or the pipe would never report its
        // end and the second readReports would wait forever.
        close(fds[1]);
        std::string buf;
        size_t before = reported.size();
        // Waits for 2500 new reports before killing, so the kill lands in a writer that is well
        // under way.
        readReports(fds[0], buf, reported, before + 2500);
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Whatever reached the pipe was reported by a write that had returned.
        readReports(fds[0], buf, reported, std::numeric_limits<size_t>::max());
        close(fds[0]);
        // Proves that the kill ended the child. Had it left by itself, through exit code 1 or 2,
        // the round would have shown nothing about surviving a kill.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer died early";
        ASSERT_GE(reported.size(), before + 2500);

        RecordingLog log;
        auto store = SqlitePrefsStore::open(path, log);
        EXPECT_TRUE(log.errors.empty()) << log.errors.front();
        EXPECT_TRUE(store->persistent());
        size_t lost = 0;
        for (int32_t i : reported)
            lost += store->getInt(keyOf(i), -1) != i;
        EXPECT_EQ(lost, 0u);
        // At least, not equal: the child may have stored LAST and been killed before it could
        // report that index.
        EXPECT_GE(store->getInt("LAST", -1), reported.back());
    }
}

TEST(SqlitePrefsStore, ManyFirstOpensOfOneNewFileMakeOneStore) {
    TempDir dir;
    const std::string path = (dir.path() / "prefs.sqlite").string();
    // Every child waits on the pipe, and all go at once when the parent closes it.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    constexpr int kOpeners = 16;
    std::vector<pid_t> openers;
    for (int i = 0; i < kOpeners; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each child drops its copy of the write end. If one kept it, the read below would not
            // end when the parent closes its own.
            close(go[1]);
            char c;
            (void)!read(go[0], &c, 1);
            RecordingLog log;
            auto store = SqlitePrefsStore::open(path, log);
            bool ok = store && store->persistent() && log.errors.empty();
            if (ok) store->setInt(keyOf(i), i);
            ok = ok && log.errors.empty();
            // Closed by hand, since _exit runs no destructors. It comes before the loop so that
            // lines logged while closing are printed too.
            store.reset();
            // What stood in its way, for the parent's failure to show.
            for (const std::string& e : log.errors)
                std::fprintf(stderr, "opener %d: %s\n", i, e.c_str());
            _exit(ok ? 0 : 1);
        }
        openers.push_back(pid);
    }
    close(go[0]);
    // This is the starting signal: the last write end goes, and the blocked reads in all the
    // children return at once.
    close(go[1]);
    for (pid_t pid : openers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an opener failed";
    }
    RecordingLog log;
    auto store = SqlitePrefsStore::open(path, log);
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    // Each child wrote a key of its own, so all sixteen must be found in the one file. An opener
    // that had replaced the file would have lost the others' keys.
    for (int i = 0; i < kOpeners; ++i)
        EXPECT_EQ(store->getInt(keyOf(i), -1), i);
    // An opener that took a half-made file for a damaged one would have set it aside under such a
    // name.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

TEST(SqlitePrefsStore, TheWriteAheadLogStaysAFewPages) {
    SqliteBackend backend;
    for (int i = 0; i < 500; ++i)
        backend.store().setInt("POPUPSECONDS", i);
    // Measured while the store is open, because SQLite normally removes the log when the last
    // connection closes. Without regular checkpoints, 500 commits would each append to it and pass
    // 64 KiB.
    EXPECT_LE(fs::file_size(backend.path() + "-wal"), 64u * 1024);
}

// Writes past the file sizes the files have now fail, as on a full disk, while it lives.
class NoRoomToGrow {
  public:
    NoRoomToGrow() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Writing beyond the limit raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored, the write fails with an error that the store can handle.
        signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        // Lowers the soft limit alone. The hard limit stays as it was, so the destructor may raise
        // the soft one again without privileges.
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoRoomToGrow() {
        // The limit is lifted before the signal gets its default action back. In the other order,
        // a write in between could end the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, SIG_DFL);
    }

  private:
    rlimit saved_{};
};

TEST(SqlitePrefsStore, AFullDiskStopsTheSavingWithOneLineAndLosesNothing) {
    SqliteBackend backend;
    PrefsStore& store = backend.store();
    RecordingLog& log = backend.log;
    store.setInt("HIGHSCORE", 3492);
    store.setInt("LIFETIMESCORE", 10);
    {
        // The limit holds for the whole process, so the inner block keeps it to the writes that
        // are meant to fail.
        NoRoomToGrow full;
        // Far more than the write-ahead log has room for already.
        store.setString("BOUGHTITEMS", std::string(100000, 'x') + ",");
        for (int i = 1; i <= 60; ++i)
            store.setInt("POPUPSECONDS", i);
        // Overwrites and deletes keys already saved in the file. The reads below must follow the
        // changes kept in memory, not the older rows.
        store.setInt("HIGHSCORE", 777777);
        store.deleteKey("LIFETIMESCORE");
        EXPECT_EQ(store.getInt("POPUPSECONDS"), 60);
        EXPECT_EQ(store.getInt("HIGHSCORE"), 777777);
        EXPECT_FALSE(store.hasKey("LIFETIMESCORE"));
        // One string, sixty-one ints and a deletion were asked for, and one line in all is
        // allowed.
        ASSERT_EQ(log.errors.size(), 1u) << log.errors.back();
        EXPECT_NE(log.errors[0].find("keeping the changes in memory"), std::string::npos)
            << log.errors[0];
    }
    // The first write with room again. It must bring everything held back into the file, and the
    // second line tells that saving works again.
    store.setInt("NUMBEROFGAMES", 8);
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_NE(log.errors[1].find("again"), std::string::npos) << log.errors[1];
    // Both lines were expected and are checked, so they are dropped: the backend's destructor
    // would otherwise fail on them.
    log.errors.clear();

    backend.reopen();
    // A new reference is needed, since reopen() destroyed the store that the earlier one names.
    PrefsStore& reopened = backend.store();
    EXPECT_EQ(reopened.getInt("POPUPSECONDS"), 60);
    EXPECT_EQ(reopened.getInt("HIGHSCORE"), 777777);
    EXPECT_EQ(reopened.getInt("NUMBEROFGAMES"), 8);
    EXPECT_FALSE(reopened.hasKey("LIFETIMESCORE"));
    // 100000 letters and the comma make 100001, so the large value came through whole.
    EXPECT_EQ(reopened.getString("BOUGHTITEMS").size(), 100001u);
}

#endif  // a killed process needs fork, which the browser build lacks

// Makes a valid SQLite file with someone else's table, so recognising the file format is not
// enough to accept it as a store.
void makeForeignDatabase(const fs::path& p) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE scores (name TEXT, points INTEGER);"
                           "INSERT INTO scores VALUES ('ann', 3);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// A real store whose third page is overwritten: the header and schema still read fine,
// only the integrity check sees it.
void makeDamagedStore(const fs::path& p) {
    {
        // The inner scope closes the store before the file is measured and damaged, so its rows
        // are in the main file and no longer in a write-ahead log.
        NullLog log;
        auto store = SqlitePrefsStore::open(p.string(), log);
        for (int i = 0; i < 300; ++i)
            store->setString(keyOf(i), std::string(200, 'v'));
    }
    // 300 values of 200 bytes are 60000 bytes of text, well over the 16384 required here, so the
    // overwritten page lies inside the file.
    ASSERT_GT(fs::file_size(p), 4u * 4096);
    // Opening for both reading and writing keeps the contents. Output alone would truncate the
    // file.
    std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
    // 2 * 4096 = 8192 is the start of the third 4096-byte block, which leaves the first two
    // untouched.
    f.seekp(2 * 4096);
    f << randomBytes(4096, 7);
}

TEST(SqlitePrefsStore, DamagedStoreIsSetAsideAndAFreshStoreOpens) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"damaged page", makeDamagedStore},
        {"damaged page with a stray WAL",
         [](const fs::path& p) {
             makeDamagedStore(p);
             writeFile(p.string() + "-wal", randomBytes(1000, 2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = dir.path() / "prefs.sqlite";
        c.make(path);
        // Taken before the store is opened, as opening moves the damaged file away and puts a new
        // one in its place.
        const std::string original = readFile(path);
        const bool hadWal = fs::exists(path.string() + "-wal");
        const std::string originalWal = hadWal ? readFile(path.string() + "-wal") : "";

        RecordingLog log;
        auto store = SqlitePrefsStore::open(path.string(), log);
        ASSERT_NE(store, nullptr);
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find("prefs.sqlite.corrupt-1"), std::string::npos) << log.errors[0];
        EXPECT_EQ(log.errors[0].find('\n'), std::string::npos) << log.errors[0];
        const fs::path aside = path.string() + ".corrupt-1";
        EXPECT_EQ(readFile(aside), original);
        if (hadWal) {
            // The stray log has to move along with its database. Left behind, it would lie beside
            // the fresh store under the name of that store's own log.
            EXPECT_EQ(readFile(aside.string() + "-wal"), originalWal);
        }
        EXPECT_TRUE(store->persistent());
        // K1 was among the 300 keys of the damaged store, so its absence shows that the new one
        // starts empty.
        EXPECT_FALSE(store->hasKey("K1"));
        store->setInt("HIGHSCORE", 5);
        store.reset();

        // A separate log shows that the second opening is silent: the damage was dealt with once
        // and the replacement is an ordinary store.
        RecordingLog again;
        store = SqlitePrefsStore::open(path.string(), again);
        EXPECT_TRUE(again.errors.empty()) << again.errors.front();
        EXPECT_EQ(store->getInt("HIGHSCORE"), 5);
    }
}

TEST(SqlitePrefsStore, AFileThatIsNoStoreOfOursIsLeftAsItIs) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"notes", [](const fs::path& p) { writeFile(p, "buy milk\n"); }},
        {"random bytes", [](const fs::path& p) { writeFile(p, randomBytes(8192, 1)); }},
        {"another program's database", makeForeignDatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = dir.path() / "notes.txt";
        c.make(path);
        const std::string original = readFile(path);
        RecordingLog log;
        // A null result, unlike the fallback to memory used elsewhere: the caller learns that the
        // path names somebody else's file.
        EXPECT_EQ(SqlitePrefsStore::open(path.string(), log), nullptr);
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find("is not a saved-data file"), std::string::npos)
            << log.errors[0];
        EXPECT_EQ(readFile(path), original);
        // Nothing beside it either: no copy set aside, no journal.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
}

TEST(SqlitePrefsStore, ANewerVersionsStoreIsPlayedOnAndNeverWritten) {
    TempDir dir;
    const fs::path path = dir.path() / "prefs.sqlite";
    {
        NullLog quiet;
        auto store = SqlitePrefsStore::open(path.string(), quiet);
        store->setInt("HIGHSCORE", 777);
        store->setString("SHOPITEMTOUSE", "Gold");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // user_version is a number SQLite keeps in the file header for the application's own use.
    // Raising it is enough to make the store look newer while its rows stay readable.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // Read after sqlite3_close, so the raised version is part of the bytes compared at the end.
    const std::string original = readFile(path);

    RecordingLog log;
    auto store = SqlitePrefsStore::open(path.string(), log);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("HIGHSCORE"), 777);
    EXPECT_EQ(store->getString("SHOPITEMTOUSE"), "Gold");
    // Five writes to a store that cannot save must all work in memory, without adding a line for
    // each.
    for (int i = 0; i < 5; ++i)
        store->setInt("NUMBEROFGAMES", i);
    EXPECT_EQ(store->getInt("NUMBEROFGAMES"), 4);
    EXPECT_FALSE(store->persistent());
    // Closed before the checks, so that a write or a log line made while closing would be caught
    // as well.
    store.reset();
    ASSERT_EQ(log.errors.size(), 1u) << "said once, at the start";
    EXPECT_NE(log.errors[0].find("newer version"), std::string::npos) << log.errors[0];
    EXPECT_NE(log.errors[0].find("cannot save"), std::string::npos) << log.errors[0];
    EXPECT_EQ(readFile(path), original);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

TEST(SqlitePrefsStore, EarlierAsideFilesAreKept) {
    TempDir dir;
    const fs::path path = dir.path() / "prefs.sqlite";
    // Occupies the first number, so the damaged file has to go to corrupt-2 and the older copy
    // keeps its contents.
    writeFile(path.string() + ".corrupt-1", "older");
    makeDamagedStore(path);
    const std::string damaged = readFile(path);
    RecordingLog log;
    auto store = SqlitePrefsStore::open(path.string(), log);
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(readFile(path.string() + ".corrupt-1"), "older");
    EXPECT_EQ(readFile(path.string() + ".corrupt-2"), damaged);
}

TEST(SqlitePrefsStore, UnusableLocationFallsBackToMemory) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> make;  // returns the store path
        const char* untouched;                          // what must be left as it was
    };
    // In the first case a plain file stands where a folder is needed, so nothing can be created
    // below it. In the second the path itself is a folder, and the entry inside it shows whether
    // it was removed or replaced.
    const Case cases[] = {
        {"folder cannot be created",
         [](const fs::path& d) {
             writeFile(d / "blocker", "x");
             return d / "blocker" / "tavrik" / "prefs.sqlite";
         },
         "blocker"},
        {"path is a folder",
         [](const fs::path& d) {
             fs::create_directories(d / "prefs.sqlite" / "inside");
             return d / "prefs.sqlite";
         },
         "prefs.sqlite/inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = c.make(dir.path());
        RecordingLog log;
        auto store = SqlitePrefsStore::open(path.string(), log);
        EXPECT_EQ(log.errors.size(), 1u);
        EXPECT_FALSE(store->persistent());
        store->setString("RATEPOPUPPREF", "RATED");
        EXPECT_EQ(store->getString("RATEPOPUPPREF"), "RATED");
        // Still the one line from opening: writing to the fallback store must not complain again.
        EXPECT_EQ(log.errors.size(), 1u);
        EXPECT_TRUE(fs::exists(dir.path() / c.untouched));
    }
}

TEST(SqlitePrefsStore, CreatesMissingFoldersAndTakesNamesLiterally) {
    TempDir dir;
    const fs::path nested = dir.path() / "data" / "tavrik" / "prefs.sqlite";
    RecordingLog log;
    EXPECT_TRUE(SqlitePrefsStore::open(nested.string(), log)->persistent());
    EXPECT_TRUE(fs::exists(nested));

    // A relative name that looks like a URI must still be a plain file, never an
    // in-memory or read-only database chosen by its query string.
    const fs::path cwd = fs::current_path();
    // A relative name resolves against the working folder, which is moved into the temporary
    // directory for this. It is restored right after the write, before the checks and before the
    // directory is removed.
    fs::current_path(dir.path());
    auto store = SqlitePrefsStore::open("file:prefs?mode=memory", log);
    store->setInt("HIGHSCORE", 1);
    fs::current_path(cwd);
    EXPECT_TRUE(store->persistent());
    EXPECT_TRUE(fs::exists(dir.path() / "file:prefs?mode=memory"));
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

#ifndef __EMSCRIPTEN__
// The saved data holds a board's token: only its owner may read it, whatever the umask.
// (The browser keeps its saved data in the page's storage, where files have no owner.)
class OwnerOnly : public ::testing::Test {
  protected:
    // Under 022 a file created with the usual 0666 comes out as 0644, readable by others. A mode
    // of 0600 in these tests therefore has to come from the store and not from the umask of
    // whoever runs them.
    void SetUp() override { old_ = ::umask(022); }
    void TearDown() override { ::umask(old_); }
    static unsigned modeOf(const fs::path& p) {
        struct stat st {};
        // lstat looks at the entry itself and does not follow a symbolic link. A failure gives
        // 01000, which lies outside the 0777 mask, so a missing file can never match an expected
        // mode.
        return ::lstat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 01000;
    }
    static std::vector<fs::path> filesOf(const fs::path& store) {
        std::vector<fs::path> files;
        // The store names the files that can belong to it, and those that exist now are kept, so
        // callers must also check that enough were found before looping over them.
        for (const std::string& f : SqlitePrefsStore::filesOf(store.string()))
            if (fs::exists(f)) files.emplace_back(f);
        return files;
    }

  private:
    mode_t old_ = 0;
};

TEST_F(OwnerOnly, ANewStoreAndTheFilesBesideItAreTheOwnersAlone) {
    TempDir dir;
    const fs::path folder = dir.path() / "data" / "tavrik";
    const fs::path path = folder / "prefs.sqlite";
    RecordingLog log;
    auto store = SqlitePrefsStore::open(path.string(), log);
    ASSERT_TRUE(store->persistent());
    store->setString("board.token", std::string(64, 'a'));
    // Listed while the store is open, since the write-ahead log and its index normally vanish when
    // it closes.
    const std::vector<fs::path> files = filesOf(path);
    ASSERT_GE(files.size(), 3u) << "the WAL and its index are beside the file";
    for (const fs::path& f : files)
        EXPECT_EQ(modeOf(f), 0600u) << f;
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder.parent_path()), 0700u);
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();

    // The launch lock, which makes the file first when the game starts, makes it the same.
    const fs::path other = dir.path() / "more" / "prefs.sqlite";
    LaunchLock::Outcome outcome;
    auto lock = LaunchLock::acquire(other.string(), outcome);
    ASSERT_EQ(outcome, LaunchLock::Outcome::held);
    EXPECT_EQ(modeOf(other), 0600u);
    EXPECT_EQ(modeOf(other.parent_path()), 0700u);
}

TEST_F(OwnerOnly, AStoreOpenToOthersIsClosedToThemOnceAndNoOtherFileIs) {
    TempDir dir;
    const fs::path path = dir.path() / "prefs.sqlite";
    RecordingLog first;
    // Stays open through the test, so the files beside the store are still there when the second
    // store opens and has to restrict them.
    auto writer = SqlitePrefsStore::open(path.string(), first);
    writer->setString("board.token", std::string(64, 'a'));
    const std::vector<fs::path> files = filesOf(path);
    ASSERT_GE(files.size(), 3u);
    for (const fs::path& f : files)
        fs::permissions(f, fs::perms(0644));

    RecordingLog log;
    auto store = SqlitePrefsStore::open(path.string(), log);
    ASSERT_TRUE(store->persistent());
    EXPECT_EQ(store->getString("board.token"), std::string(64, 'a'));
    for (const fs::path& f : files)
        EXPECT_EQ(modeOf(f), 0600u) << f;
    // Three or more files were open to others, yet one line covers them all, giving the old mode
    // and mentioning the files beside the store.
    ASSERT_EQ(log.errors.size(), 1u) << "said once";
    EXPECT_NE(log.errors[0].find("0644"), std::string::npos) << log.errors[0];
    EXPECT_NE(log.errors[0].find("files beside it"), std::string::npos) << log.errors[0];
    RecordingLog again;
    store.reset();
    store = SqlitePrefsStore::open(path.string(), again);
    EXPECT_TRUE(again.errors.empty()) << again.errors.front();

    // A damaged store open to others: the copy set aside holds what it held, so it is the
    // owner's alone too, and so is the fresh store in its place.
    const fs::path damaged = dir.path() / "damaged.sqlite";
    makeDamagedStore(damaged);
    fs::permissions(damaged, fs::perms(0644));
    EXPECT_NE(SqlitePrefsStore::open(damaged.string(), log), nullptr);
    EXPECT_EQ(modeOf(damaged.string() + ".corrupt-1"), 0600u);
    EXPECT_EQ(modeOf(damaged), 0600u);

    // A file that is no store of ours keeps its mode.
    const fs::path notes = dir.path() / "notes.txt";
    // Refusing a file must have no side effects, and that includes its permissions: 0644 before
    // and after.
    writeFile(notes, "buy milk\n");
    fs::permissions(notes, fs::perms(0644));
    EXPECT_EQ(SqlitePrefsStore::open(notes.string(), log), nullptr);
    EXPECT_EQ(modeOf(notes), 0644u);
}
#endif

TEST(SqlitePrefsStore, DefaultPathFollowsXdgDataHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        std::string expected;
    };
    // A relative HOME is no home: the password file's holds, never the current folder.
    // (The browser's runtime has no password file: there it is no home at all.)
    const passwd* pw = getpwuid(getuid());
    // Without a password entry or a home folder in it, the prefix is empty and the expected path
    // starts at /.local.
    const std::string account =
        std::string(pw && pw->pw_dir ? pw->pw_dir : "") + "/.local/share/game/prefs.sqlite";
    // An absolute XDG_DATA_HOME wins. Empty, unset or relative, it is passed over for HOME, so
    // "relative/data" with "/h" gives /h/.local/share/game/prefs.sqlite. When HOME is relative
    // too, the account's folder is used.
    const Case cases[] = {
        {"/x/data", "/h", "/x/data/game/prefs.sqlite"},
        {"", "/h", "/h/.local/share/game/prefs.sqlite"},
        {nullptr, "/h", "/h/.local/share/game/prefs.sqlite"},
        {"relative/data", "/h", "/h/.local/share/game/prefs.sqlite"},
        {nullptr, "relative/home", account},
        {"relative/data", ".", account},
    };
    // Copies the value, because the pointer from getenv may become invalid once setenv changes the
    // variable. An unset variable becomes nullopt, which keeps it distinct from one set to an
    // empty string.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    };
    const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    for (const Case& c : cases) {
        restore("XDG_DATA_HOME", c.xdg ? std::optional<std::string>(c.xdg) : std::nullopt);
        setenv("HOME", c.home, 1);
        // EXPECT and not ASSERT: a failed case must not leave the function before the two restore
        // calls below, or later tests would run with a changed environment.
        EXPECT_EQ(defaultPrefsPath("game"), c.expected)
            << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "unset");
    }
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

}  // namespace
