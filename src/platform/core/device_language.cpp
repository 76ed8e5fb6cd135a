/*
 * Turns a locale string into an English language name or a decimal separator. The work goes in two
 * stages: the environment readers pick one raw locale string through the lookup they are handed,
 * and the parsers cut that string down to a language code and match it against constant tables.
 * Nothing is kept between calls. The deviceLanguage() that takes no argument is defined per
 * platform, and the overload here hands over to it when no override is given.
 */
#include "platform/core/device_language.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include <langinfo.h>
#include <locale.h>

namespace tvk {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// ISO 639 codes, two- and three-letter, with the old codes that some systems still send.
constexpr std::array kLanguages{
    Entry{"af", "Afrikaans"},     Entry{"ar", "Arabic"},        Entry{"eu", "Basque"},
    Entry{"be", "Belarusian"},    Entry{"bg", "Bulgarian"},     Entry{"ca", "Catalan"},
    Entry{"cs", "Czech"},         Entry{"da", "Danish"},        Entry{"nl", "Dutch"},
    Entry{"en", "English"},       Entry{"et", "Estonian"},      Entry{"fo", "Faroese"},
    Entry{"fi", "Finnish"},       Entry{"fil", "Filipino"},     Entry{"tl", "Filipino"},
    Entry{"fr", "French"},        Entry{"de", "German"},        Entry{"el", "Greek"},
    Entry{"he", "Hebrew"},        Entry{"iw", "Hebrew"},        Entry{"hi", "Hindi"},
    Entry{"hu", "Hungarian"},     Entry{"is", "Icelandic"},     Entry{"id", "Indonesian"},
    Entry{"in", "Indonesian"},    Entry{"it", "Italian"},       Entry{"ja", "Japanese"},
    Entry{"ko", "Korean"},        Entry{"lv", "Latvian"},       Entry{"lt", "Lithuanian"},
    Entry{"ms", "Malay"},         Entry{"nb", "Norwegian"},     Entry{"nn", "Norwegian"},
    Entry{"no", "Norwegian"},     Entry{"fa", "Persian"},       Entry{"pl", "Polish"},
    Entry{"pt", "Portuguese"},    Entry{"ro", "Romanian"},      Entry{"ru", "Russian"},
    Entry{"sr", "SerboCroatian"}, Entry{"hr", "SerboCroatian"}, Entry{"bs", "SerboCroatian"},
    Entry{"sh", "SerboCroatian"}, Entry{"sk", "Slovak"},        Entry{"sl", "Slovenian"},
    Entry{"es", "Spanish"},       Entry{"sv", "Swedish"},       Entry{"th", "Thai"},
    Entry{"tr", "Turkish"},       Entry{"uk", "Ukrainian"},     Entry{"vi", "Vietnamese"},
};

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        // Only A to Z are changed, by hand, so the result does not depend on the C locale in force
        // as tolower's would.
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

// The parts after the language code: a four-letter script ("hant") and a region ("tw").
std::vector<std::string> subtags(std::string_view rest) {
    // "Hant_TW" gives {"hant", "tw"}. Two separators in a row give an empty tag, which matches
    // nothing later on.
    std::vector<std::string> out;
    while (!rest.empty()) {
        size_t cut = rest.find_first_of("_-");
        out.push_back(lower(rest.substr(0, cut)));
        // Must come before remove_prefix: npos + 1 wraps to 0, so nothing would be removed and the
        // loop would not end.
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return out;
}

std::string chinese(const std::vector<std::string>& tags) {
    // The first tag that is recognised decides, so "zh_Hant_CN" is traditional: the script stands
    // before the region. Unknown tags are passed over.
    for (const std::string& tag : tags) {
        if (tag == "hant" || tag == "tw" || tag == "hk" || tag == "mo") return "ChineseTraditional";
        if (tag == "hans" || tag == "cn" || tag == "sg") return "ChineseSimplified";
    }
    return "ChineseSimplified";  // a bare "zh" is read as the mainland default
}

}  // namespace

std::string languageFromLocale(std::string_view locale) {
    // Drop the encoding (".UTF-8") and the modifier ("@euro"); neither names a language.
    locale = locale.substr(0, locale.find_first_of(".@"));
    // Compared after the cut above, so "C.UTF-8" counts as English too.
    if (locale == "C" || locale == "POSIX") return "English";

    size_t cut = locale.find_first_of("_-");
    std::string code = lower(locale.substr(0, cut));
    std::vector<std::string> tags = cut == std::string_view::npos ? std::vector<std::string>{}
                                                                  : subtags(locale.substr(cut + 1));

    // Chinese is the one language whose script or region changes the answer; for the others the
    // tags are ignored.
    if (code == "zh") return chinese(tags);
    for (const auto& [iso, name] : kLanguages) {
        // The whole code must match, so "fil" is not taken for "fi".
        if (code == iso) return std::string(name);
    }
    return "Unknown";
}

std::string localeFromEnvironment(const std::function<const char*(const char*)>& getenv) {
    // With ":de:en" the first entry is empty and is dropped, and "de" is returned. A list that is
    // empty or holds only colons falls through to the variables below.
    if (const char* list = getenv("LANGUAGE"); list != nullptr) {
        std::string_view entries(list);
        // Skip empty entries (":de"), as gettext does.
        while (!entries.empty()) {
            size_t cut = entries.find(':');
            std::string_view first = entries.substr(0, cut);
            if (!first.empty()) return std::string(first);
            if (cut == std::string_view::npos) break;
            entries.remove_prefix(cut + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

std::string deviceLanguage(const std::optional<std::string>& override) {
    // An empty override counts as none.
    if (override.has_value() && !override->empty()) return *override;
    return deviceLanguage();
}

namespace {

// Languages whose numbers put a comma before the decimals; every other one writes a point.
constexpr std::string_view kCommaLanguages[] = {
    "af", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi",
    "fo", "fr", "hr", "hu", "id", "in", "is", "it", "lt", "lv", "nb", "nl", "nn",
    "no", "pl", "pt", "ro", "ru", "sh", "sk", "sl", "sr", "sv", "tr", "uk", "vi",
};

// From the system's locale data, or empty when the locale is not installed.
std::string installedDecimalSeparator(const std::string& locale) {
#ifdef __EMSCRIPTEN__
    // The browser build's C library accepts every locale name and writes a point for all.
    (void)locale;
    return {};
#endif
    // Builds a separate locale object with only its numeric part taken from `locale`; the
    // process's own locale is not switched.
    locale_t numbers = newlocale(LC_NUMERIC_MASK, locale.c_str(), locale_t(0));
    if (numbers == locale_t(0)) return {};
    const char* radix = nl_langinfo_l(RADIXCHAR, numbers);
    // Copied before freelocale, because the text belongs to the locale object.
    std::string separator = radix ? radix : "";
    freelocale(numbers);
    return separator;
}

}  // namespace

std::string decimalSeparatorFor(std::string_view locale) {
    // An empty name has to stop here: newlocale reads "" as the locale set in the environment, not
    // as no locale.
    if (locale.empty() || locale == "C" || locale == "POSIX") return ".";
    std::string separator = installedDecimalSeparator(std::string(locale));
    if (!separator.empty()) return separator;
    // The fallback by language: "de_DE.UTF-8" becomes "de_DE", then "de", which is in the comma
    // list.
    std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    std::string code = lower(name.substr(0, name.find_first_of("_-")));
    for (std::string_view comma : kCommaLanguages) {
        if (code == comma) return ",";
    }
    return ".";
}

// LANGUAGE is not asked, since it chooses translations and not number formats: with LANGUAGE=de
// and LANG=en_US.UTF-8 the separator follows en_US.
std::string numericLocaleFromEnvironment(const std::function<const char*(const char*)>& getenv) {
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

std::string deviceDecimalSeparator() {
    // With no variable set the locale is empty, which gives ".".
    return decimalSeparatorFor(
        numericLocaleFromEnvironment([](const char* name) { return std::getenv(name); }));
}

}  // namespace tvk
