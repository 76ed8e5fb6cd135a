#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tvk {

class Engine;

// How one rewarded-video showing ended.
enum class ShowResult : int { Failed = 0, Skipped = 1, Finished = 2 };
using ShowResultCallback = std::function<void(ShowResult)>;

// The outside services the screens call, as slots the scene fills in once the services
// exist. Every slot is empty by default, which reads as "not available": a rewarded video
// with an empty slot is simply not ready, so nothing is shown and no callback comes.

// Shows one rewarded video and calls back with its outcome once the video has closed.
using RewardedVideo = std::function<void(ShowResultCallback)>;
// The coins that a fully watched video earns, drawn when the video has finished.
using RewardAmount = std::function<int()>;
// Shares a capture of the screen with the game's share text.
using ShareScreen = std::function<void()>;
// Opens an address in the browser or the store.
using OpenUrl = std::function<void(const std::string& url)>;

// Leaves {"ev":"service","call":...} in the trace for every call, so a run shows what was
// asked of a service even while its slot is empty.
void traceServiceCall(Engine& engine, std::string_view call, bool available);

}  // namespace tvk
