#include <emscripten.h>

#include "platform/core/device_language.h"

namespace tvk {
namespace {

// The browser's first preferred language as a BCP 47 tag ("de-DE", "zh-Hant-TW"); empty
// where there is no navigator (under node).
// clang-format off
EM_JS(void, browserLanguageTag, (char* out, int size), {
    var tag = "";
    if (typeof navigator !== "undefined") {
        tag = (navigator.languages && navigator.languages[0]) || navigator.language || "";
    }
    stringToUTF8(tag, out, size);
});
// clang-format on

}  // namespace

std::string deviceLanguage() {
    char tag[64] = {};
    browserLanguageTag(tag, int(sizeof tag));
    std::string locale = tag;
    return locale.empty() ? "Unknown" : languageFromLocale(locale);
}

}  // namespace tvk
