#include <emscripten.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "app/host_files.h"
#include "platform/core/log.h"

namespace tvk {
namespace {

// Each path's first folder below the root (the same on both sides, so an absolute path means
// the same file in the program as on the disk) is the disk's own folder, and the program's
// working folder is node's. The program's own /dev and /proc stay (its standard streams
// are node's already), and so do its bundled files; a path there must be one of its devices.
// Nothing new is made in the program's
// own folders after that: a file under a first folder the disk does not have is refused as
// it would be there, never kept in memory and lost at the end. Writes `why` and returns 0
// for a path that cannot be reached.
// clang-format off
EM_JS(int, mountHostFolders, (const char* const* paths, int count, char* why, int size), {
    var nodePath = require("path");
    var nodeFs = require("fs");
    var cwd = process.cwd();
    var own = {"/dev": true, "/proc": true, "/fonts": true};
    var tops = {};
    var fail = function(text) { stringToUTF8(text, why, size); return 0; };
    var topOf = function(abs) {
        var end = abs.indexOf("/", 1);
        return end < 0 ? abs : abs.substring(0, end);
    };
    if (cwd !== "/") tops[topOf(cwd)] = true;
    for (var i = 0; i < count; i++) {
        var given = UTF8ToString(HEAPU32[(paths >> 2) + i]);
        var abs = nodePath.resolve(cwd, given);
        if (abs === "/" || abs === topOf(abs)) {
            return fail("cannot reach " + JSON.stringify(given) +
                        " from node: only files in a folder below / can be reached");
        }
        var top = topOf(abs);
        if (own[top]) {
            // Only its devices there are the machine's too (the standard streams, null).
            var found = FS.analyzePath(abs);
            if (!found.exists || !FS.isChrdev(found.object.mode)) {
                return fail("cannot reach " + JSON.stringify(given) + " from node: in " + top +
                            " only the program's own devices can be reached");
            }
        }
        tops[top] = true;
    }
    try {
        for (var top in tops) {
            if (own[top]) continue;
            var onDisk = false;
            try {
                onDisk = nodeFs.statSync(top).isDirectory();
            } catch (e) {
            }
            var here = FS.analyzePath(top).exists;
            if (onDisk) {
                if (!here) FS.mkdir(top);
                FS.mount(NODEFS, {root: top}, top);
            } else if (here) {
                FS.chmod(top, 365);  // r-x
            }
        }
        FS.chmod("/", 365);
        FS.chdir(cwd);
    } catch (e) {
        return fail("cannot reach the files named from node: " + e);
    }
    return 1;
});

EM_JS(int, onNode, (), { return ENVIRONMENT_IS_NODE ? 1 : 0; });
EM_JS(int, nodeUmask, (), { return process.umask(); });
// clang-format on

}  // namespace

std::string reachHostFiles(const Options& options) {
    if (!onNode()) return {};
    // Node takes no lock that another launch would see, nor do SQLite's own locks hold
    // there: two launches could write one file at once and tear it.
    if (options.prefsPath && !options.verifyPath)
        return "cannot keep the saved data in " + shownValue(*options.prefsPath) +
               " from node: no lock there keeps another launch off it; without --prefs it " +
               "is kept in memory";
    std::vector<const char*> paths;
    for (const std::optional<std::string>* path :
         {&options.tracePath, &options.screenshotPath, &options.shareFolder, &options.replayDir,
          &options.verifyPath}) {
        if (*path && !(*path)->empty()) paths.push_back((*path)->c_str());
    }
    char why[512] = {};
    if (mountHostFolders(paths.data(), int(paths.size()), why, int(sizeof why)) == 0) return why;
    // New files get the permissions the desktop build's would, not the program's own
    // mask, which keeps every file to its owner.
    umask(mode_t(nodeUmask()));
    return {};
}

}  // namespace tvk
