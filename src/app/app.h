#pragma once

#include "app/options.h"

namespace tvk {

// Runs the game as the options say; returns the process exit status.
int runApp(const Options& options);

}  // namespace tvk
