// tavrik-board: the online board's service. With no options it keeps its database in the
// XDG data folder and listens on 127.0.0.1:8470, proving runs on worker threads of its own.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/board_service.h"
#include "board/open_store.h"
#include "board/prover.h"
#include "board/secrets.h"
#include "board/worker.h"

namespace {

using namespace tvk::board;

// The text only describes the defaults. The address, role and worker count are set in main, and
// the others come from the settings structs, so a changed default has to be changed here too.
const char* kUsage =
    "usage: tavrik-board [options]\n"
    "  --db PATH|postgresql://...   the database (default: a SQLite file in the XDG data folder)\n"
    "  --listen HOST:PORT           where the API listens (default 127.0.0.1:8470)\n"
    "  --role all|api|worker        serve the API, prove runs, or both (default all)\n"
    "  --web-root DIR               the browser build, served under /play/ for WATCH\n"
    "  --game-origin ORIGIN         the game page's origin allowed to call the API (CORS)\n"
    "  --trusted-proxy ADDRESS      a load balancer whose X-Forwarded-For names the client\n"
    "  --workers N                  proving threads (default 2)\n"
    "  --lease SECONDS              how long a worker holds a job it took (default 60)\n"
    "  --threads N                  connections served at once (default 32)\n"
    "  --connections-per-address N  open connections from one address (default 32, 0: any)\n"
    "  --request-seconds N          time to send a request's header and body (default 10)\n"
    "  --rate-per-address R         requests a second from one address (default 20, 0: any)\n"
    "  --rate-per-token R           submissions a second with one token (default 0.5, 0: any)\n";

// A relative XDG_DATA_HOME is ignored, and an empty HOME counts as unset. With HOME=/home/u and no
// XDG folder the result is /home/u/.local/share/tavrik/board.sqlite; with neither, the path starts
// in the working directory.
std::string defaultDatabase() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        base = ".";
    }
    return base + "/tavrik/board.sqlite";
}

