#pragma once
// Short named snippets the composer inserts, shared by all accounts. Names are unique without
// regard to ASCII case.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/sqlite/connection.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::storage {

struct QuickPartRow {
    std::int64_t id = 0;  // 0 or less: not stored yet
    std::string name;
    std::string snippet_text;
    std::string updated_at;

    bool operator==(const QuickPartRow&) const = default;
};

// By name without regard to ASCII case.
StorageResult<std::vector<QuickPartRow>> list_quick_parts(sqlite::Connection& connection);
// A positive id updates that quick part (returned whether or not a row had it). Otherwise the
// quick part is inserted, or, when one of that name exists in any ASCII case, its text is
// replaced and its stored name kept; the id is looked up by name and returned.
StorageResult<std::int64_t> save_quick_part(sqlite::Connection& connection, const QuickPartRow& row);
StorageResult<bool> delete_quick_part(sqlite::Connection& connection, std::int64_t id);

}  // namespace ondrel::storage
