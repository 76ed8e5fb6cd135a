#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/ui/draw_list.h"

namespace tvk {

// The frame just drawn, read from the back buffer of the current GL context: call it after
// drawing and before the swap. Rows from the top, alpha opaque.
PixelImage readBackBuffer(int width, int height);

// Writes the picture as PNG; false with the reason when it cannot. Replaces only a regular
// file at the path: anything else there (a device, a pipe, a folder, a symbolic link) is
// left as it is and the write fails.
bool writePng(const std::filesystem::path& path, const PixelImage& image, std::string* error);

// Whether writePng could save at `path` now: nothing or a regular file there, and a folder
// that takes new files. Empty when it could, else the reason as one line.
std::string checkPngTarget(const std::filesystem::path& path);

// The user's pictures folder: $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of
// user-dirs.dirs in the config folder, else ~/Pictures.
std::filesystem::path picturesFolder();
// The same from given values, for tests: the variable (may be null), the text of
// user-dirs.dirs (may be empty) and the home folder.
std::filesystem::path picturesFolderFrom(const char* variable, std::string_view userDirs,
                                         const std::filesystem::path& home);

// A path in `folder` for a screenshot taken at `when` (local time) that names no existing
// file: "<prefix>-YYYYMMDD-HHMMSS.png", with "-2", "-3", ... when taken within one second.
std::filesystem::path screenshotPath(const std::filesystem::path& folder, std::string_view prefix,
                                     std::time_t when);

// Saves the frame just drawn into the pictures folder, creating it if needed; returns the
// file written, or an empty path with the reason.
std::filesystem::path saveScreenshot(int width, int height, std::string_view prefix,
                                     std::string* error);

}  // namespace tvk
