#pragma once
// Workbook-level records about data: what-if data tables and scenarios, saved queries and their
// sources, data previews, the SQLite database a workbook was opened from, and external links
// with their cached values.
#include "sheets/model/cell.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ondrel::sheets {

// A what-if data table; mirrors the attributes of the file's data-table formula.
struct DataTable {
    std::string sheet;
    std::string range;
    bool dt2d = false;
    bool dtr = false;
    std::string r1;
    std::optional<std::string> r2;
    bool del1 = false;
    bool del2 = false;
    bool operator==(const DataTable&) const = default;
};

struct ScenarioCell {
    std::string cell_ref;
    std::string value;  // always text
    bool operator==(const ScenarioCell&) const = default;
};

struct Scenario {
    std::string name;
    std::vector<ScenarioCell> changing_cells;
    bool operator==(const Scenario&) const = default;
};

enum class TipoDaFonte : std::uint8_t { csv, tsv, sqlite, json, parquet };
template <>
struct EnumNames<TipoDaFonte> {
    static constexpr std::array<std::string_view, 5> names{"csv", "tsv", "sqlite", "json", "parquet"};
};

struct FonteDaConsulta {
    std::string nome;
    TipoDaFonte tipo = TipoDaFonte::csv;
    std::string caminho;  // as the query stores it; relative to the workbook's folder
    std::optional<std::string> absoluto;
    bool operator==(const FonteDaConsulta&) const = default;
};

struct OrigemDeBanco {
    std::string motor;
    std::string servidor;
    std::optional<std::uint16_t> porta;
    std::string banco;
    std::string usuario;
    std::optional<std::string> tls;
    bool aceitar_certificado = false;
    bool operator==(const OrigemDeBanco&) const = default;
};

struct ConsultaSalva {
    std::string id;
    std::string nome;
    std::string sql;
    std::string aba;
    std::string celula;
    std::optional<std::string> ultima_execucao;
    std::optional<std::uint32_t> linhas;
    std::optional<std::uint32_t> colunas;
    std::vector<FonteDaConsulta> fontes;
    std::optional<OrigemDeBanco> banco;
    bool operator==(const ConsultaSalva&) const = default;
};

struct PreviaDeDados {
    std::string aba;
    std::string base;
    std::uint64_t total_de_linhas = 0;
    bool operator==(const PreviaDeDados&) const = default;
};

enum class TipoDaColuna : std::uint8_t { texto, numero, inteiro, data, sim_nao, binario };
template <>
struct EnumNames<TipoDaColuna> {
    static constexpr std::array<std::string_view, 6> names{"texto", "numero", "inteiro",
                                                           "data",  "sim_nao", "binario"};
};

enum class FormatoDeData : std::uint8_t { iso_data, iso_data_hora, iso_data_hora_t, juliano, epoch };
template <>
struct EnumNames<FormatoDeData> {
    static constexpr std::array<std::string_view, 5> names{"iso_data", "iso_data_hora",
                                                           "iso_data_hora_t", "juliano", "epoch"};
};

struct ColunaDoSqlite {
    std::string nome;
    std::string declarado;
    TipoDaColuna tipo = TipoDaColuna::texto;
    std::uint32_t chave = 0;  // position in the primary key from 1; 0 when not part of it
    std::optional<FormatoDeData> formato_de_data;
    bool operator==(const ColunaDoSqlite&) const = default;
};

struct AcimaDaGrade {
    std::uint64_t total = 0;  // rows the table holds, more than a sheet can
    bool operator==(const AcimaDaGrade&) const = default;
};

// Why a table opened as a sheet is read-only, by alternative: a view, a table without a key by
// which its rows can be addressed, a table with more rows than a sheet holds.
struct SomenteLeitura : std::variant<std::monostate, std::monostate, AcimaDaGrade> {
    using variant::variant;
    static SomenteLeitura visao() { return SomenteLeitura(std::in_place_index<0>); }
    static SomenteLeitura sem_chave() { return SomenteLeitura(std::in_place_index<1>); }
};

struct TabelaDoSqlite {
    std::string aba;
    std::string tabela;
    bool visao = false;
    bool sem_rowid = false;
    std::vector<ColunaDoSqlite> colunas;
    std::optional<SomenteLeitura> somente_leitura;
    std::uint64_t total_de_linhas = 0;
    std::optional<std::uint64_t> linhas_carregadas;
    bool operator==(const TabelaDoSqlite&) const = default;
};

struct OrigemSqlite {
    std::string caminho;
    std::vector<TabelaDoSqlite> tabelas;
    bool operator==(const OrigemSqlite&) const = default;
};

struct ExternalCachedCell {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    CellValue value;
    bool operator==(const ExternalCachedCell&) const = default;
};

struct ExternalSheetCache {
    std::string name;
    std::vector<ExternalCachedCell> cells;  // in (row, column) order
    bool operator==(const ExternalSheetCache&) const = default;
};

struct ExternalLink {
    std::uint32_t index = 0;  // the N of "[N]Sheet!A1" references
    std::string target;
    std::string path;
    std::string file_name;
    std::vector<ExternalSheetCache> sheets;
    bool operator==(const ExternalLink&) const = default;
};

// How these records travel as JSON and MessagePack (data_source_serde.cpp).
const serde::Codec& serde_codec(const DataTable*);
const serde::Codec& serde_codec(const ScenarioCell*);
const serde::Codec& serde_codec(const Scenario*);
const serde::Codec& serde_codec(const TipoDaFonte*);
const serde::Codec& serde_codec(const FonteDaConsulta*);
const serde::Codec& serde_codec(const OrigemDeBanco*);
const serde::Codec& serde_codec(const ConsultaSalva*);
const serde::Codec& serde_codec(const PreviaDeDados*);
const serde::Codec& serde_codec(const TipoDaColuna*);
const serde::Codec& serde_codec(const FormatoDeData*);
const serde::Codec& serde_codec(const ColunaDoSqlite*);
const serde::Codec& serde_codec(const AcimaDaGrade*);
const serde::Codec& serde_codec(const SomenteLeitura*);
const serde::Codec& serde_codec(const TabelaDoSqlite*);
const serde::Codec& serde_codec(const OrigemSqlite*);
const serde::Codec& serde_codec(const ExternalCachedCell*);
const serde::Codec& serde_codec(const ExternalSheetCache*);
const serde::Codec& serde_codec(const ExternalLink*);

}  // namespace ondrel::sheets
