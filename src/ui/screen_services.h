#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tvk {

class Engine;

// The outside services the screens call, as slots the scene fills in once the services
// exist. Every slot is empty by default, which reads as "not available".

// Shares a capture of the screen with the game's share text.
using ShareScreen = std::function<void()>;
// Opens an address in the browser or the store.
using OpenUrl = std::function<void(const std::string& url)>;

// Leaves {"ev":"service","call":...} in the trace for every call, so a run shows what was
// asked of a service even while its slot is empty.
void traceServiceCall(Engine& engine, std::string_view call, bool available);

}  // namespace tvk
