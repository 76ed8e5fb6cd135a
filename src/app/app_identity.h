#pragma once

#include <string>

namespace tvk {

// Who the application is, for the runtime, which names no application of its own: `name`
// starts its log lines and names its data folder and its items in the browser's storage,
// `title` stands in its window's title bar, its message boxes and its pictures folder, and
// `filePrefix` starts the names of the pictures it saves ("<filePrefix>-YYYYMMDD-HHMMSS.png").
struct AppIdentity {
    std::string name;
    std::string title;
    std::string filePrefix;
};

// This game's.
inline const AppIdentity& appIdentity() {
    static const AppIdentity identity{"tavrik", "Tavrik", "tavrik"};
    return identity;
}

}  // namespace tvk
