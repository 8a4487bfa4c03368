// Handlers of the account and support.
// Each handler is filled here with slots.fill(CommandArea::Account, "<name>", body); see
// dispatcher.hpp. Account requests block on the network, so their bodies run on the blocking pool.
#include "core/tasks/blocking_task.hpp"
#include "src/commands/areas.hpp"
#include "src/commands/shell/shell_commands.hpp"
#include "src/conta/comandos.hpp"
#include "src/conta/foto.hpp"
#include "src/suporte/pedido.hpp"

namespace ondrel::app::commands {

namespace {

using RespostaDaConta = std::expected<serde::Json, std::string>;

// The account context, then `corpo` on the blocking pool.
template <class Corpo>
Answer com_conta(CommandCall& call, Corpo corpo) {
    auto contexto = conta::contexto_da_api(call.host());
    if (!contexto) return std::unexpected(contexto.error());
    auto resposta = tasks::run_blocking_task(
        [contexto = std::move(*contexto), corpo = std::move(corpo)]() mutable -> RespostaDaConta {
            return corpo(*contexto);
        });
    if (!resposta) return std::unexpected(resposta.error());
    return std::move(*resposta);
}

Answer conta_pedir_codigo(CommandCall& call) {
    auto email = call.arg<std::string>("email");
    if (!email) return std::unexpected(email.error());
    auto idioma = call.arg<std::string>("idioma");
    if (!idioma) return std::unexpected(idioma.error());
    return com_conta(call, [email = std::move(*email), idioma = std::move(*idioma)](conta::ContextoDaApi& c) {
        return conta::pedir_codigo(c, email, idioma);
    });
}

Answer conta_entrar(CommandCall& call) {
    auto email = call.arg<std::string>("email");
    if (!email) return std::unexpected(email.error());
    auto codigo = call.arg<std::string>("codigo");
    if (!codigo) return std::unexpected(codigo.error());
    return com_conta(call, [email = std::move(*email), codigo = std::move(*codigo)](conta::ContextoDaApi& c) {
        return conta::entrar(c, email, codigo);
    });
}

Answer conta_estado(CommandCall& call) {
    auto contexto = conta::contexto_da_api(call.host());
    if (!contexto) return serde::Json::object({{"conectado", false}, {"perfil", serde::Json()}});
    return com_conta(call, [](conta::ContextoDaApi& c) -> RespostaDaConta { return conta::estado(c); });
}

Answer conta_atualizar(CommandCall& call) {
    auto perfil = call.arg_value("perfil");
    if (!perfil) return std::unexpected(perfil.error());
    auto corpo = conta::corpo_da_atualizacao(**perfil);
    if (!corpo) return std::unexpected(call.argument_error("perfil", corpo.error()));
    return com_conta(call, [corpo = std::move(*corpo)](conta::ContextoDaApi& c) { return conta::atualizar(c, corpo); });
}

Answer conta_enviar_foto(CommandCall& call) {
    auto valor = call.arg_value("bytes");
    if (!valor) return std::unexpected(valor.error());
    auto bytes = serde::from_json<std::vector<std::uint8_t>>(**valor);
    if (!bytes) return std::unexpected(call.argument_error("bytes", bytes.error().message()));
    auto tipo = call.arg<std::string>("tipo");
    if (!tipo) return std::unexpected(tipo.error());
    return com_conta(call, [bytes = std::move(*bytes), tipo = std::move(*tipo)](conta::ContextoDaApi& c) {
        return conta::enviar_foto(c, bytes, tipo);
    });
}

// Anonymous: the installation's context and a client of its own, no account context.
Answer suporte_enviar_pedido(CommandCall& call) {
    auto mensagem = call.arg<std::string>("mensagem");
    if (!mensagem) return std::unexpected(mensagem.error());
    auto diagnostico = call.arg<std::string>("diagnostico");
    if (!diagnostico) return std::unexpected(diagnostico.error());
    auto contexto = suporte::contexto_do_suporte(call.host());
    if (!contexto) return std::unexpected(contexto.error());
    conta::ServicoDaConta servico = conta::servico_da_conta(call.host());
    auto cliente = suporte::cliente_http_do_suporte(std::move(servico.ca_extra));
    if (!cliente) return std::unexpected(cliente.error());
    auto resposta = tasks::run_blocking_task(
        [cliente = std::move(*cliente), base = std::move(servico.base), contexto = std::move(*contexto),
         mensagem = std::move(*mensagem), diagnostico = std::move(*diagnostico)]() -> RespostaDaConta {
            conta::TransporteHttps http(cliente);
            return suporte::enviar_pedido(http, base, contexto, mensagem, diagnostico);
        });
    if (!resposta) return std::unexpected(resposta.error());
    return std::move(*resposta);
}

}  // namespace

void register_conta_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Account, "suporte_contexto", suporte_contexto);
    slots.fill(CommandArea::Account, "conta_pedir_codigo", conta_pedir_codigo);
    slots.fill(CommandArea::Account, "conta_entrar", conta_entrar);
    slots.fill(CommandArea::Account, "conta_estado", conta_estado);
    slots.fill(CommandArea::Account, "conta_sair",
               [](CommandCall& call) { return com_conta(call, [](conta::ContextoDaApi& c) { return conta::sair(c); }); });
    slots.fill(CommandArea::Account, "conta_atualizar", conta_atualizar);
    slots.fill(CommandArea::Account, "conta_enviar_foto", conta_enviar_foto);
    slots.fill(CommandArea::Account, "conta_remover_foto", [](CommandCall& call) {
        return com_conta(call, [](conta::ContextoDaApi& c) { return conta::remover_foto(c); });
    });
    slots.fill(CommandArea::Account, "suporte_enviar_pedido", suporte_enviar_pedido);
    slots.fill(CommandArea::Account, "conta_excluir", [](CommandCall& call) {
        return com_conta(call, [](conta::ContextoDaApi& c) { return conta::excluir(c); });
    });
}

}  // namespace ondrel::app::commands
