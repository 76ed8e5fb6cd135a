#pragma once

#include <memory>
#include <string>

#include "board/store.h"

namespace tvk::board {

// `database` is a PostgreSQL address ("postgresql://..." or "postgres://...") or the path of
// a SQLite file, made with its folder when missing. Throws StoreUnavailable when it cannot be
// opened.
std::unique_ptr<Store> openStore(const std::string& database, size_t connections = 8);

bool isPostgresAddress(const std::string& database);

}  // namespace tvk::board
