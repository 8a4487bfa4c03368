// Account requests through the product's HTTPS client against a TLS server on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>

#include "core/tests/interop/https_loopback.hpp"
#include "src/conta/foto.hpp"
#include "src/conta/sessao.hpp"
#include "src/suporte/pedido.hpp"
#include "src/tests/conta_test_doubles.hpp"

namespace ondrel::app::conta {
namespace {

using testing_support::HttpExchange;
using testing_support::ScriptedServer;
using testing_support::ScriptedSession;

constexpr std::string_view kInstalacao = "0f0e0d0c-0b0a-4908-8706-050403020100";

class ContaLoopbackTest : public testing_support::LoopbackTlsSuite {
protected:

    static ScriptedServer servidor(ScriptedServer::Script script) {
        return ScriptedServer(ScriptedServer::Mode::Tls, pki_.server_cert.string(), pki_.server_key.string(),
                              std::move(script));
    }
    // A context whose client trusts the test CA, with the total time-out given.
    static std::shared_ptr<ContextoDaApi> contexto(std::string base, std::shared_ptr<CofreDeSessao> cofre,
                                                   std::chrono::milliseconds total = std::chrono::seconds(5)) {
        auto config = config_da_conta(pki_.ca_file.string());
        config.total_timeout = total;
        auto http = std::make_shared<TransporteHttps>(std::make_shared<net::HttpsClient>(config));
        return montar_contexto(std::move(base), std::string(kInstalacao), http, std::move(cofre));
    }
    static std::string base(const ScriptedServer& s) { return "https://127.0.0.1:" + std::to_string(s.port()) + "/"; }
};

TEST_F(ContaLoopbackTest, RequestsCarryTheirHeadersAndCompactBodies) {
    struct Case {
        std::string metodo, caminho;
        std::optional<std::string> token;
        std::optional<serde::Json> corpo;
        std::string corpo_esperado;
        std::uint16_t status;
        std::string resposta;
        serde::Json lido;
    };
    const std::vector<Case> cases = {
        {"POST", "/conta/codigo", std::nullopt,
         serde::Json::object({{"idioma", "pt-BR"}, {"email", "ana@exemplo.com.br"}}),
         R"({"email":"ana@exemplo.com.br","idioma":"pt-BR"})", 200, R"({"ok":true})",
         serde::Json::object({{"ok", true}})},
        {"GET", "/conta", "tok.en", std::nullopt, "", 500, "<html>erro</html>", serde::Json()},
        {"DELETE", "/conta/foto", "t2", std::nullopt, "", 204, "", serde::Json()},
    };
    std::vector<HttpExchange> vistos;
    auto s = servidor([&](ScriptedSession& session) {
        for (const auto& c : cases) {
            HttpExchange e;
            if (!testing_support::read_http_request(session, e)) return;
            vistos.push_back(e);
            session.send(testing_support::http_reply(c.status, c.resposta, ""));
        }
    });
    auto ctx = contexto(base(s), std::make_shared<CofreEmMemoria>());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caminho);
        auto r = chamar_api(*ctx, c.metodo, c.caminho, c.token, c.corpo ? &*c.corpo : nullptr);
        ASSERT_TRUE(r.has_value()) << r.error();
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->corpo, c.lido);
    }
    s.received();
    ASSERT_EQ(vistos.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto& e = vistos[i];
        SCOPED_TRACE(c.caminho);
        EXPECT_EQ(e.method, c.metodo);
        EXPECT_EQ(e.target, c.caminho);
        EXPECT_EQ(e.body, c.corpo_esperado);
        EXPECT_EQ(e.values("x-instalacao"), std::vector<std::string>{std::string(kInstalacao)});
        EXPECT_EQ(e.values("accept"), std::vector<std::string>{"application/json"});
        EXPECT_EQ(e.values("user-agent"), std::vector<std::string>{"Ondrel/0.14.0"});
        EXPECT_EQ(e.values("authorization"),
                  c.token ? std::vector<std::string>{"Bearer " + *c.token} : std::vector<std::string>{});
        EXPECT_EQ(e.values("content-type"),
                  c.corpo ? std::vector<std::string>{"application/json"} : std::vector<std::string>{});
    }
}

