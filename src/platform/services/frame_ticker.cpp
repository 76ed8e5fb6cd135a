#include "platform/services/frame_ticker.h"

#include "platform/engine/engine.h"

namespace tvk {

void FrameTicker::onFrame() {
    if (tick) tick(engine().time().unscaledDelta);
}

TickerHandle::~TickerHandle() {
    // The service goes before the engine: its ticker must not call into it any more.
    if (GameObject* o = object_.get()) {
        if (auto* t = o->getComponent<FrameTicker>()) t->tick = nullptr;
        engine_.destroy(o);
    }
}

void TickerHandle::ensure() {
    if (object_) return;
    GameObject* o = engine_.createObject(name_);
    o->addComponent<FrameTicker>()->tick = tick_;
    engine_.keepAcrossLoads(o);
    object_ = o;
}

}  // namespace tvk
