/*
 * Names the desktop's language by feeding the process environment's locale to the shared parser.
 */
#include <cstdlib>

#include "platform/core/device_language.h"

namespace tvk {

std::string deviceLanguage() {
    std::string locale = localeFromEnvironment([](const char* name) { return std::getenv(name); });
    return locale.empty() ? "Unknown" : languageFromLocale(locale);
}

}  // namespace tvk
