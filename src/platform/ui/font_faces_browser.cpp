#include <cstdio>

#include "platform/ui/font_library.h"

namespace tvk {

namespace {

// The page bundles its fonts in this folder, cut down to the characters of the game's texts.
constexpr const char* kFontFolder = "/fonts/";

struct Bundled {
    const char* family;
    const char* file;
    const char* languagePrefix;  // the font serves a fallback request for these languages
};

constexpr Bundled kBundled[] = {
    {"DejaVu Sans", "DejaVuSans.ttf", ""},
    {"WenQuanYi Micro Hei", "WenQuanYiMicroHei.ttf", "zh"},
};

bool exists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

}  // namespace

std::vector<FontFace> lookUpFaces(const std::vector<FontLibrary::FaceRequest>& requests) {
    std::vector<FontFace> out;
    for (const FontLibrary::FaceRequest& request : requests) {
        for (const Bundled& b : kBundled) {
            const std::string& lang = request.fallbackLanguage;
            bool byFamily = request.family == b.family;
            bool byLanguage =
                !lang.empty() && *b.languagePrefix && lang.rfind(b.languagePrefix, 0) == 0;
            std::string path = std::string(kFontFolder) + b.file;
            if ((byFamily || byLanguage) && exists(path)) {
                out.push_back({request.family, path, 0});
                break;
            }
        }
    }
    return out;
}

}  // namespace tvk
