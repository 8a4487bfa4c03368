#include "storage/sqlite/error.hpp"

#include <sqlite3.h>

namespace ondrel::storage::sqlite {

Error Error::from_connection(sqlite3* db) {
    const char* text = sqlite3_errmsg(db);
    return Error(sqlite3_extended_errcode(db), text != nullptr ? text : sqlite3_errstr(SQLITE_ERROR));
}

Error Error::from_code(int code) { return Error(code, sqlite3_errstr(code)); }

// The text callers and peers rely on for "a statement that had to find a row found none".
Error Error::no_rows() { return Error(kNoRows, "Query returned no rows"); }

bool Error::is_busy_or_locked() const {
    return primary_code() == SQLITE_BUSY || primary_code() == SQLITE_LOCKED;
}

bool Error::is_constraint() const { return primary_code() == SQLITE_CONSTRAINT; }

}  // namespace ondrel::storage::sqlite
