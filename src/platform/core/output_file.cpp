/*
 * Writes output in two steps: new content goes into a temporary file beside the target, which is
 * then renamed over it. checkOutputTarget tries this out ahead of time by making such a file and
 * removing it. replaceableProblem judges the target both then and right before the rename.
 */
#include "platform/core/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace tvk {

namespace {

fs::path folderOf(const fs::path& path) {
    fs::path folder = path.parent_path();
    // A bare name such as "trace.txt" has no parent part, and its folder is the current one.
    return folder.empty() ? fs::path(".") : folder;
}

}  // namespace

std::string replaceableProblem(const fs::path& path) {
    std::error_code ec;
    fs::file_status st = fs::symlink_status(path, ec);
    // A missing file can come back with `ec` set as well; that is no problem, the path is free.
    if (ec && st.type() != fs::file_type::not_found) return ec.message();
    switch (st.type()) {
        case fs::file_type::not_found:
        case fs::file_type::regular:
            return {};
        case fs::file_type::symlink:
            return "it is a symbolic link";
        case fs::file_type::directory:
            return "it is a folder";
        default:
            return "it is not a regular file";
    }
}

std::string checkOutputTarget(const fs::path& path, const std::string& what) {
    if (path.empty()) return "cannot save " + what + ": no file named";
    if (std::string why = replaceableProblem(path); !why.empty())
        return "cannot save " + what + " as " + shownValue(path.string()) + ": " + why;
    fs::path probe;
    int fd = createBeside(path, probe);
    if (fd < 0)
        return "cannot save " + what + " in " + shownValue(folderOf(path).string()) + ": " +
               std::strerror(errno);
    ::close(fd);
    std::error_code ec;
    fs::remove(probe, ec);
    return {};
}

int createBeside(const fs::path& path, fs::path& partial) {
    // Being in the same folder keeps the later rename within one file system. mkostemp replaces
    // the six X in place.
    std::string pattern = path.string() + ".part-XXXXXX";
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // mkostemp makes it private; the file gets the usual permissions, and always stays ours
    // to write (the browser's file system reports a umask that would take that away).
    mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once. With 022 the file gets
    // 0644, with 0777 still 0600.
    umask(mask);
    fchmod(fd, (0666 & ~mask) | S_IRUSR | S_IWUSR);
    partial = pattern;
    return fd;
}

std::string replaceWith(const fs::path& partial, const fs::path& path) {
    // Looked at again just before: something may have appeared there meanwhile.
    std::string why = replaceableProblem(path);
    std::error_code ec;
    if (why.empty()) {
        fs::rename(partial, path, ec);
        if (ec) why = ec.message();
    }
    if (!why.empty()) fs::remove(partial, ec);
    return why;
}

}  // namespace tvk
