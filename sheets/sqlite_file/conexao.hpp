#pragma once
// Connections to a user's database file. The file is foreign input, so every connection
// distrusts its schema (no functions with side effects from views or triggers), refuses writes to
// the schema through ordinary SQL, and can load neither extensions nor tokenizers by pointer.
#include "storage/sqlite/connection.hpp"

#include <filesystem>

namespace ondrel::sheets::sqlite_file {

// Read-only, never creating the file, without SQLite's per-connection mutex; busy timeout 1.5 s.
storage::sqlite::Result<storage::sqlite::Connection> abrir_para_leitura(const std::filesystem::path& caminho);
// Read-write, never creating the file, without SQLite's per-connection mutex; busy timeout 1.5 s.
storage::sqlite::Result<storage::sqlite::Connection> abrir_para_escrita(const std::filesystem::path& caminho);

}  // namespace ondrel::sheets::sqlite_file
