// Handlers of the version history: each reads its arguments, runs its whole body on the blocking
// pool with a database connection of its own (never the shared one: a long copy must not hold
// every other command), and shapes the answer.
#include <sys/stat.h>

#include <optional>
#include <utility>

#include "core/tasks/blocking_task.hpp"
#include "src/commands/areas.hpp"
#include "src/commands/shell/shell_commands.hpp"
#include "src/historico_de_versoes/armazem.hpp"
#include "src/historico_de_versoes/retencao.hpp"
#include "src/historico_de_versoes/versoes.hpp"
#include "src/pasta_de_dados.hpp"
#include "storage/path_text.hpp"

namespace ondrel::app::commands {

namespace {

namespace historico = ondrel::app::historico;
using serde::Json;
using historico::Resultado;
namespace fs = std::filesystem;

bool portatil(const CommandCall& call) {
    const auto* args = call.host().state().try_get<ProcessArgs>();
    return args != nullptr && is_portable_mode(args->args);
}

Json json_do_espaco(const historico::EspacoDoHistorico& espaco) {
    Json objeto = Json::object_as_written();
    objeto.push_member("ligado", espaco.ligado);
    objeto.push_member("teto_bytes", espaco.teto_bytes);
    objeto.push_member("teto_padrao_bytes", espaco.teto_padrao_bytes);
    objeto.push_member("teto_escolhido", espaco.teto_escolhido);
    objeto.push_member("ocupado_bytes", espaco.ocupado_bytes);
    objeto.push_member("livre_bytes", espaco.livre_bytes ? Json(*espaco.livre_bytes) : Json());
    objeto.push_member("portatil", espaco.portatil);
    objeto.push_member("pasta", espaco.pasta);
    objeto.push_member("limite_por_arquivo", espaco.limite_por_arquivo);
    return objeto;
}

// The common frame: data folder, own connection, body on the blocking pool.
template <class Corpo>
Answer com_historico(const CommandCall& call, Corpo corpo) {
    auto pasta = data_dir_of(call);
    if (!pasta) return std::unexpected(pasta.error());
    const bool modo_portatil = portatil(call);
    auto resposta = tasks::run_blocking_task(
        [pasta = std::move(*pasta), modo_portatil, corpo = std::move(corpo)]() mutable -> Resultado<Json> {
            auto banco = historico::abrir_banco(pasta);
            if (!banco) return std::unexpected(banco.error());
            return corpo(*banco, pasta, modo_portatil);
        });
    if (!resposta) return std::unexpected(resposta.error());
    return std::move(*resposta);
}

Answer versoes_estado(CommandCall& call) {
    return com_historico(call, [](storage::sqlite::Connection& banco, const fs::path& pasta, bool modo_portatil)
                                   -> Resultado<Json> {
        auto espaco = historico::estado_do_historico(banco, pasta, modo_portatil);
        if (!espaco) return std::unexpected(espaco.error());
        return json_do_espaco(*espaco);
    });
}

Answer versoes_listar(CommandCall& call) {
    auto caminho = call.arg<std::string>("caminho");
    if (!caminho) return std::unexpected(caminho.error());
    return com_historico(call, [caminho = fs::path(*caminho)](storage::sqlite::Connection& banco, const fs::path& pasta,
                                                              bool modo_portatil) -> Resultado<Json> {
        const auto configuracao = historico::configuracao_do_historico(banco, pasta, modo_portatil);
        auto versoes = historico::listar_versoes(banco, caminho);
        if (!versoes) return std::unexpected(versoes.error());
        Json lista = Json::array();
        for (const historico::VersaoListada& versao : *versoes) {
            Json item = Json::object_as_written();
            item.push_member("id", versao.id);
            item.push_member("caminho_original", versao.caminho_original);
            item.push_member("criado_em", versao.criado_em);
            item.push_member("bytes", versao.bytes);
            item.push_member("motivo", historico::texto_do_motivo(versao.motivo));
            lista.push_back(std::move(item));
        }
        struct stat info {};
        const bool arquivo = ::stat(caminho.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        Json resposta = Json::object_as_written();
        resposta.push_member("versoes", std::move(lista));
        resposta.push_member("ligado", configuracao.ligado);
        resposta.push_member("tamanho_atual", arquivo ? Json(static_cast<std::uint64_t>(info.st_size)) : Json());
        resposta.push_member("limite_por_arquivo", configuracao.limite_por_arquivo);
        return resposta;
    });
}

Answer versoes_apagar(CommandCall& call) {
    auto caminho = call.optional_arg<std::string>("caminho");
    if (!caminho) return std::unexpected(caminho.error());
    return com_historico(call, [caminho = std::move(*caminho)](storage::sqlite::Connection& banco, const fs::path& pasta,
                                                               bool) -> Resultado<Json> {
        const fs::path armazem = historico::pasta_do_armazem(pasta);
        auto apagadas = caminho ? historico::apagar_versoes_do_documento(banco, armazem, fs::path(*caminho))
                                : historico::apagar_todo_o_historico(banco, armazem);
        if (!apagadas) return std::unexpected(apagadas.error());
        return Json(*apagadas);
    });
}

Answer versoes_configurar(CommandCall& call) {
    auto ligado = call.arg<bool>("ligado");
    if (!ligado) return std::unexpected(ligado.error());
    auto teto = call.optional_arg<std::uint64_t>("tetoBytes");
    if (!teto) return std::unexpected(teto.error());
    return com_historico(call, [ligado = *ligado, teto = *teto](storage::sqlite::Connection& banco, const fs::path& pasta,
                                                                bool modo_portatil) -> Resultado<Json> {
        if (auto gravado = historico::gravar_configuracao_do_historico(banco, ligado, teto); !gravado) {
            return std::unexpected(gravado.error());
        }
        const auto configuracao = historico::configuracao_do_historico(banco, pasta, modo_portatil);
        // Runs also with the history off: a lower cap frees space at once.
        auto retencao = historico::aplicar_retencao(banco, historico::pasta_do_armazem(pasta), historico::agora_em_ms(),
                                                    configuracao.teto);
        if (!retencao) return std::unexpected(retencao.error());
        auto espaco = historico::estado_do_historico(banco, pasta, modo_portatil);
        if (!espaco) return std::unexpected(espaco.error());
        return json_do_espaco(*espaco);
    });
}

Answer versoes_abrir(CommandCall& call) {
    auto id = call.arg<std::int64_t>("id");
    if (!id) return std::unexpected(id.error());
    auto rotulo = call.arg<std::string>("rotulo");
    if (!rotulo) return std::unexpected(rotulo.error());
    return com_historico(call, [id = *id, rotulo = std::move(*rotulo)](storage::sqlite::Connection& banco,
                                                                       const fs::path& pasta, bool) -> Resultado<Json> {
        auto copia = historico::abrir_versao(banco, historico::pasta_do_armazem(pasta), id, rotulo, historico::agora_em_ms());
        if (!copia) return std::unexpected(copia.error());
        return Json(storage::path_text(*copia));
    });
}

Answer versoes_restaurar(CommandCall& call) {
    auto id = call.arg<std::int64_t>("id");
    if (!id) return std::unexpected(id.error());
    auto caminho = call.arg<std::string>("caminho");
    if (!caminho) return std::unexpected(caminho.error());
    return com_historico(call, [id = *id, caminho = fs::path(*caminho)](storage::sqlite::Connection& banco,
                                                                        const fs::path& pasta,
                                                                        bool modo_portatil) -> Resultado<Json> {
        const auto configuracao = historico::configuracao_do_historico(banco, pasta, modo_portatil);
        auto restaurada = historico::restaurar_versao(banco, historico::pasta_do_armazem(pasta), id, caminho,
                                                      historico::agora_em_ms(), configuracao);
        if (!restaurada) return std::unexpected(restaurada.error());
        return Json();
    });
}

}  // namespace

void register_versoes_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Versions, "versoes_estado", versoes_estado);
    slots.fill(CommandArea::Versions, "versoes_listar", versoes_listar);
    slots.fill(CommandArea::Versions, "versoes_apagar", versoes_apagar);
    slots.fill(CommandArea::Versions, "versoes_configurar", versoes_configurar);
    slots.fill(CommandArea::Versions, "versoes_abrir", versoes_abrir);
    slots.fill(CommandArea::Versions, "versoes_restaurar", versoes_restaurar);
}

}  // namespace ondrel::app::commands
