// The JSON and MessagePack form of the workbook's records about data: what-if data tables and
// scenarios, saved queries with their sources and database, data previews, the SQLite origin of a
// workbook, and links to other workbooks with the cell values cached for them. One descriptor
// line per key, in key order.
//
// A link's texts are written only when not empty, and an absent one reads as empty: the file
// format has no difference between the two. An SQLite table always writes its two flags and its
// column list, so that a reader's defaults never decide what a written table means.
#include "serde/dsl.hpp"
#include "sheets/model/data_source.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

const serde::Codec& serde_codec(const DataTable*) {
    static const auto codec = record<DataTable>("DataTable")
                                  .field("sheet", &DataTable::sheet)
                                  .field("range", &DataTable::range)
                                  .field("dt2d", &DataTable::dt2d, if_true)
                                  .field("dtr", &DataTable::dtr, if_true)
                                  .field("r1", &DataTable::r1)
                                  .field("r2", &DataTable::r2, if_set)
                                  .field("del1", &DataTable::del1, if_true)
                                  .field("del2", &DataTable::del2, if_true);
    return codec;
}

const serde::Codec& serde_codec(const ScenarioCell*) {
    static const auto codec = record<ScenarioCell>("ScenarioCell")
                                  .field("cell_ref", &ScenarioCell::cell_ref)
                                  .field("value", &ScenarioCell::value);
    return codec;
}

const serde::Codec& serde_codec(const Scenario*) {
    static const auto codec = record<Scenario>("Scenario")
                                  .field("name", &Scenario::name)
                                  .field("changing_cells", &Scenario::changing_cells);
    return codec;
}

// ---- saved queries ----

const serde::Codec& serde_codec(const TipoDaFonte*) {
    static const auto codec = unit_enum<TipoDaFonte>("TipoDaFonte", wire_names<TipoDaFonte>());
    return codec;
}

const serde::Codec& serde_codec(const FonteDaConsulta*) {
    static const auto codec = record<FonteDaConsulta>("FonteDaConsulta")
                                  .field("nome", &FonteDaConsulta::nome)
                                  .field("tipo", &FonteDaConsulta::tipo)
                                  .field("caminho", &FonteDaConsulta::caminho)
                                  .field("absoluto", &FonteDaConsulta::absoluto, if_set);
    return codec;
}

const serde::Codec& serde_codec(const OrigemDeBanco*) {
    static const auto codec = record<OrigemDeBanco>("OrigemDeBanco")
                                  .field("motor", &OrigemDeBanco::motor)
                                  .field("servidor", &OrigemDeBanco::servidor)
                                  .field("porta", &OrigemDeBanco::porta, if_set)
                                  .field("banco", &OrigemDeBanco::banco)
                                  .field("usuario", &OrigemDeBanco::usuario)
                                  .field("tls", &OrigemDeBanco::tls, if_set)
                                  .field("aceitar_certificado", &OrigemDeBanco::aceitar_certificado, if_true);
    return codec;
}

const serde::Codec& serde_codec(const ConsultaSalva*) {
    static const auto codec = record<ConsultaSalva>("ConsultaSalva")
                                  .field("id", &ConsultaSalva::id)
                                  .field("nome", &ConsultaSalva::nome)
                                  .field("sql", &ConsultaSalva::sql)
                                  .field("aba", &ConsultaSalva::aba)
                                  .field("celula", &ConsultaSalva::celula)
                                  .field("ultima_execucao", &ConsultaSalva::ultima_execucao, if_set)
                                  .field("linhas", &ConsultaSalva::linhas, if_set)
                                  .field("colunas", &ConsultaSalva::colunas, if_set)
                                  .field("fontes", &ConsultaSalva::fontes, if_not_empty)
                                  .field("banco", &ConsultaSalva::banco, if_set);
    return codec;
}

const serde::Codec& serde_codec(const PreviaDeDados*) {
    static const auto codec = record<PreviaDeDados>("PreviaDeDados")
                                  .field("aba", &PreviaDeDados::aba)
                                  .field("base", &PreviaDeDados::base)
                                  .field("total_de_linhas", &PreviaDeDados::total_de_linhas);
    return codec;
}

