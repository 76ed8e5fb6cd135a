#include "app/saved_data_files.h"

#include <sys/stat.h>

#include <system_error>

#include "platform/core/log.h"
#include "platform/prefs/sqlite_prefs_store.h"

namespace fs = std::filesystem;

namespace tvk {

SavedDataFiles::SavedDataFiles(const std::string& storePath)
    : files_(SqlitePrefsStore::filesOf(storePath)) {}

std::string SavedDataFiles::clash(const fs::path& output) const {
    if (files_.empty()) return {};
    auto what = [&](size_t i) {
        return i == 0 ? "it is the saved data in " + shownValue(files_[0])
                      : "it is " + shownValue(files_[i]) + ", part of the saved data";
    };
    // The same file by identity, through whatever links, while both are there...
    struct stat out {};
    if (::stat(output.c_str(), &out) == 0) {
        for (size_t i = 0; i < files_.size(); ++i) {
            struct stat kept {};
            if (::stat(files_[i].c_str(), &kept) == 0 && kept.st_dev == out.st_dev &&
                kept.st_ino == out.st_ino)
                return what(i);
        }
    }
    // ...and by name, for a file SQLite makes only later (the WAL, its index).
    std::error_code ec;
    fs::path name = fs::weakly_canonical(fs::absolute(output, ec), ec);
    if (ec) return {};
    for (size_t i = 0; i < files_.size(); ++i)
        if (name == fs::path(files_[i])) return what(i);
    return {};
}

}  // namespace tvk
