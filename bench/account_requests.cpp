// The account state as the front end asks for it: 1,000 sequential `conta_estado` with a valid
// session through the dispatcher, against an HTTPS server on 127.0.0.1 that answers GET /conta
// with a profile; beside it, in the same run, one curl process fetching the same address 1,000
// times (its URL glob, one connection). The session sits in a private Secret Service (a D-Bus
// daemon and gnome-keyring-daemon of the bench's own), as it does in the product.
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "core/tests/interop/https_loopback.hpp"
#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/tests/secret_service_session.hpp"
#include "src/commands/areas.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/conta/api.hpp"
#include "src/conta/sessao.hpp"
#include "src/pasta_de_dados.hpp"

using namespace ondrel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPedidos = 1000;
constexpr std::string_view kPerfil = R"({"email":"ana@exemplo.com.br","nome":"Ana","idioma":"pt-BR"})";

// Answers every request of one connection with the profile until the client leaves.
testing_support::ScriptedServer servidor(const testing_support::TestPki& pki, int* atendidos) {
    return testing_support::ScriptedServer(
        testing_support::ScriptedServer::Mode::Tls, pki.server_cert.string(), pki.server_key.string(),
        [atendidos](testing_support::ScriptedSession& session) {
            for (;;) {
                testing_support::HttpExchange e;
                if (!testing_support::read_http_request(session, e)) return;
                ++*atendidos;
                session.send(testing_support::http_reply(200, std::string(kPerfil), ""));
            }
        });
}

double segundos_desde(Clock::time_point inicio) { return std::chrono::duration<double>(Clock::now() - inicio).count(); }

}  // namespace

int main() {
    ondrel::testing::TempDir pasta;
    testing_support::TestPki pki;
    if (const std::string erro = pki.make(pasta.path()); !erro.empty()) {
        std::fprintf(stderr, "certificados: %s\n", erro.c_str());
        return 1;
    }
    testing_support::SecretServiceSession chaveiro;
    if (const std::string erro = chaveiro.start(); !erro.empty()) {
        std::fprintf(stderr, "Secret Service: %s\n", erro.c_str());
        return 1;
    }
    app::conta::CofreDoSistema cofre;
    if (!cofre.gravar_sessao({"acesso", "refresh", app::conta::agora_em_segundos() + 3600})) {
        std::fprintf(stderr, "não gravou a sessão\n");
        return 1;
    }

    // Ours: the dispatcher of the application with its account commands.
    int atendidos = 0;
    double nossos = 0;
    {
        auto s = servidor(pki, &atendidos);
        auto host = std::move(*platform::HeadlessHost::create(
            {.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
        std::filesystem::create_directories(pasta.path() / "dados");
        host->state().emplace<app::AppDataDir>(pasta.path() / "dados");
        host->state().emplace<app::conta::ServicoDaConta>(
            app::conta::ServicoDaConta{"https://127.0.0.1:" + std::to_string(s.port()), pki.ca_file.string()});
        app::commands::Dispatcher dispatcher([](std::function<void()> f) { f(); }, app::commands::register_conta_commands);
        int conectados = 0;
        const auto inicio = Clock::now();
        for (int i = 0; i < kPedidos; ++i) {
            std::promise<platform::Reply> resposta;
            platform::Invoke inv;
            inv.host = host.get();
            inv.message.command = "conta_estado";
            inv.responder = platform::Responder("conta_estado", [&](platform::Reply r) { resposta.set_value(std::move(r)); });
            dispatcher.invoke_handler(inv);
            const platform::Reply r = resposta.get_future().get();
            if (r.kind == platform::Reply::Kind::Json && r.json.starts_with(R"({"conectado":true)")) ++conectados;
        }
        nossos = segundos_desde(inicio);
        if (conectados != kPedidos) {
            std::fprintf(stderr, "só %d de %d respostas conectadas\n", conectados, kPedidos);
            return 1;
        }
    }

    // curl: the same address 1,000 times in one process.
    int atendidos_curl = 0;
    double curl = 0;
    {
        auto s = servidor(pki, &atendidos_curl);
        const std::string comando = "curl -s -o /dev/null --cacert '" + pki.ca_file.string() +
                                    "' -H 'Authorization: Bearer acesso' 'https://127.0.0.1:" + std::to_string(s.port()) +
                                    "/conta?[1-" + std::to_string(kPedidos) + "]'";
        const auto inicio = Clock::now();
        if (std::system(comando.c_str()) != 0) {
            std::fprintf(stderr, "curl falhou\n");
            return 1;
        }
        curl = segundos_desde(inicio);
        s.received();
    }
    std::printf("%d conta_estado pelo dispatcher: %.1f ms (%.0f us cada; %d pedidos no servidor)\n", kPedidos,
                nossos * 1e3, nossos * 1e6 / kPedidos, atendidos);
    std::printf("curl, %d vezes num processo: %.1f ms (%d pedidos no servidor)\n", kPedidos, curl * 1e3, atendidos_curl);
    std::printf("razão: %.2fx\n", nossos / curl);
    return 0;
}
