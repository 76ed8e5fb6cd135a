#pragma once

#include <filesystem>
#include <string>

namespace tvk {

// The one rule for every file the program writes at a path it was given (a trace, a
// picture): only a regular file, or nothing, is ever replaced there. A device, a pipe, a
// folder or a symbolic link at the path is left as it is, and the new content goes into a
// file of our own made beside it, which then takes the path's name.

// Empty when the path may be written by that rule, else why not ("it is a symbolic link").
std::string replaceableProblem(const std::filesystem::path& path);

// Empty when a file could be written at `path` now: the rule holds and the folder takes a
// new file. Else the reason as one line: "cannot save `what` as PATH: ..." or "... in
// FOLDER: ...".
std::string checkOutputTarget(const std::filesystem::path& path, const std::string& what);

// A new, empty file beside `path`, never one that was there already; its name goes to
// `partial`. -1 with errno set when the folder takes no new file.
int createBeside(const std::filesystem::path& path, std::filesystem::path& partial);

// Gives `partial` the name `path` once the rule still holds there; removes `partial`
// otherwise. Empty on success, else why.
std::string replaceWith(const std::filesystem::path& partial, const std::filesystem::path& path);

}  // namespace tvk
