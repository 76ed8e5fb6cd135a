#pragma once

#include <httplib.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "board/board_service.h"
#include "board/prover.h"
#include "board/store.h"
#include "board/worker.h"

namespace tvk::board::test {

// A fresh, empty store of the named backend ("Sqlite" or "Postgres"); the PostgreSQL one is
// on the server that the suite's fixture started (see tests/board/CMakeLists.txt).
// `rankLag`: how long the store may keep a board's ranks and top (none by default, so that
// every read sees the database).
std::unique_ptr<Store> openTestStore(const std::string& backend,
                                     std::chrono::milliseconds rankLag = {});

// Answers as a test scripts it, from the replay's own text:
//   "VALID score distance [mode [date]] ..." , "INVALID reason ...", anything else unreadable.
class ScriptedProver : public Prover {
  public:
    ProverVerdict prove(std::string_view replay) override;
};

// A replay the scripted prover proves valid; `tag` makes it distinct.
std::string validReplay(int score, const std::string& tag, const std::string& mode = "normal",
                        const std::string& date = "");

// The service on a free loopback port, served on a thread, with one worker to run by hand.
class RunningService {
  public:
    RunningService(Store& store, ServiceSettings settings);
    ~RunningService();
    httplib::Client client() const;
    int port() const { return service_.port(); }
    // Proves every queued run.
    void drain();

  private:
    Store& store_;
    ScriptedProver prover_;
    BoardService service_;
    Worker worker_;
    std::thread thread_;
};

// The settings a test starts from: no rate limits, short timeouts.
ServiceSettings testSettings();

}  // namespace tvk::board::test
