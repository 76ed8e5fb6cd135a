#include "platform/window/software_gl.h"

namespace tvk {

int softwareRasterizerThreads(int width, int height) {
    constexpr double kAlone = 1.5e6;      // pixels the drawing thread manages by itself
    constexpr double kPerThread = 2.4e6;  // pixels one more thread takes on
    double pixels = double(width > 0 ? width : 0) * double(height > 0 ? height : 0);
    if (pixels <= kAlone) return 0;
    return int((pixels + kPerThread - 1) / kPerThread);
}

}  // namespace tvk
