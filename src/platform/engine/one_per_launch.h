#pragma once

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace tvk {

// For a component of which a launch keeps one, from its `onCreate`: the first becomes
// `instance` and lives on across scene loads; a later copy (every reload of the scene brings
// one) destroys its object at once. True for the one that lives on.
template <class T>
bool keepFirstOfLaunch(Ref<T>& instance, T& self) {
    if (instance && instance.get() != &self) {
        self.engine().destroy(&self.gameObject());
        return false;
    }
    instance = &self;
    self.engine().keepAcrossLoads(&self.gameObject());
    return true;
}

}  // namespace tvk
