#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// For the suites that launch the game's own binary (TAVRIK_BINARY, which the including suite
// is built with) and read what it printed.
namespace tvk::testing {

struct AppOutcome {
    int status = -1;  // the exit status; -1 when the launch did not exit by itself
    std::string out;
    std::string err;
};

inline std::string slurpFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the binary with `args` through the shell and waits; its output goes to `dir`/out and
// `dir`/err. `env` goes before the binary: "env -u DISPLAY", "SDL_VIDEODRIVER=offscreen", ...
inline AppOutcome runAppBinary(const std::filesystem::path& dir, const std::string& args,
                               const std::string& env = "") {
    std::string cmd = env + " '" + TAVRIK_BINARY + "' " + args + " >'" + (dir / "out").string() +
                      "' 2>'" + (dir / "err").string() + "'";
    int raw = std::system(cmd.c_str());
    AppOutcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurpFile(dir / "out");
    r.err = slurpFile(dir / "err");
    return r;
}

}  // namespace tvk::testing
