#pragma once
// An SQLite database file opened as a workbook: one sheet per table or view (header row of column
// names, then the records), and the `OrigemSqlite` record that lets a save turn edits back into
// SQL against the same file. The file is foreign input: the header is checked before SQLite sees
// it, the connection is read-only and hardened, and every statement has a deadline so that a view
// that never ends cannot hang the open.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"
#include "storage/sqlite/error.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ondrel::sheets::sqlite_file {

template <class T>
using ResultadoSqlite = std::expected<T, SqliteSaveError>;

// Rows a sheet holds below its header row.
inline constexpr std::uint64_t kLinhasDaGrade = 1'048'575;
// How long one statement of an opening may run.
inline constexpr std::chrono::milliseconds kPrazoDaLeitura{60'000};

// True when the file starts with the 16-byte SQLite header; `io` when it cannot be read.
ResultadoSqlite<bool> e_arquivo_sqlite(const std::filesystem::path& caminho);

// Busy or locked becomes `ocupado`; anything else `banco` with SQLite's text.
SqliteSaveError erro_do_banco(const storage::sqlite::Error& erro);

// A sheet name for the table that no earlier sheet of this opening has (compared lower-cased);
// records the name in `usadas`.
std::string nome_de_aba_unico(std::string_view tabela, std::unordered_set<std::string>& usadas);

// The encoding of a date text: "AAAA-MM-DD", with " HH:MM:SS" or "THH:MM:SS"; nothing otherwise.
std::optional<FormatoDeData> formato_de_data_do_texto(std::string_view texto);

// The column kind a declared type gives, before date detection.
TipoDaColuna tipo_do_declarado(std::string_view declarado);

// The key columns in table order (callers sort them by `chave` where the key order matters).
std::vector<const ColunaDoSqlite*> key_columns(std::span<const ColunaDoSqlite> colunas);
// Each name between double quotes, inner double quotes doubled.
std::string quote_sql_identifier(std::string_view nome);
std::vector<std::string> quote_sql_identifiers(std::span<const std::string> nomes);
// The quoted names joined by ", ", as column lists and ordering clauses write them.
std::string lista_de_identificadores(std::span<const std::string> nomes);

// The key columns sorted by their position in the key.
std::vector<std::size_t> colunas_da_chave(std::span<const ColunaDoSqlite> colunas);

// Reads every table and view: `limite_da_grade` decides `acima_da_grade`, `limite_de_linhas` is
// how many records each table gives its sheet.
ResultadoSqlite<Workbook> abrir_sqlite(const std::filesystem::path& caminho, std::uint64_t limite_da_grade,
                                       std::uint64_t limite_de_linhas);

struct PreviaDoSqlite {
    Workbook livro;                       // every sheet cut to the preview rows, marked partly loaded
    std::uint32_t linhas_da_primeira = 0; // rows of the first table in full, header included
};

ResultadoSqlite<PreviaDoSqlite> abrir_sqlite_previa(const std::filesystem::path& caminho,
                                                    std::uint64_t limite_da_grade, std::uint64_t linhas_da_previa);

namespace detail {
// abrir_sqlite with its per-statement deadline given; tests shorten it.
ResultadoSqlite<Workbook> abrir_sqlite(const std::filesystem::path& caminho, std::uint64_t limite_da_grade,
                                       std::uint64_t limite_de_linhas, std::chrono::milliseconds prazo);
}  // namespace detail

}  // namespace ondrel::sheets::sqlite_file
