#pragma once

#include <memory>

#include "platform/services/http_client.h"
#include "platform/services/log.h"
#include "platform/services/url_opener.h"

namespace tvk {

// The outside services of a player's session where this kind of build has them: the
// desktop opens addresses with the desktop's opener and fetches over libcurl, the browser
// through the page.
std::unique_ptr<UrlOpener> makePlayerUrlOpener(Log& log);
std::unique_ptr<HttpClient> makePlayerHttpClient(Log& log);

}  // namespace tvk
