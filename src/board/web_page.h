#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace tvk::board {

struct WebFile {
    std::string_view type;
    std::string body;
};

// The page runs only its own script and style and talks only to its own service.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
    "img-src 'self'; frame-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

// The board's page at "/"; `canWatch` when the browser build is served under /play/.
WebFile webPage(bool canWatch);
WebFile webScript();
WebFile webStyle();

// The page's texts in the language a browser asks for ("de-DE", "pt", ...), from the game's
// own tables; English when the game has no table for it.
nlohmann::json pageTexts(std::string_view browserLanguage);

}  // namespace tvk::board
