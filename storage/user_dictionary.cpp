#include "storage/user_dictionary.hpp"

#include "storage/query.hpp"

namespace ondrel::storage {

StorageResult<std::vector<std::string>> list_dictionary_words(sqlite::Connection& connection, std::string_view language) {
    return detail::query_rows(connection, "SELECT palavra FROM user_dictionary WHERE language = ?1 ORDER BY palavra",
                              detail::read_text, language);
}

StorageResult<void> add_dictionary_word(sqlite::Connection& connection, std::string_view word,
                                        std::string_view language, std::int64_t added_at) {
    return detail::run(connection,
                       "INSERT OR IGNORE INTO user_dictionary (palavra, language, added_at) VALUES (?1, ?2, ?3)", word,
                       language, added_at);
}

}  // namespace ondrel::storage
