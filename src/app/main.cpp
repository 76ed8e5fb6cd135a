/*
 * Turns the command line into options and starts the game only when they parse and ask for neither
 * version nor help.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tvk::ParseResult parsed = tvk::parseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tavrik: %s\n", parsed.error.c_str());
        // Distinct from the 1 runApp returns when the saved data is in use.
        return 2;
    }
    // Checked before help, so version wins when both are given.
    if (parsed.options.version) {
        std::printf("tavrik %s\n", TAVRIK_VERSION);
        return 0;
    }
    if (parsed.options.help) {
        std::fputs(tvk::helpText().c_str(), stdout);
        return 0;
    }
    return tvk::runApp(parsed.options);
}
