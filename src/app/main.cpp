/*
 * Turns the command line into a launch and its exit status. A parse error ends it first with
 * status 2, --version then wins over --help, and what remains reaches runApp, in the browser build
 * only after the named files proved reachable.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_identity.h"
#include "app/options.h"
#ifdef __EMSCRIPTEN__
#include <nlohmann/json.hpp>

#include "app/host_files.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tvk::ParseResult parsed = tvk::parseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", tvk::appIdentity().name.c_str(), parsed.error.c_str());
        return 2;
    }
    if (parsed.options.version) {
        std::printf("%s %s\n", tvk::appIdentity().name.c_str(), TAVRIK_VERSION);
        return 0;
    }
    if (parsed.options.help) {
        std::fputs(tvk::helpText().c_str(), stdout);
        return 0;
    }
#ifdef __EMSCRIPTEN__
    // Under node the files named above are the disk's; one that cannot be reached is never
    // quietly kept in memory instead.
    if (std::string why = tvk::reachHostFiles(parsed.options); !why.empty()) {
        // With --verify the answer is one JSON line on standard output, so the reason goes there
        // with status 2 (unreadable) instead of to standard error with status 1.
        if (!parsed.options.verifyPath) {
            std::fprintf(stderr, "%s: error: %s\n", tvk::appIdentity().name.c_str(), why.c_str());
            return 1;
        }
        nlohmann::ordered_json line = {{"valid", false}, {"reason", why}};
        std::printf("%s\n", line.dump().c_str());
        return 2;
    }
#endif
    return tvk::runApp(parsed.options);
}
