#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tvk {

// The files of the saved-data store: the store itself and those SQLite keeps beside it.
// No output of the game (a trace, a screenshot, anything it may write later) may be one of
// them, whichever way it is spelt: a link, a hard link, another path to the same folder.
class SavedDataFiles {
  public:
    SavedDataFiles() = default;  // no store file: nothing to keep
    explicit SavedDataFiles(const std::string& storePath);

    // Empty when `output` is none of them, else which one it is, as the rest of a line.
    std::string clash(const std::filesystem::path& output) const;

  private:
    std::vector<std::string> files_;  // the store first, every link resolved
};

}  // namespace tvk
