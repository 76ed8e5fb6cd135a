#include "platform/window/software_gl.h"

namespace tvk {

// The browser draws with its own GL, whatever it runs on.
std::string chooseSoftwareRasterizerThreads(const WindowOptions&) {
    return {};
}

}  // namespace tvk
