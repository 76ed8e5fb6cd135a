// Writes the game's icon as PNG files, at build time:
//   tavrik-icon OUTDIR SIZE...   writes OUTDIR/SIZExSIZE/apps/tavrik.png for each size, for
//                                the desktop's icon theme;
//   tavrik-icon --page OUTDIR    writes the page's icons into OUTDIR: icon-SIZE.png and
//                                icon-maskable-SIZE.png in the sizes phones ask for.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "assets/textures.h"
#include "platform/render/screenshot.h"

namespace {

bool write(const std::filesystem::path& dir, const std::string& name,
           const std::shared_ptr<tvk::PixelImage>& image) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string error;
    if (ec || !tvk::writePng(dir / name, *image, &error)) {
        std::fprintf(stderr, "tavrik-icon: %s: %s\n", (dir / name).string().c_str(),
                     ec ? ec.message().c_str() : error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--page") == 0) {
        // What the page's manifest names: 192 and 512 for the home screen and the splash
        // screen, each plain and maskable; 180 for the browsers that take an apple-touch-icon.
        std::filesystem::path out = argv[2];
        for (int size : {180, 192, 512}) {
            std::string s = std::to_string(size);
            if (!write(out, "icon-" + s + ".png", tvk::appIcon(size))) return 1;
            if (size != 180 &&
                !write(out, "icon-maskable-" + s + ".png", tvk::maskableAppIcon(size)))
                return 1;
        }
        return 0;
    }
    if (argc < 3) {
        std::fputs("usage: tavrik-icon OUTDIR SIZE...\n       tavrik-icon --page OUTDIR\n", stderr);
        return 2;
    }
    std::filesystem::path out = argv[1];
    for (int i = 2; i < argc; ++i) {
        int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "tavrik-icon: bad size %s\n", argv[i]);
            return 2;
        }
        std::string dim = std::to_string(size) + "x" + std::to_string(size);
        if (!write(out / dim / "apps", "tavrik.png", tvk::appIcon(size))) return 1;
    }
    return 0;
}