TEST_F(ContaLoopbackTest, UnreachableServiceIsNoConnection) {
    struct Case {
        const char* nome;
        ScriptedServer::Mode modo;
        bool http;
    };
    const Case cases[] = {
        {"http base", ScriptedServer::Mode::Plain, true},
        {"server that accepts and never answers", ScriptedServer::Mode::SilentTcp, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        std::atomic<bool> contatado{false};
        {
            ScriptedServer s(c.modo, "", "", [&](ScriptedSession&) { contatado = true; });
            std::string endereco = base(s);
            if (c.http) endereco.replace(0, 5, "http");
            auto ctx = contexto(endereco, std::make_shared<CofreEmMemoria>(), std::chrono::milliseconds(500));
            const auto inicio = std::chrono::steady_clock::now();
            EXPECT_EQ(chamar_api(*ctx, "GET", "/conta", std::nullopt, nullptr),
                      std::unexpected(std::string(kSemConexao)));
            EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(3));
        }
        EXPECT_FALSE(contatado.load());
    }
}

TEST_F(ContaLoopbackTest, RefusedTokenIsRenewedOnceOnTheWire) {
    std::vector<HttpExchange> vistos;
    auto s = servidor([&](ScriptedSession& session) {
        const std::string respostas[] = {
            testing_support::http_reply(401, "", ""),
            testing_support::http_reply(200, R"({"acesso":"a2","refresh":"r2"})", ""),
            testing_support::http_reply(200, R"({"email":"ana@exemplo.com.br"})", ""),
        };
        for (const auto& r : respostas) {
            HttpExchange e;
            if (!testing_support::read_http_request(session, e)) return;
            vistos.push_back(e);
            session.send(r);
        }
    });
    auto cofre = std::make_shared<CofreEmMemoria>();
    cofre->sessao = Sessao{"a1", "r1", agora_em_segundos() + 3600};
    auto ctx = contexto(base(s), cofre);
    auto r = chamar_api_com_sessao(*ctx, "GET", "/conta", nullptr);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->status, 200);
    s.received();
    ASSERT_EQ(vistos.size(), 3u);
    EXPECT_EQ(vistos[0].values("authorization"), std::vector<std::string>{"Bearer a1"});
    EXPECT_EQ(vistos[1].method + " " + vistos[1].target, "POST /conta/renovar");
    EXPECT_EQ(vistos[1].body, R"({"instalacao":")" + std::string(kInstalacao) + R"(","refresh":"r1"})");
    EXPECT_TRUE(vistos[1].values("authorization").empty());
    EXPECT_EQ(vistos[2].values("authorization"), std::vector<std::string>{"Bearer a2"});
    ASSERT_TRUE(cofre->atual().has_value());
    EXPECT_EQ(cofre->atual()->refresh, "r2");
}

// The photo's three exchanges on the wire; the storage address is the same server under /r2.
TEST_F(ContaLoopbackTest, PhotoTravelsOnceToTheStorageAddress) {
    std::vector<HttpExchange> vistos;
    std::uint16_t porta = 0;
    auto s = servidor([&](ScriptedSession& session) {
        const std::string respostas[] = {
            testing_support::http_reply(200,
                                        R"({"url_envio":"https://127.0.0.1:)" + std::to_string(porta) +
                                            R"(/r2/obj?sig=1","chave":"obj","cabecalhos":{"Content-Type":"image/png","x-meta":"m","x-n":1}})",
                                        ""),
            testing_support::http_reply(200, "", ""),
            testing_support::http_reply(200, R"({"email":"ana@exemplo.com.br","foto_url":"https://cdn/x.png"})", ""),
        };
        for (const auto& r : respostas) {
            HttpExchange e;
            if (!testing_support::read_http_request(session, e)) return;
            vistos.push_back(e);
            session.send(r);
        }
    });
    porta = s.port();
    auto cofre = std::make_shared<CofreEmMemoria>();
    cofre->sessao = Sessao{"a1", "r1", agora_em_segundos() + 3600};
    auto ctx = contexto(base(s), cofre);
    const std::vector<std::uint8_t> foto = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, 0};
    auto r = enviar_foto(*ctx, foto, "image/png");
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ((*r)["foto_url"], serde::Json("https://cdn/x.png"));
    s.received();
    ASSERT_EQ(vistos.size(), 3u);
    EXPECT_EQ(vistos[0].method + " " + vistos[0].target, "POST /conta/foto/envio");
    EXPECT_EQ(vistos[0].body, R"({"tamanho":8,"tipo":"image/png"})");
    const HttpExchange& envio = vistos[1];
    EXPECT_EQ(envio.method + " " + envio.target, "PUT /r2/obj?sig=1");
    EXPECT_EQ(envio.body, std::string(reinterpret_cast<const char*>(foto.data()), foto.size()));
    EXPECT_EQ(envio.values("content-type"), std::vector<std::string>{"image/png"});
    EXPECT_EQ(envio.values("x-meta"), std::vector<std::string>{"m"});
    EXPECT_TRUE(envio.values("x-n").empty());
    EXPECT_TRUE(envio.values("authorization").empty());
    EXPECT_TRUE(envio.values("x-instalacao").empty());
    EXPECT_EQ(vistos[2].method + " " + vistos[2].target, "PUT /conta/foto");
    EXPECT_EQ(vistos[2].body, R"({"chave":"obj"})");
}

