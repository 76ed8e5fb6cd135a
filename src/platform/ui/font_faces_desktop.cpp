/*
 * Finds the font file for each requested face through fontconfig, first by family name and then,
 * if that gives no true match and a fallback language is set, by language. Results follow the
 * order of the requests, and a request without a match is left out, so the list can be shorter
 * than the requests.
 */
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include "platform/ui/font_library.h"

namespace tvk {

namespace {

// A font may carry several family names, so each one is compared, ignoring ASCII case, until one
// fits or the list ends.
bool matchedFamily(FcPattern* match, const std::string& family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) return true;
    }
    return false;
}

bool hasLanguage(FcPattern* match, const std::string& lang) {
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(match, FC_LANG, 0, &langs) != FcResultMatch) return false;
    // Only an exact language match counts; a font that differs in territory is refused.
    return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(lang.c_str())) == FcLangEqual;
}

// fontconfig always answers with some font; only an answer that is what was asked for
// counts, so that a missing CJK font is found by language rather than by a Latin stand-in.
bool lookUp(FcConfig* config, FcPattern* pattern, const FontLibrary::FaceRequest& request,
            bool byFamily, FontFace& out) {
    // Both substitutions must come before `FcFontMatch`: they apply the configuration's rules and
    // fill in the defaults that matching relies on.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    bool found = false;
    if (match) {
        // By family, a request without a fallback language takes whatever fontconfig offers,
        // because there is no second search to fall back on.
        bool fits = byFamily
                        ? (matchedFamily(match, request.family) || request.fallbackLanguage.empty())
                        : hasLanguage(match, request.fallbackLanguage);
        FcChar8* file = nullptr;
        int index = 0;
        if (fits && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // `file` points into `match`, so it has to be copied out before the pattern is
            // destroyed below.
            out = {request.family, reinterpret_cast<const char*>(file), index};
            found = true;
        }
        FcPatternDestroy(match);
    }
    // The pattern passed in is released here on every path, so callers must not use or destroy it
    // afterwards.
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

// Each family through fontconfig, with a private configuration released at once: only the
// file names are kept.
std::vector<FontFace> lookUpFaces(const std::vector<FontLibrary::FaceRequest>& requests) {
    std::vector<FontFace> out;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return out;
    for (const FontLibrary::FaceRequest& request : requests) {
        FontFace face;
        FcPattern* byFamily = FcPatternCreate();
        FcPatternAddString(byFamily, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(request.family.c_str()));
        bool found = lookUp(config, byFamily, request, true, face);
        if (!found && !request.fallbackLanguage.empty()) {
            FcPattern* byLanguage = FcPatternCreate();
            FcLangSet* langs = FcLangSetCreate();
            FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(request.fallbackLanguage.c_str()));
            FcPatternAddLangSet(byLanguage, FC_LANG, langs);
            // The pattern keeps its own copy of the set, so this one can go at once.
            FcLangSetDestroy(langs);
            found = lookUp(config, byLanguage, request, false, face);
        }
        if (found) out.push_back(std::move(face));
    }
    FcConfigDestroy(config);
    return out;
}

}  // namespace tvk
