/*
 * Records each service request in the trace, or nothing while tracing is off.
 */
#include "ui/screen_services.h"

#include "platform/engine/engine.h"

namespace tvk {

void traceServiceCall(Engine& engine, std::string_view call, bool available) {
    if (engine.tracing()) engine.trace("service", {{"call", call}, {"available", available}});
}

}  // namespace tvk
