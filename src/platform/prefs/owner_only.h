#pragma once

#include <filesystem>
#include <string>
#include <system_error>

// The saved data holds what only its player may read (a board's token among it): its
// folder and files are made for their owner alone, and a file found open to others is
// closed to them.
namespace tvk::owner_only {

// Makes `folder` and every missing folder above it, each for its owner only (0700).
// Folders already there are left as they are. `ec` is set when one cannot be made.
void createFolders(const std::filesystem::path& folder, std::error_code& ec);

// Makes `file` as an empty file for its owner only (0600) when nothing is at the path;
// anything there is left alone. SQLite gives the files it keeps beside a database the
// database's own mode, so theirs follow.
void createFile(const std::string& file);

// Takes every access of group and others off `file`, where it has any: "" when there was
// none (or no file), else a line that says what changed, or why it could not.
std::string tighten(const std::string& file);

}  // namespace tvk::owner_only
