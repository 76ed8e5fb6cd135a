// Writes the game's icon as PNG files for the desktop's icon theme, at build time:
//   tavrik-icon OUTDIR SIZE...   writes OUTDIR/SIZExSIZE/apps/tavrik.png for each size.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "assets/textures.h"
#include "platform/render/screenshot.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: tavrik-icon OUTDIR SIZE...\n", stderr);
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
        std::filesystem::path dir = out / dim / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::string error;
        if (ec || !tvk::writePng(dir / "tavrik.png", *tvk::appIcon(size), &error)) {
            std::fprintf(stderr, "tavrik-icon: %s: %s\n", dir.string().c_str(),
                         ec ? ec.message().c_str() : error.c_str());
            return 1;
        }
    }
    return 0;
}
