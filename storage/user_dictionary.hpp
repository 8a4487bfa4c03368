#pragma once
// The words the user added to the spelling dictionary, per language. Words compare exactly (case
// included); the first insertion of a (word, language) pair is kept.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/sqlite/connection.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::storage {

// In SQLite's default text order (the bytes of the UTF-8 text).
StorageResult<std::vector<std::string>> list_dictionary_words(sqlite::Connection& connection, std::string_view language);
// added_at: seconds since the Unix epoch. Adding a word again changes nothing.
StorageResult<void> add_dictionary_word(sqlite::Connection& connection, std::string_view word,
                                        std::string_view language, std::int64_t added_at);

}  // namespace ondrel::storage
