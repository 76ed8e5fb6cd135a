#include "services/share_manager.h"

#include <memory>

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/services/share_service.h"

namespace tvk {

Ref<ShareManager> ShareManager::instance;

void ShareManager::onCreate() {
    instance = this;
}

void ShareManager::share() {
    if (sharing_) return;
    startRoutine(ShareRoutine(shareMessage));
}

// Stopped with its scene, it leaves the late result to a record nobody reads.
Routine ShareManager::ShareRoutine(std::string text) {
    ShareService* service = engine().services().find<ShareService>();
    if (!service) co_return;
    struct Outcome {
        bool done = false;
        ShareResult result;
    };
    auto outcome = std::make_shared<Outcome>();
    sharing_ = true;
    service->share(text, [outcome](const ShareResult& r) {
        outcome->result = r;
        outcome->done = true;
    });
    while (!outcome->done)
        co_await waitFrame();
    sharing_ = false;
    Engine& e = engine();
    if (e.tracing()) e.trace("share", {{"file", outcome->result.file}});
    if (!outcome->result.ok) e.log().error("share: " + outcome->result.error);
}

}  // namespace tvk