// Takes the text only if strtod consumed all of it: "8x" stops at the x and fails. Empty text
// would also end on the terminator, so it is tested by itself. The last comparison refuses
// negatives and NaN. Fractions pass, and callers that cast to int drop them: --workers 2.5 gives
// 2.
bool parseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string database = defaultDatabase();
    std::string host = "127.0.0.1";
    int port = 8470;
    std::string role = "all";
    int workers = 2;
    WorkerSettings workerSettings;
    ServiceSettings settings;

    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Every option but help takes a value, so a last argument standing alone is an error,
        // whether or not its name is known.
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "tavrik-board: unknown option or missing value: %s\n%s", a.c_str(),
                         kUsage);
            return 2;
        }
        const std::string& v = args[++i];
        double n = 0;
        bool ok = true;
        if (a == "--db") {
            database = v;
        } else if (a == "--listen") {
            // The last colon parts host from port, since an IPv6 host has colons of its own:
            // "[::1]:8470" gives "[::1]" and 8470, and the brackets are then taken off.
            const size_t colon = v.rfind(':');
            ok = colon != std::string::npos && parseNumber(v.substr(colon + 1), n) && n < 65536;
            if (ok) {
                host = v.substr(0, colon);
                if (host.size() > 2 && host.front() == '[' && host.back() == ']')
                    host = host.substr(1, host.size() - 2);
                port = static_cast<int>(n);
            }
        } else if (a == "--role") {
            role = v;
            ok = role == "all" || role == "api" || role == "worker";
        } else if (a == "--web-root") {
            settings.webRoot = v;
        } else if (a == "--game-origin") {
            settings.gameOrigin = v;
        } else if (a == "--trusted-proxy") {
            // From here on the number is parsed inside the condition. A bad one makes ok false and
            // falls through the rest of the chain, where no other name matches.
            settings.trustedProxy = v;
        } else if (a == "--workers" && (ok = parseNumber(v, n))) {
            workers = static_cast<int>(n);
        } else if (a == "--lease" && (ok = parseNumber(v, n) && n >= 1)) {
            workerSettings.leaseSeconds = static_cast<int64_t>(n);
        } else if (a == "--threads" && (ok = parseNumber(v, n) && n >= 1)) {
            settings.limits.threads = static_cast<int>(n);
        } else if (a == "--connections-per-address" && (ok = parseNumber(v, n))) {
            settings.limits.connectionsPerAddress = static_cast<int>(n);
        } else if (a == "--request-seconds" && (ok = parseNumber(v, n) && n >= 1)) {
            settings.limits.requestSeconds = static_cast<int>(n);
        } else if (a == "--rate-per-address" && (ok = parseNumber(v, n))) {
            settings.addressRate = n;
        } else if (a == "--rate-per-token" && (ok = parseNumber(v, n))) {
            settings.tokenRate = n;
        } else if (ok) {
            // Reached with ok still true only when no name matched, so this marks an unknown
            // option. A known option with a bad number skips it and is already false.
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "tavrik-board: bad option %s %s\n%s", a.c_str(), v.c_str(),
                         kUsage);
            return 2;
        }
    }

    // Nothing here needs root, and a service that faces the network should not have it.
    if (geteuid() == 0) {
        // Comes after the options are read, so --help still answers for root.
        std::fputs("tavrik-board: will not run as root; start it as an unprivileged user\n",
                   stderr);
        return 1;
    }

    // Every open connection holds a descriptor: take all the system allows.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        // Raising the soft limit up to the hard one needs no privilege. If it fails, the service
        // goes on with the limit it had.
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // SIGINT and SIGTERM are taken by one thread, which stops everything in order.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the mask of the thread that makes them, so this must come before the store,
    // the workers and the listener. A thread left unblocked could receive SIGTERM itself, and the
    // default action would end the process without the orderly stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error code instead of
    // ending the process.
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Store> store;
    try {
        // The count covers connection threads and proving threads together, 32 + 2 = 34 with the
        // usual numbers, whatever the role.
        store = openStore(database, static_cast<size_t>(settings.limits.threads + workers));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrik-board: %s\n", e.what());
        return 1;
    }

    // Declared after the store and before the workers and the service: locals are destroyed in
    // reverse, so the store and the prover outlive the workers that were given them.
    ReplayProver prover;
    std::vector<std::unique_ptr<Worker>> running;
    if (role != "api") {
        char hostname[256] = "host";
        // The last byte is held back and the array is zero-filled, so a name cut short still ends
        // in a zero. If the call fails, "host" stays.
        gethostname(hostname, sizeof hostname - 1);
        // Worker names look like host:4711:9f3a01bc:0. Process ids come round again after a
        // restart, and two machines may share a host name; the random part keeps the names apart.
        const std::string prefix =
            std::string(hostname) + ":" + std::to_string(getpid()) + ":" + randomHex(4) + ":";
        for (int i = 0; i < workers; ++i) {
            running.push_back(
                std::make_unique<Worker>(*store, prover, prefix + std::to_string(i), workerSettings,
                                         [] { return static_cast<int64_t>(time(nullptr)); }));
            running.back()->start();
        }
    }

    std::unique_ptr<BoardService> service;
    if (role != "worker") {
        service = std::make_unique<BoardService>(*store, settings);
        std::string error;
        if (!service->bindTo(host, port, error)) {
            std::fprintf(stderr, "tavrik-board: %s\n", error.c_str());
            return 1;
        }
        // The port is asked of the service, not taken from the option. A PostgreSQL address can
        // hold a password, so the log gets just the word, while a file path is printed whole.
        std::fprintf(stderr, "tavrik-board: listening on http://%s:%d/ (%s)\n", host.c_str(),
                     service->port(),
                     isPostgresAddress(database) ? "PostgreSQL" : database.c_str());
    }

    std::thread stopper([&] {
        int signal = 0;
        // The signals are blocked everywhere, so they stay pending until this call takes one. The
        // service is stopped before the workers.
        sigwait(&stopSignals, &signal);
        if (service) service->stop();
        for (auto& w : running)
            w->stop();
    });
    if (service) {
        // Blocks this thread while the API is served. In the worker role there is no service, and
        // main goes straight to the join to wait for a signal.
        service->serve();
    }
    // The thread uses main's locals by reference, so it has to finish before they are destroyed;
    // destroying a thread that is still joinable would also end the program.
    stopper.join();
    return 0;
}
