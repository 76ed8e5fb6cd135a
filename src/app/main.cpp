#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_identity.h"
#include "app/options.h"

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
    return tvk::runApp(parsed.options);
}
