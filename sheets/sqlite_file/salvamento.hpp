#pragma once
// Writing the edits of a database-backed workbook back into its file: every change of one save
// runs in one transaction (deletes first, so a key can move from a deleted record to a new one),
// and any failure rolls the whole save back, leaving the database as it was.
#include "sheets/sqlite_file/mudancas.hpp"
#include "storage/sqlite/connection.hpp"

namespace ondrel::sheets::sqlite_file {

struct ChaveAtribuida {
    std::string aba;
    std::uint64_t linha = 0;
    std::uint64_t coluna = 0;
    std::int64_t valor = 0;
    bool operator==(const ChaveAtribuida&) const = default;
};

struct ResumoDoSalvamento {
    std::uint64_t updates = 0;
    std::uint64_t inserts = 0;
    std::uint64_t deletes = 0;
    std::vector<ChaveAtribuida> chaves_atribuidas;
    bool operator==(const ResumoDoSalvamento&) const = default;
};

// Their JSON form: the fields under their own names, in declaration order (serde.cpp).
const serde::Codec& serde_codec(const ChaveAtribuida*);
const serde::Codec& serde_codec(const ResumoDoSalvamento*);

// "{col} IS ?{n}" per key column, from parameter `primeiro`, joined by " AND ".
std::string clausula_where(const ChaveDaLinha& chave, int primeiro);

// Runs the changes in one BEGIN IMMEDIATE transaction on an open read-write connection.
ResultadoSqlite<ResumoDoSalvamento> gravar_mudancas(storage::sqlite::Connection& db,
                                                    std::span<const MudancaDeLinha> mudancas);

// Computes the changes against the baseline the caller holds and writes them; with nothing to
// write the file is not opened.
ResultadoSqlite<ResumoDoSalvamento> salvar_sqlite(const OrigemSqlite& origem, std::span<const Sheet> base,
                                                  std::span<const Sheet> editadas);

// Writes each assigned key, as a number cell with nothing else set, into the first sheet of its
// name at its row and column, padding the row with empty cells; a key whose sheet or row does not
// exist is skipped.
std::vector<Sheet> aplicar_chaves_atribuidas(std::vector<Sheet> abas, std::span<const ChaveAtribuida> chaves);

// What the file holds after a whole-workbook save, per edited sheet in order: a fully loaded sheet
// as saved; a partly loaded one as its baseline, with the leading rows the client held (as many as
// its table's `linhas_carregadas`, its own rows and the baseline's allow) taken from the edit. A
// sheet without a baseline, or whose table says nothing of the rows it carries, stays as it was.
std::vector<Sheet> base_depois_do_salvamento(const OrigemSqlite& origem, std::span<const Sheet> base,
                                             std::span<const Sheet> editadas);

}  // namespace ondrel::sheets::sqlite_file
