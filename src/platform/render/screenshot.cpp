/*
 * Turns the pixels of the GL back buffer into a PNG on disk. saveScreenshot runs the whole chain:
 * read the pixels, settle and create the folder, pick a free name, then encode and write. Failures
 * travel back as a false or empty result plus a reason string, which callers may decline by
 * passing null. The folder choice is split so that the environment and files are read in one
 * function and the decision is made from plain values in another.
 */
#include "platform/render/screenshot.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/core/output_file.h"
#include "platform/render/gl_api.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

namespace tvk {

// Negative sizes are clamped to 0, which leaves the buffer empty and returns an image without
// pixels before GL is called.
PixelImage readBackBuffer(int width, int height) {
    PixelImage image;
    image.width = std::max(width, 0);
    image.height = std::max(height, 0);
    const size_t row = size_t(image.width) * 4;
    std::vector<uint8_t> bottomUp(row * size_t(image.height));
    if (bottomUp.empty()) return image;
    // The buffer has no padding between rows. With an alignment of 8, a 3 pixel row of 12 bytes
    // would be stored as 16 and run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL counts rows from the bottom; pictures run from the top.
    image.rgba.resize(bottomUp.size());
    // With a height of 3, picture row 0 comes from GL row 2, row 1 from row 1 and row 2 from row
    // 0.
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* src = bottomUp.data() + row * size_t(image.height - 1 - y);
        std::copy(src, src + row, image.rgba.data() + row * size_t(y));
    }
    // Starts at 3, the first alpha byte. Whatever alpha drawing left in the buffer would otherwise
    // make parts of the picture see-through.
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    return image;
}

namespace {

// A write may take only part of the bytes, so it goes on from `done`. An interrupted call is
// repeated; a result of 0 counts as failure, so the loop cannot spin forever.
bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::string checkPngTarget(const fs::path& path) {
    return checkOutputTarget(path, "a picture");
}

bool writePng(const fs::path& path, const PixelImage& image, std::string* error) {
    auto failed = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) {
        return failed("no picture to write");
    }
    // Asked before encoding, so a target that must not be replaced costs no work and no partial
    // file.
    if (std::string why = replaceableProblem(path); !why.empty())
        return failed("cannot write " + path.string() + ": " + why + "; left as it is");
    std::vector<uint8_t> png;
    // Captures nothing, so that it converts to the plain function pointer stb wants; the vector
    // comes in through `context`.
    auto sink = [](void* context, void* data, int size) {
        auto* bytes = static_cast<const uint8_t*>(data);
        static_cast<std::vector<uint8_t>*>(context)->insert(
            static_cast<std::vector<uint8_t>*>(context)->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(sink, &png, image.width, image.height, 4, image.rgba.data(),
                                image.width * 4))
        return failed("cannot encode the picture for " + path.string());

    // Written beside it and renamed when complete, so nobody watching the folder ever
    // opens half a picture.
    fs::path partial;
    int fd = createBeside(path, partial);
    if (fd < 0) return failed("cannot write " + path.string() + ": " + std::strerror(errno));
    bool ok = writeAll(fd, png);
    // Kept now, because close and remove may overwrite errno.
    int err = errno;
    // close stands first so that the descriptor is released even when writing failed.
    ok = (::close(fd) == 0) && ok;
    std::error_code ec;
    if (!ok) {
        fs::remove(partial, ec);
        return failed("cannot write " + path.string() + ": " + std::strerror(err));
    }
    if (std::string why = replaceWith(partial, path); !why.empty())
        return failed("cannot write " + path.string() + ": " + why);
    return true;
}

fs::path picturesFolderFrom(const char* variable, std::string_view userDirs, const fs::path& home) {
    if (variable && variable[0] == '/') return variable;
    // Lines read XDG_PICTURES_DIR="$HOME/Pictures" or name an absolute folder.
    std::istringstream lines{std::string(userDirs)};
    std::string line;
    while (std::getline(lines, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        size_t end = line.rfind('"');
        // A lone opening quote is also the last one: at start 0 both are at index 17, and the line
        // is skipped.
        if (end <= start + key.size() - 1) continue;
        std::string value;
        for (size_t i = start + key.size(); i < end; ++i) {
            // A backslash is dropped and the character after it kept, so `\$` gives `$`.
            if (line[i] == '\\' && i + 1 < end) ++i;
            value += line[i];
        }
        if (value == "$HOME") return home;
        if (value.rfind("$HOME/", 0) == 0) return home / value.substr(6);
        // A relative or empty value is passed over, and later lines may still supply a folder.
        if (!value.empty() && value[0] == '/') return value;
    }
    return home / "Pictures";
}

fs::path picturesFolder() {
    fs::path home;
    // A relative HOME is ignored in favour of the password database, then the temporary folder.
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        home = fs::temp_directory_path();
    }
    fs::path config = home / ".config";
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && c[0] == '/') config = c;
    std::string userDirs;
    // An unreadable file leaves the text empty, which leads to the default under home.
    if (std::ifstream in(config / "user-dirs.dirs"); in) {
        std::ostringstream text;
        text << in.rdbuf();
        userDirs = text.str();
    }
    return picturesFolderFrom(std::getenv("XDG_PICTURES_DIR"), userDirs, home);
}

fs::path screenshotPath(const fs::path& folder, std::string_view prefix, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = std::string(prefix) + "-" + stamp;
    fs::path path = folder / (base + ".png");
    std::error_code ec;
    // The plain name counts as the first, so the next is "-2". The error code keeps exists from
    // throwing; a failed check ends the search.
    for (int n = 2; fs::exists(path, ec) && n < 1000; ++n)
        path = folder / (base + "-" + std::to_string(n) + ".png");
    return path;
}

fs::path saveScreenshot(int width, int height, std::string_view prefix, std::string* error) {
    PixelImage image = readBackBuffer(width, height);
    fs::path folder = picturesFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        if (error) *error = "cannot create " + folder.string() + ": " + ec.message();
        return {};
    }
    fs::path path = screenshotPath(folder, prefix, std::time(nullptr));
    if (!writePng(path, image, error)) return {};
    return path;
}

}  // namespace tvk
