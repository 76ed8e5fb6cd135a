/*
 * Gives the board tests an empty SQLite or PostgreSQL store, a prover whose verdict is written in
 * the replay's own words, and a live HTTP service to call. validReplay writes the word order that
 * ScriptedProver::prove reads, so a change to one needs the same change in the other.
 * RunningService serves requests on its own thread, while proving waits until a test calls drain.
 * It keeps a reference to the store, which must therefore outlive it.
 */
#include "board_fixture.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/open_store.h"

namespace tvk::board::test {

namespace {

std::string postgresAddress() {
    const char* dir = std::getenv("TAVRIK_BOARD_PG_DIR");
    if (!dir || !*dir) {
        ADD_FAILURE() << "TAVRIK_BOARD_PG_DIR is not set: run the PostgreSQL suite through ctest, "
                         "whose fixture starts the server (scripts/board-test-postgres)";
        return {};
    }
    std::ifstream in(std::string(dir) + "/address");
    std::string address;
    std::getline(in, address);
    if (address.empty())
        ADD_FAILURE() << "no PostgreSQL server was started in " << dir
                      << " (scripts/board-test-postgres start failed?)";
    return address;
}

void emptyPostgres(const std::string& address) {
    PGconn* c = PQconnectdb(address.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        ADD_FAILURE() << "cannot reach the test's PostgreSQL: " << PQerrorMessage(c);
    } else {
        // PQexec runs both statements as one transaction and returns the last result, or the first
        // error, so a failed DROP is reported below too.
        PGresult* r = PQexec(c, "DROP SCHEMA public CASCADE; CREATE SCHEMA public");
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            ADD_FAILURE() << "cannot empty the test database: " << PQresultErrorMessage(r);
        PQclear(r);
    }
    // Needed after a failed connection as well, since PQconnectdb allocates the object either way.
    PQfinish(c);
}

}  // namespace

std::unique_ptr<Store> openTestStore(const std::string& backend,
                                     std::chrono::milliseconds rankLag) {
    if (backend == "Postgres") {
        const std::string address = postgresAddress();
        if (address.empty()) return nullptr;
        emptyPostgres(address);
        return openStore(address, 16, rankLag);
    }
    // The folders go when the suite ends, after every store in them has closed.
    static struct Folders {
        // The process id keeps test programs that run at the same time in separate folders.
        std::filesystem::path root = std::filesystem::temp_directory_path() /
                                     ("tavrik-board-test-" + std::to_string(getpid()));
        int count = 0;
        ~Folders() {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        }
    } folders;
    const auto dir = folders.root / std::to_string(++folders.count);
    std::filesystem::remove_all(dir);
    return openStore((dir / "board.sqlite").string(), 16, rankLag);
}

ProverVerdict ScriptedProver::prove(std::string_view replay) {
    std::istringstream in{std::string(replay)};
    std::string word;
    in >> word;
    ProverVerdict v;
    if (word == "VALID") {
        v.kind = ProverVerdict::Kind::Valid;
        in >> v.score >> v.distance >> v.mode >> v.date;
        // The dash holds the place of an empty field, which >> could not read: it would skip the
        // gap and take the next word.
        if (v.mode == "-") v.mode.clear();
        if (v.date == "-") v.date.clear();
    } else if (word == "INVALID") {
        v.kind = ProverVerdict::Kind::Invalid;
        std::getline(in >> std::ws, v.reason);
    } else {
        v.kind = ProverVerdict::Kind::Unreadable;
        v.reason = "not a replay";
    }
    return v;
}

// validReplay(50, "x") gives "VALID 50 53 normal - x". prove stops after the date, so the tag only
// makes the bytes differ.
std::string validReplay(int score, const std::string& tag, const std::string& mode,
                        const std::string& date) {
    return "VALID " + std::to_string(score) + " " + std::to_string(score + 3) + " " + mode + " " +
           (date.empty() ? "-" : date) + " " + tag;
}

ServiceSettings testSettings() {
    ServiceSettings s;
    s.addressRate = 0;
    s.tokenRate = 0;
    s.limits.threads = 8;
    s.limits.requestSeconds = 2;
    s.limits.idleSeconds = 2;
    return s;
}

RunningService::RunningService(Store& store, ServiceSettings settings)
    : store_(store),
      service_(store, std::move(settings)),
      worker_(store, prover_, "test-worker", WorkerSettings{},
              [] { return static_cast<int64_t>(time(nullptr)); }) {
    std::string error;
    if (!service_.bindTo("127.0.0.1", 0, error)) ADD_FAILURE() << error;
    thread_ = std::thread([this] { service_.serve(); });
}

RunningService::~RunningService() {
    // join waits for serve() to return, so the stop has to come first.
    service_.stop();
    thread_.join();
}

httplib::Client RunningService::client() const {
    httplib::Client c("127.0.0.1", service_.port());
    c.set_read_timeout(5);
    c.set_connection_timeout(2);
    return c;
}

void RunningService::drain() {
    // The worker runs in the caller's thread, one runOnce after another until it returns false.
    while (worker_.runOnce()) {
    }
}

}  // namespace tvk::board::test