TEST_F(ContaLoopbackTest, SupportRequestsOnTheWire) {
    const suporte::ContextoDoSuporte contexto_do_suporte{"inst", "0.14.0", "linux", "beta", false};
    struct Case {
        int status;
        std::string resposta, esperado;
    };
    const Case cases[] = {
        {201, R"({"protocolo":9001})", R"({"protocolo":9001})"},
        {413, "", "erro: grande_demais"},
        {429, "", "erro: muitos_pedidos"},
        {204, "", "erro: erro_servidor"},
    };
    std::vector<HttpExchange> vistos;
    auto s = servidor([&](ScriptedSession& session) {
        for (const auto& c : cases) {
            HttpExchange e;
            if (!testing_support::read_http_request(session, e)) return;
            vistos.push_back(e);
            session.send(testing_support::http_reply(c.status, c.resposta, ""));
        }
    });
    auto cliente = suporte::cliente_http_do_suporte(pki_.ca_file.string());
    ASSERT_TRUE(cliente.has_value());
    TransporteHttps http(*cliente);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto r = suporte::enviar_pedido(http, base(s), contexto_do_suporte, "Não abre", "log");
        EXPECT_EQ(r ? serde::to_json_text(*r) : "erro: " + r.error(), c.esperado);
    }
    s.received();
    ASSERT_EQ(vistos.size(), std::size(cases));
    EXPECT_EQ(vistos[0].method + " " + vistos[0].target, "POST /suporte");
    EXPECT_EQ(vistos[0].body, R"({"canal":"beta","diagnostico":"log","instalacao":"inst","mensagem":"Não abre",)"
                              R"("portatil":false,"sistema":"linux","versao":"0.14.0"})");
    EXPECT_EQ(vistos[0].values("user-agent"), std::vector<std::string>{"Ondrel/0.14.0"});
    EXPECT_EQ(vistos[0].values("accept"), std::vector<std::string>{"application/json"});
    EXPECT_EQ(vistos[0].values("content-type"), std::vector<std::string>{"application/json"});
    EXPECT_TRUE(vistos[0].values("authorization").empty());
    EXPECT_TRUE(vistos[0].values("x-instalacao").empty());
}

TEST_F(ContaLoopbackTest, SupportServiceThatNeverAnswersIsNoConnection) {
    ScriptedServer s(ScriptedServer::Mode::SilentTcp, "", "", [](ScriptedSession&) {});
    auto cliente = suporte::cliente_http_do_suporte(pki_.ca_file.string());
    ASSERT_TRUE(cliente.has_value());
    auto config = (*cliente)->config();
    config.total_timeout = std::chrono::milliseconds(500);
    TransporteHttps http(std::make_shared<net::HttpsClient>(config));
    const auto inicio = std::chrono::steady_clock::now();
    auto r = suporte::enviar_pedido(http, base(s), {"inst", "0.14.0", "linux", "stable", false}, "m", "d");
    EXPECT_EQ(r, std::unexpected(std::string(kSemConexao)));
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(3));
}

}  // namespace
}  // namespace ondrel::app::conta
