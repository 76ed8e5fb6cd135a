#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tvk {

// The device language as its English name: "English", "German", "ChineseSimplified",
// "ChineseTraditional", "Korean", ... or "Unknown" when the locale names no language we know.

// From one locale string as the environment spells it ("de_DE.UTF-8", "pt-BR",
// "zh_Hant_TW", "sr_RS@latin", "C"). "C" and "POSIX" are English.
std::string languageFromLocale(std::string_view locale);

// The locale the desktop asks for: the first entry of LANGUAGE (a colon-separated list),
// else LC_ALL, else LC_MESSAGES, else LANG; the first that is set and not empty. Empty when
// none is. `getenv` is the lookup, so that tests need not touch the process environment.
std::string localeFromEnvironment(const std::function<const char*(const char*)>& getenv);

// The device language from the process environment ("Unknown" with no locale set).
std::string deviceLanguage();

// As above, unless an override is given (a --language NAME from the command line), which
// is returned as it is: the caller may name any language, known here or not.
std::string deviceLanguage(const std::optional<std::string>& override);

// The decimal separator of numbers written for the player in this locale ("de_DE.UTF-8"
// gives ",", "en_US.UTF-8" and "C" give "."). The system's own locale data is asked first,
// without touching the process's locale; a locale that is not installed falls back to what
// its language writes.
std::string decimalSeparatorFor(std::string_view locale);

// The locale numbers are written in: LC_ALL, else LC_NUMERIC, else LANG; the first that is
// set and not empty. `getenv` is the lookup, as above.
std::string numericLocaleFromEnvironment(const std::function<const char*(const char*)>& getenv);

// The device's decimal separator, from the process environment ("." with no locale set).
std::string deviceDecimalSeparator();

}  // namespace tvk
