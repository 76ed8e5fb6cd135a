/*
 * Builds the spawning URL opener and the libcurl client, owned by the caller; only the opener gets
 * the log.
 */
#include "app/player_services.h"
#include "platform/services/curl_http_client.h"
#include "platform/services/spawn_url_opener.h"

namespace tvk {

std::unique_ptr<UrlOpener> makePlayerUrlOpener(Log& log) {
    return std::make_unique<SpawnUrlOpener>(log);
}

std::unique_ptr<HttpClient> makePlayerHttpClient(Log&) {
    return std::make_unique<CurlHttpClient>();
}

}  // namespace tvk
