/*
 * Drives one windowed session in a blocking loop, each pass a whole frame, until it ends.
 */
#include "app/windowed.h"
#include "app/windowed_session.h"

namespace tvk {

int runWindowed(Runtime& rt, const Options& options, RunReport& report) {
    WindowOptions wo;
    wo.width = options.windowWidth;
    wo.height = options.windowHeight;
    wo.fullscreen = options.fullscreen;
    std::unique_ptr<WindowedSession> session = WindowedSession::open(rt, options, report, wo);
    if (!session) return 1;
    while (session->frame()) {
    }
    // A session that ran normally still exits 1 when its requested screenshot could not be saved.
    return session->shotFailed() ? 1 : 0;
}

}  // namespace tvk
