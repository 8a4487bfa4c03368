#include "sheets/consulta/consultas_salvas.hpp"

#include "serde/dsl.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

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

}  // namespace ondrel::sheets
