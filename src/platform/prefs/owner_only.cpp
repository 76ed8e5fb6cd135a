/*
 * New folders and files get their mode in the call that makes them, so they are never open to
 * others even briefly; only tighten changes a mode already set. createFolders reports failure
 * through ec, tighten through its returned line, createFile not at all.
 */
#include "platform/prefs/owner_only.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace tvk::owner_only {

void createFolders(const fs::path& folder, std::error_code& ec) {
    ec.clear();
    if (folder.empty() || fs::exists(fs::symlink_status(folder, ec))) return;
    // The look-up may set ec for a missing folder; left there, it could outlive a successful
    // mkdir.
    ec.clear();
    // The root is its own parent, which ends the climb.
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        createFolders(folder.parent_path(), ec);
        if (ec) return;
    }
    // Made by another process meanwhile is as good as made.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        ec = std::error_code(errno, std::generic_category());
}

void createFile(const std::string& file) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

namespace {

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

}  // namespace

std::string tighten(const std::string& file) {
    struct stat st {};
    // lstat sees a link itself, not its target, so links are skipped.
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    if ((st.st_mode & 077) == 0) return {};
    // 0644 gives 0600 and 04755 gives 0700: the owner gains nothing, and special bits go too.
    const mode_t owner = st.st_mode & 0700;
    const std::string shown = shownValue(file);
    if (::chmod(file.c_str(), owner) != 0)
        return shown + " can be read by other users (mode " + octal(st.st_mode) +
               ") and could not be made its owner's only: " + std::strerror(errno);
    return shown + " could be read by other users (mode " + octal(st.st_mode) + "); it is now " +
           octal(owner) + ", its owner's only";
}

}  // namespace tvk::owner_only
