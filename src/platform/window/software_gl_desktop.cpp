#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/window/software_gl.h"

namespace tvk {

namespace {

constexpr const char* kThreadsVariable = "LP_NUM_THREADS";

bool softwareAsked() {
    const char* v = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    return v && *v && std::string_view(v) != "0" && std::string_view(v) != "false";
}

// A GPU shows itself as a render node, a card node or a vendor's own device; without any,
// GL falls back to drawing in software.
bool gpuPresent() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        std::string_view name = entry.path().filename().native();
        if (name.starts_with("renderD") || name.starts_with("card")) return true;
    }
    return std::filesystem::exists("/dev/nvidiactl", ec);
}

}  // namespace

std::string chooseSoftwareRasterizerThreads(const WindowOptions& options) {
    const char* chosen = std::getenv(kThreadsVariable);
    if (chosen && *chosen) return {};
    if (!softwareAsked() && gpuPresent()) return {};
    int width = options.width, height = options.height;
    if (options.fullscreen && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            width = mode.w;
            height = mode.h;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    std::string count = std::to_string(softwareRasterizerThreads(width, height));
    // Read when the GL driver starts, which is when the window is made.
    setenv(kThreadsVariable, count.c_str(), 1);
    return count;
}

}  // namespace tvk
