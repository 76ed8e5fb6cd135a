#pragma once

#include <string>

#include "platform/services/url_opener.h"

namespace tvk {

class Engine;

// Opens an address through the platform and leaves {"ev":"url"} in the trace. `done` hears
// how it ended (UrlOpener::Done); without an opener it hears nothing.
void openAddress(Engine& engine, const std::string& url, UrlOpener::Done done = {});

}  // namespace tvk
