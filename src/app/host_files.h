#pragma once

#include <string>

#include "app/options.h"

namespace tvk {

// The browser build run by node reads and writes the files its command line names on the
// machine's own disk, as the desktop build does: the folders they are in are reached from
// its file system, and relative paths start where node was started. In a page nothing
// changes. Saved data (--prefs) is refused there: node cannot lock it. Empty when every
// named file can be reached, else why not, as one line.
std::string reachHostFiles(const Options& options);

}  // namespace tvk
