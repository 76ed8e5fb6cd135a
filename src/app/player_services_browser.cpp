/*
 * Builds the page's URL opener and fetch client, owned by the caller; only the opener gets the
 * log.
 */
#include "app/player_services.h"
#include "platform/services/fetch_http_client.h"
#include "platform/services/page_url_opener.h"

namespace tvk {

std::unique_ptr<UrlOpener> makePlayerUrlOpener(Log& log) {
    return std::make_unique<PageUrlOpener>(log);
}

std::unique_ptr<HttpClient> makePlayerHttpClient(Log&) {
    return std::make_unique<FetchHttpClient>();
}

}  // namespace tvk
