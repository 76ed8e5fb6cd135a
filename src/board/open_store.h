#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "board/store.h"

namespace tvk::board {

// `database` is a PostgreSQL address ("postgresql://..." or "postgres://...") or the path of
// a SQLite file, made with its folder when missing. Throws StoreUnavailable when it cannot be
// opened.
// A board's ranks lag its changes by at most `rankStaleness` (0: never).
std::unique_ptr<Store> openStore(const std::string& database, size_t connections = 8,
                                 std::chrono::milliseconds rankStaleness = std::chrono::seconds(2));

bool isPostgresAddress(const std::string& database);

}  // namespace tvk::board
