#include "serde/dsl.hpp"
#include "serde/sink.hpp"
#include "serde/source.hpp"
#include "sheets/json_import.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

namespace {
constexpr std::string_view kCodigosDoJson[] = {"sintaxe", "nao_e_tabela", "vazio"};
}

std::string_view ErroDeImportacaoJson::codigo() const { return kCodigosDoJson[index()]; }

namespace erro_json {

const serde::Codec& serde_codec(const Sintaxe*) {
    static const auto codec = record<Sintaxe>("ErroDeImportacaoJson", "sintaxe")
                                  .field("linha", &Sintaxe::linha)
                                  .field("coluna", &Sintaxe::coluna)
                                  .field("mensagem", &Sintaxe::mensagem);
    return codec;
}
const serde::Codec& serde_codec(const NaoETabela*) {
    static const auto codec = record<NaoETabela>("ErroDeImportacaoJson", "nao_e_tabela");
    return codec;
}
const serde::Codec& serde_codec(const Vazio*) {
    static const auto codec = record<Vazio>("ErroDeImportacaoJson", "vazio");
    return codec;
}

}  // namespace erro_json

const serde::Codec& serde_codec(const ErroDeImportacaoJson*) {
    static const auto codec = enum_of<ErroDeImportacaoJson>("ErroDeImportacaoJson", internally_tagged("codigo"))
                                  .variant(kCodigosDoJson[0])
                                  .variant(kCodigosDoJson[1])
                                  .variant(kCodigosDoJson[2]);
    return codec;
}

}  // namespace ondrel::sheets
