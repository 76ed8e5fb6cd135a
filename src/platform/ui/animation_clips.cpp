/*
 * Keeps named clips in one table shared by the whole process and blends a clip's keys for a given
 * time. `add` sorts the keys, and `sample` relies on that order for its binary search.
 */
#include "platform/ui/animation_clips.h"

#include <algorithm>

namespace tvk {

AnimationKey AnimationClip::sample(float t) const {
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front();
    if (t >= keys.back().time) return keys.back();
    // The checks above leave `t` strictly between the first and last times, so both `next` and
    // `next - 1` exist. With keys at 1 s and 3 s, t = 1.5 gives f = 0.25.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float v, const AnimationKey& k) { return v < k.time; });
    const AnimationKey& b = *next;
    const AnimationKey& a = *(next - 1);
    float span = b.time - a.time;
    float f = span > 0 ? (t - a.time) / span : 1;
    return {t, lerp(a.scale, b.scale, f), lerp(a.alpha, b.alpha, f)};
}

std::map<std::string, AnimationClip, std::less<>>& AnimationClips::table() {
    static std::map<std::string, AnimationClip, std::less<>> clips;
    return clips;
}

void AnimationClips::add(std::string name, std::vector<AnimationKey> keys) {
    // Stable, so keys sharing a time keep their given order and can make a jump between two
    // values.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
    table()[std::move(name)] = AnimationClip{std::move(keys)};
}

void AnimationClips::remove(std::string_view name) {
    auto& t = table();
    if (auto it = t.find(name); it != t.end()) t.erase(it);
}

const AnimationClip* AnimationClips::find(std::string_view name) {
    auto& t = table();
    auto it = t.find(name);
    return it == t.end() ? nullptr : &it->second;
}

}  // namespace tvk
