#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace tvk {

// The state of an element at one moment of a clip.
struct AnimationKey {
    float time = 0;  // seconds of game time from the start
    Vec3 scale{1, 1, 1};
    float alpha = 1;
};

// Keys in time order; between two keys the values are blended linearly, before the first
// and after the last they hold.
struct AnimationClip {
    std::vector<AnimationKey> keys;

    float length() const { return keys.empty() ? 0 : keys.back().time; }
    AnimationKey sample(float t) const;
};

// The clips the scene registers by name for AnimationPlayer to play.
class AnimationClips {
  public:
    // Replaces a clip of the same name; the keys may come in any order.
    static void add(std::string name, std::vector<AnimationKey> keys);
    static void remove(std::string_view name);
    // Null when no clip has the name. Valid until the clip is replaced or removed.
    static const AnimationClip* find(std::string_view name);

  private:
    static std::map<std::string, AnimationClip, std::less<>>& table();
};

}  // namespace tvk
