// The JSON and MessagePack form of what a database save answers (the summary and the keys the
// database assigned) and of the row differences a client sends. One descriptor line per key, in
// key order.
#include "serde/dsl.hpp"
#include "sheets/sqlite_file/diferencas.hpp"
#include "sheets/sqlite_file/salvamento.hpp"

namespace ondrel::sheets::sqlite_file {

using namespace serde::dsl;

const serde::Codec& serde_codec(const ChaveAtribuida*) {
    static const auto codec = record<ChaveAtribuida>("ChaveAtribuida")
                                  .field("aba", &ChaveAtribuida::aba)
                                  .field("linha", &ChaveAtribuida::linha)
                                  .field("coluna", &ChaveAtribuida::coluna)
                                  .field("valor", &ChaveAtribuida::valor);
    return codec;
}

const serde::Codec& serde_codec(const ResumoDoSalvamento*) {
    static const auto codec = record<ResumoDoSalvamento>("ResumoDoSalvamento")
                                  .field("updates", &ResumoDoSalvamento::updates)
                                  .field("inserts", &ResumoDoSalvamento::inserts)
                                  .field("deletes", &ResumoDoSalvamento::deletes)
                                  .field("chaves_atribuidas", &ResumoDoSalvamento::chaves_atribuidas);
    return codec;
}

const serde::Codec& serde_codec(const LinhaAlterada*) {
    static const auto codec = record<LinhaAlterada>("LinhaAlterada")
                                  .field("indice", &LinhaAlterada::indice)
                                  .field("linha", &LinhaAlterada::linha);
    return codec;
}

const serde::Codec& serde_codec(const DiferencaDaAba*) {
    static const auto codec = record<DiferencaDaAba>("DiferencaDaAba")
                                  .field("aba", &DiferencaDaAba::aba)
                                  .field("alteradas", &DiferencaDaAba::alteradas, defaulted)
                                  .field("removidas", &DiferencaDaAba::removidas, defaulted)
                                  .field("cabecalho_das_removidas", &DiferencaDaAba::cabecalho_das_removidas, if_set);
    return codec;
}

}  // namespace ondrel::sheets::sqlite_file
