#include "src/atualizacao/verificacao.hpp"

#include <charconv>
#include <memory>
#include <thread>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "platform/host.hpp"
#include "src/atualizacao/canal.hpp"
#include "src/atualizacao/download.hpp"
#include "src/atualizacao/manifesto.hpp"
#include "src/atualizacao/pronta.hpp"
#include "storage/db_state.hpp"

namespace ondrel::app::atualizacao {

using Tipo = ResultadoDaVerificacao::Tipo;

namespace {

constexpr std::chrono::seconds kPrimeiraEspera{20};
constexpr std::chrono::seconds kUmaHora{3600};
constexpr std::int64_t kAposFalha = 6 * 3600;

std::int64_t agora_em_segundos() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

ResultadoDaVerificacao consultar(platform::Host& app, const Lancador& lancar) {
    auto dados = pasta_de_dados(app);
    if (!dados) return {Tipo::Error, "pasta de dados indisponível"};
    const std::string versao = versao_do_app();
    const TipoDeInstalacao tipo = tipo_de_instalacao();
    const UpdateChannel canal = read_update_channel(app.state().try_get<storage::DbState>());
    const ServicoDeAtualizacao servico = servico_de_atualizacao(app);

    net::HttpsClient cliente(config_do_updater(servico.ca_extra, std::chrono::seconds(30)));
    net::HttpsRequest pedido;
    pedido.url = endereco_do_manifesto(servico.base, canal);
    pedido.headers.emplace_back("Accept", "application/json");
    pedido.max_body = kTetoDoManifesto;
    auto resposta = cliente.send(pedido);
    if (!resposta) return {Tipo::Error, resposta.error().text()};
    if (resposta->status < 200 || resposta->status > 299) {
        return {Tipo::Error, "manifesto respondeu com o status " + std::to_string(resposta->status)};
    }
    const std::string alvo = chave_da_plataforma();
    auto oferta = ler_manifesto(resposta->body, alvo, versao);
    if (!oferta) return {Tipo::Error, oferta.error()};
    if (std::holds_alternative<NadaMaisNovo>(*oferta)) return {Tipo::UpToDate, {}};
    if (std::holds_alternative<SemVersaoParaAPlataforma>(*oferta)) {
        log::info(kAlvoDoLog, "atualização: o canal ainda não tem versão para esta plataforma", {{"alvo", alvo}});
        return {Tipo::UpToDate, {}};
    }
    const Lancamento& lancamento = std::get<Lancamento>(*oferta);
    if (tipo.tipo == TipoDeInstalacao::Tipo::Manual) return {Tipo::ManualDownload, lancamento.versao};
    if (auto pronta = ler_atualizacao_pronta(*dados, versao, tipo); pronta && pronta->versao == lancamento.versao) {
        avisar_atualizacao_pronta(app, lancamento.versao);
        return {Tipo::UpdateReady, lancamento.versao};
    }
    // Another download (of this process or another) holds the lock: it is already on its way.
    if (auto trava = tomar_trava_de_download(*dados, tipo)) {
        auto dono = std::make_shared<TravaDeDownload>(std::move(*trava));
        lancar([&app, lancamento, dados = *dados, tipo, dono] {
            baixar_atualizacao(app, lancamento, dados, tipo, std::move(*dono));
        });
    }
    return {Tipo::UpdateAvailable, lancamento.versao};
}

}  // namespace

net::HttpsClientConfig config_do_updater(std::string ca_extra, std::chrono::milliseconds total) {
    net::HttpsClientConfig config;
    config.user_agent = "Ondrel/" + versao_do_app();
    config.extra_ca_file = std::move(ca_extra);
    config.connect_timeout = std::chrono::seconds(30);
    config.total_timeout = total;
    return config;
}

void lancar_em_thread(std::function<void()> trabalho) {
    try {
        std::thread(std::move(trabalho)).detach();
    } catch (const std::system_error& e) {
        log::warn(kAlvoDoLog, "atualização: não consegui iniciar a tarefa", {{"erro", e.what()}});
    }
}

ResultadoDaVerificacao verificar_atualizacao(platform::Host& app, const Lancador& lancar) {
    gravar_setting(app, kInicioDaUltimaVerificacao, std::to_string(agora_em_segundos()));
    if (modo_portatil(app)) {
        gravar_setting(app, kStatusDaUltimaVerificacao, "portable");
        return {Tipo::Portable, {}};
    }
    ResultadoDaVerificacao resultado = consultar(app, lancar);
    gravar_setting(app, kStatusDaUltimaVerificacao, texto_do_resultado(resultado));
    return resultado;
}

std::uint32_t ler_intervalo_em_dias(const std::optional<std::string>& texto) {
    if (!texto) return 7;
    std::string_view v = text::trim(*texto);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v == "1") return 1;
    if (v == "30") return 30;
    return 7;
}

