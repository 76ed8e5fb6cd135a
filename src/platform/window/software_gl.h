#pragma once

#include <string>

#include "platform/window/sdl_window.h"

namespace tvk {

// How many threads a software GL rasterizer should draw a window with: the fewest that keep
// a frame well inside the display's period, since each one costs more CPU than it saves.
// Up to about 1.5 million pixels the game's own thread draws fast enough; above that, one
// more thread for about every 2.4 million pixels.
int softwareRasterizerThreads(int width, int height);

// Before the window and its GL context are made: when GL will be drawn in software (no GPU
// device, or software asked for) and the user has not chosen a count (LP_NUM_THREADS), sets
// the count for the window's size, or the screen's in full screen. Returns what it chose,
// or an empty text when it left the choice alone.
std::string chooseSoftwareRasterizerThreads(const WindowOptions& options);

}  // namespace tvk
