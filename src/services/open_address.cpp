/*
 * Traces the address before looking for an opener, so a request that nothing can open is still
 * recorded.
 */
#include "services/open_address.h"

#include <utility>

#include "platform/engine/engine.h"

namespace tvk {

void openAddress(Engine& engine, const std::string& url, UrlOpener::Done done) {
    if (engine.tracing()) engine.trace("url", {{"url", url}});
    if (UrlOpener* opener = engine.services().find<UrlOpener>()) opener->open(url, std::move(done));
}

}  // namespace tvk