// ---- the SQLite origin ----

const serde::Codec& serde_codec(const TipoDaColuna*) {
    static const auto codec = unit_enum<TipoDaColuna>("TipoDaColuna", wire_names<TipoDaColuna>());
    return codec;
}

const serde::Codec& serde_codec(const FormatoDeData*) {
    static const auto codec = unit_enum<FormatoDeData>("FormatoDeData", wire_names<FormatoDeData>());
    return codec;
}

const serde::Codec& serde_codec(const ColunaDoSqlite*) {
    static const auto codec = record<ColunaDoSqlite>("ColunaDoSqlite")
                                  .field("nome", &ColunaDoSqlite::nome)
                                  .field("declarado", &ColunaDoSqlite::declarado)
                                  .field("tipo", &ColunaDoSqlite::tipo)
                                  .field("chave", &ColunaDoSqlite::chave, defaulted)
                                  .field("formato_de_data", &ColunaDoSqlite::formato_de_data, if_set);
    return codec;
}

const serde::Codec& serde_codec(const AcimaDaGrade*) {
    static const auto codec =
        record<AcimaDaGrade>("SomenteLeitura", "AcimaDaGrade").field("total", &AcimaDaGrade::total);
    return codec;
}

const serde::Codec& serde_codec(const SomenteLeitura*) {
    static const auto codec = enum_of<SomenteLeitura>("SomenteLeitura", internally_tagged("codigo"))
                                  .variant("visao", "Visao")
                                  .variant("sem_chave", "SemChave")
                                  .variant("acima_da_grade", "AcimaDaGrade");
    return codec;
}

const serde::Codec& serde_codec(const TabelaDoSqlite*) {
    static const auto codec = record<TabelaDoSqlite>("TabelaDoSqlite")
                                  .field("aba", &TabelaDoSqlite::aba)
                                  .field("tabela", &TabelaDoSqlite::tabela)
                                  .field("visao", &TabelaDoSqlite::visao, defaulted)
                                  .field("sem_rowid", &TabelaDoSqlite::sem_rowid, defaulted)
                                  .field("colunas", &TabelaDoSqlite::colunas)
                                  .field("somente_leitura", &TabelaDoSqlite::somente_leitura, if_set)
                                  .field("total_de_linhas", &TabelaDoSqlite::total_de_linhas)
                                  .field("linhas_carregadas", &TabelaDoSqlite::linhas_carregadas,
                                         if_set | optional_usize);
    return codec;
}

const serde::Codec& serde_codec(const OrigemSqlite*) {
    static const auto codec = record<OrigemSqlite>("OrigemSqlite")
                                  .field("caminho", &OrigemSqlite::caminho)
                                  .field("tabelas", &OrigemSqlite::tabelas);
    return codec;
}

// ---- external links ----

const serde::Codec& serde_codec(const ExternalCachedCell*) {
    static const auto codec = record<ExternalCachedCell>("ExternalCachedCell")
                                  .field("row", &ExternalCachedCell::row)
                                  .field("col", &ExternalCachedCell::col)
                                  .field("value", &ExternalCachedCell::value);
    return codec;
}

const serde::Codec& serde_codec(const ExternalSheetCache*) {
    static const auto codec = record<ExternalSheetCache>("ExternalSheetCache")
                                  .field("name", &ExternalSheetCache::name)
                                  .field("cells", &ExternalSheetCache::cells, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const ExternalLink*) {
    static const auto codec = record<ExternalLink>("ExternalLink")
                                  .field("index", &ExternalLink::index)
                                  .field("target", &ExternalLink::target, if_not_empty)
                                  .field("path", &ExternalLink::path, if_not_empty)
                                  .field("file_name", &ExternalLink::file_name, if_not_empty)
                                  .field("sheets", &ExternalLink::sheets, if_not_empty);
    return codec;
}

}  // namespace ondrel::sheets
