#pragma once

#include "app/options.h"
#include "app/run_report.h"
#include "app/runtime.h"
#include "tools/autoplay_bot.h"

namespace tvk {

// Plays the game in a window with sound until the window closes (or the options say stop).
// In the browser it starts the page's frame loop and never returns to the caller.
// Returns the process exit status; 1 when no window can be opened.
int runWindowed(Runtime& rt, const Options& options, RunReport& report);

}  // namespace tvk
