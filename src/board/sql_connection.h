#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvk::board {

// A statement's parameter: always bound, never spliced into the text.
struct SqlParam {
    enum class Kind { Int, Text, Blob };
    Kind kind;
    int64_t number = 0;
    std::string_view bytes;

    static SqlParam integer(int64_t v) { return {Kind::Int, v, {}}; }
    static SqlParam text(std::string_view v) { return {Kind::Text, 0, v}; }
    static SqlParam blob(std::string_view v) { return {Kind::Blob, 0, v}; }
};

using SqlRow = std::vector<std::optional<std::string>>;

// The few differences between the two databases' SQL.
struct SqlDialect {
    std::string schema;      // statements separated by ";\n"
    std::string skipLocked;  // appended to the job claim's inner SELECT
    std::string beginWrite;  // starts a transaction that writes
};

// One connection to a database. Parameters are written $1, $2, ... in the order of their
// first use; SQLite and PostgreSQL both read that form.
class SqlConnection {
  public:
    virtual ~SqlConnection() = default;
    // Rows as text (a blob column as its raw bytes); throws StoreUnavailable when the
    // database cannot be reached and std::runtime_error on any other failure.
    virtual std::vector<SqlRow> query(std::string_view sql,
                                      const std::vector<SqlParam>& params) = 0;
    // The number of rows changed.
    virtual int64_t execute(std::string_view sql, const std::vector<SqlParam>& params) = 0;
    // False once the connection is lost, so the pool opens a new one.
    virtual bool healthy() const = 0;
};

}  // namespace tvk::board