std::optional<std::int64_t> ler_inicio_da_ultima_verificacao(const std::optional<std::string>& texto) {
    if (!texto) return std::nullopt;
    std::string_view v = text::trim(*texto);
    if (v.starts_with('+')) {
        v.remove_prefix(1);
        if (v.starts_with('-')) return std::nullopt;
    }
    if (v.empty()) return std::nullopt;
    std::int64_t valor = 0;
    auto [fim, erro] = std::from_chars(v.data(), v.data() + v.size(), valor);
    if (erro != std::errc() || fim != v.data() + v.size()) return std::nullopt;
    return valor;
}

std::optional<std::chrono::seconds> espera_ate_verificar(const EstadoDoLaco& estado, std::int64_t agora) {
    if (estado.auto_check == "false") return kUmaHora;
    const std::int64_t dias = ler_intervalo_em_dias(estado.intervalo);
    const auto ultimo = ler_inicio_da_ultima_verificacao(estado.ultimo_inicio);
    const bool falhou = estado.ultimo_status && estado.ultimo_status->size() >= 6 && estado.ultimo_status->starts_with("error:");
    const std::int64_t periodo = falhou ? kAposFalha : dias * 86400;
    // No check yet, or a clock set back behind the last one: check now.
    if (!ultimo || *ultimo > agora || agora - *ultimo >= periodo) return std::nullopt;
    return std::chrono::seconds(std::min<std::int64_t>(*ultimo + periodo - agora, kUmaHora.count()));
}

void laco_de_atualizacao(platform::Host& app, const RelogioDoLaco& relogio,
                         const std::function<ResultadoDaVerificacao()>& verificar) {
    if (!relogio.dormir(kPrimeiraEspera)) return;
    for (;;) {
        const EstadoDoLaco estado{ler_setting(app, kVerificacaoAutomatica), ler_setting(app, kIntervaloEmDias),
                                  ler_setting(app, kInicioDaUltimaVerificacao),
                                  ler_setting(app, kStatusDaUltimaVerificacao)};
        std::chrono::seconds espera = kUmaHora;
        if (auto ate = espera_ate_verificar(estado, relogio.agora())) {
            espera = *ate;
        } else if (ResultadoDaVerificacao r = verificar(); r.tipo == Tipo::Error) {
            log::info(kAlvoDoLog, "atualização: verificação falhou (tenta de novo no próximo ciclo)", {{"erro", r.texto}});
        }
        if (!relogio.dormir(espera)) return;
    }
}

bool iniciar_laco_de_atualizacao(platform::Host& app) {
    if (modo_portatil(app)) {
        log::info(kAlvoDoLog, "atualização: laço de fundo desligado",
                  {{"motivo", "modo portátil (não é instalação; atualizar é baixar a nova versão portátil)"}});
        return false;
    }
    if (auto dados = pasta_de_dados(app)) limpar_atualizacao_obsoleta(*dados, versao_do_app(), tipo_de_instalacao());
    lancar_em_thread([&app] {
        const RelogioDoLaco relogio{agora_em_segundos, [](std::chrono::seconds s) {
                                        std::this_thread::sleep_for(s);
                                        return true;
                                    }};
        laco_de_atualizacao(app, relogio, [&app] { return verificar_atualizacao(app); });
    });
    return true;
}

}  // namespace ondrel::app::atualizacao
