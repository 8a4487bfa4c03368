#include "src/atualizacao/manifesto.hpp"

#include "serde/json.hpp"
#include "src/atualizacao/pronta.hpp"

namespace ondrel::app::atualizacao {

namespace {

std::unexpected<std::string> invalido(std::string_view motivo) {
    return std::unexpected("manifesto inválido: " + std::string(motivo));
}

}  // namespace

std::expected<OfertaDoManifesto, std::string> ler_manifesto(std::string_view corpo, std::string_view alvo,
                                                            std::string_view versao_atual) {
    auto j = serde::parse_json(corpo);
    if (!j) return invalido(j.error().message());
    if (!j->is_object()) return invalido("não é um objeto");
    auto versao = (*j)["version"].get_string();
    if (!versao) return invalido("sem \"version\"");
    if (!partes_da_versao(*versao)) return invalido("versão ilegível: " + std::string(*versao));
    if (!versao_mais_nova(*versao, versao_atual)) return NadaMaisNovo{};

    const serde::Json& plataformas = (*j)["platforms"];
    if (!plataformas.is_object()) return invalido("sem \"platforms\"");
    const serde::Json* entrada = plataformas.find(alvo);
    if (entrada == nullptr) return SemVersaoParaAPlataforma{std::string(alvo)};
    auto url = (*entrada)["url"].get_string();
    auto assinatura = (*entrada)["signature"].get_string();
    if (!url || !assinatura) return invalido("plataforma sem \"url\" ou \"signature\"");
    Lancamento lancamento{std::string(*versao), std::string(*url), std::string(*assinatura), std::nullopt};
    if (const serde::Json* tamanho = entrada->find("size"); tamanho != nullptr && !tamanho->is_null()) {
        auto bytes = tamanho->get_u64();
        if (!bytes) return invalido("\"size\" não é um número de bytes");
        lancamento.tamanho = *bytes;
    }
    return lancamento;
}

std::string_view pasta_do_canal(UpdateChannel canal) { return canal == UpdateChannel::Beta ? "beta" : "estavel"; }

std::string endereco_do_manifesto(std::string_view base, UpdateChannel canal) {
    while (base.ends_with('/')) base.remove_suffix(1);
    return std::string(base) + "/" + std::string(pasta_do_canal(canal)) + "/latest.json";
}

}  // namespace ondrel::app::atualizacao
