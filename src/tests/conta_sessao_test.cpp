#include "src/conta/sessao.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "platform/base64.hpp"
#include "src/tests/conta_test_doubles.hpp"

namespace ondrel::app::conta {
namespace {

constexpr std::int64_t kAgoraDoTeste = 1'800'000'000;

std::string base64url_sem_padding(std::string_view texto) {
    std::string b = platform::base64_encode(
        std::span(reinterpret_cast<const unsigned char*>(texto.data()), texto.size()));
    for (char& c : b) c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!b.empty() && b.back() == '=') b.pop_back();
    return b;
}

std::string token_com_exp(std::int64_t exp) {
    return "h." + base64url_sem_padding("{\"exp\":" + std::to_string(exp) + "}") + ".s";
}

struct Montagem {
    std::shared_ptr<TransporteRoteirizado> transporte;
    std::shared_ptr<CofreEmMemoria> cofre;
    std::shared_ptr<ContextoDaApi> contexto;
};

Montagem montar(TransporteRoteirizado::Roteiro roteiro, std::optional<Sessao> sessao) {
    Montagem m;
    m.transporte = std::make_shared<TransporteRoteirizado>(std::move(roteiro));
    m.cofre = std::make_shared<CofreEmMemoria>();
    m.cofre->sessao = std::move(sessao);
    m.contexto = montar_contexto("https://conta.test//", "11111111-2222-4333-8444-555555555555", m.transporte, m.cofre);
    m.contexto->agora = [] { return kAgoraDoTeste; };
    return m;
}

TEST(ContaSessao, ExpiryFoundInTheAccessToken) {
    const std::int64_t padrao = kAgoraDoTeste + 3600;
    // "{"exp":12}" encodes to a payload that needs padding: written with it and without.
    const std::string com_padding = platform::base64_encode(std::span(reinterpret_cast<const unsigned char*>("{\"exp\":12}"), 10));
    const std::pair<std::string, std::int64_t> cases[] = {
        {token_com_exp(1'900'000'000), 1'900'000'000},
        {"h." + base64url_sem_padding(R"({"exp":-5,"sub":"x"})"), -5},
        {"h." + com_padding + ".s", 12},
        {"h." + base64url_sem_padding(R"({"exp":1.7e9})") + ".s", padrao},
        {"h." + base64url_sem_padding(R"({"exp":"1900000000"})") + ".s", padrao},
        {"h." + base64url_sem_padding(R"({"sub":"x"})") + ".s", padrao},
        {"h." + base64url_sem_padding(R"({"exp":99999999999999999999})") + ".s", padrao},
        {"h." + base64url_sem_padding("[1]") + ".s", padrao},
        {"h.!!!.s", padrao},
        {"sem-ponto", padrao},
    };
    for (const auto& [token, expira] : cases) {
        const Sessao s = sessao_de_tokens(token, "r", kAgoraDoTeste);
        EXPECT_EQ(s.expira_em, expira) << token;
        EXPECT_EQ(s.acesso, token);
        EXPECT_EQ(s.refresh, "r");
    }
}

TEST(ContaSessao, StoredTextIsCompactAndReadBackStrictly) {
    const Sessao s{"a\"1", "r1", -3};
    EXPECT_EQ(sessao_em_texto(s), R"({"acesso":"a\"1","refresh":"r1","expira_em":-3})");
    EXPECT_EQ(sessao_de_texto(sessao_em_texto(s)), s);
    const std::string_view ilegiveis[] = {
        "{}", "não é json", R"({"acesso":"a","refresh":"r"})", R"({"acesso":"a","refresh":"r","expira_em":1.5})",
        R"({"acesso":1,"refresh":"r","expira_em":1})", "[]",
    };
    for (const auto texto : ilegiveis) {
        EXPECT_EQ(sessao_de_texto(texto), std::nullopt) << texto;
    }
}

TEST(ContaSessao, RenewsFromSixtySecondsBeforeTheExpiry) {
    const std::pair<std::int64_t, bool> cases[] = {{60, true}, {61, false}, {-10, true}, {3600, false}};
    for (const auto& [falta, renova] : cases) {
        SCOPED_TRACE(falta);
        const std::string novo = token_com_exp(kAgoraDoTeste + 7200);
        auto m = montar(
            [&](const net::HttpsRequest& p) {
                if (p.url.ends_with("/conta/renovar")) {
                    return resposta(200, R"({"acesso":")" + novo + R"(","refresh":"r2"})");
                }
                return resposta(200, "{}");
            },
            Sessao{"velho", "r1", kAgoraDoTeste + falta});
        auto r = chamar_api_com_sessao(*m.contexto, "GET", "/conta", nullptr);
        ASSERT_TRUE(r.has_value()) << r.error();
        const auto pedidos = m.transporte->pedidos();
        ASSERT_EQ(pedidos.size(), renova ? 2u : 1u);
        EXPECT_EQ(cabecalho(pedidos.back(), "Authorization"), "Bearer " + (renova ? novo : std::string("velho")));
        if (renova) {
            const auto& p = pedidos.front();
            EXPECT_EQ(p.url, "https://conta.test/conta/renovar");
            EXPECT_EQ(p.body, R"({"instalacao":"11111111-2222-4333-8444-555555555555","refresh":"r1"})");
            EXPECT_EQ(cabecalho(p, "Authorization"), "");
            EXPECT_EQ(m.cofre->atual(), (Sessao{novo, "r2", kAgoraDoTeste + 7200}));
        }
    }
}

// Each case: how the endpoint and the renewal answer, what the call gives, which requests went
// out, and whether the session and the cached profile survive.
TEST(ContaSessao, RefusalsRenewalsAndTheirOutcomes) {
    struct Case {
        const char* nome;
        std::vector<std::uint16_t> status_do_endpoint;
        std::uint16_t status_da_renovacao;
        std::string corpo_da_renovacao;
        std::string resultado;  // status as text, or the error code
        std::vector<std::string> caminhos;
        bool sessao_fica;
        bool perfil_fica;
    };
    const std::string renovado = R"({"acesso":"a2","refresh":"r2"})";
    const std::vector<Case> cases = {
        {"200 at once", {200}, 0, "", "200", {"GET /conta"}, true, true},
        {"401 then 200", {401, 200}, 200, renovado, "200", {"GET /conta", "POST /conta/renovar", "GET /conta"}, true, true},
        {"401 twice", {401, 401}, 200, renovado, "sessao_expirada", {"GET /conta", "POST /conta/renovar", "GET /conta"}, false, false},
        {"renewal 403", {401}, 403, "", "sessao_expirada", {"GET /conta", "POST /conta/renovar"}, false, false},
        {"renewal 400", {401}, 400, "", "sessao_expirada", {"GET /conta", "POST /conta/renovar"}, false, false},
        {"renewal 429", {401}, 429, "", "muitas_tentativas", {"GET /conta", "POST /conta/renovar"}, true, true},
        {"renewal 500", {401}, 500, "", "erro_servidor", {"GET /conta", "POST /conta/renovar"}, true, true},
        {"renewal without refresh", {401}, 200, R"({"acesso":"a2"})", "erro_servidor", {"GET /conta", "POST /conta/renovar"}, true, true},
        {"endpoint 403 is the caller's", {403}, 0, "", "403", {"GET /conta"}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        std::size_t vez = 0;
        const Sessao inicial{"a1", "r1", kAgoraDoTeste + 3600};
        auto m = montar(
            [&](const net::HttpsRequest& p) {
                if (p.url.ends_with("/renovar")) return resposta(c.status_da_renovacao, c.corpo_da_renovacao);
                return resposta(c.status_do_endpoint.at(vez++), "{}");
            },
            inicial);
        guardar_perfil(*m.contexto, perfil_com("a@b.co"));
        auto r = chamar_api_com_sessao(*m.contexto, "GET", "/conta", nullptr);
        EXPECT_EQ(r ? std::to_string(r->status) : r.error(), c.resultado);
        EXPECT_EQ(m.transporte->caminhos(), c.caminhos);
        EXPECT_EQ(m.cofre->atual().has_value(), c.sessao_fica);
        EXPECT_EQ(perfil_guardado(*m.contexto).has_value(), c.perfil_fica);
        if (c.sessao_fica && c.status_da_renovacao == 200 && c.resultado == "200") {
            EXPECT_EQ(m.cofre->atual()->acesso, "a2");
            EXPECT_EQ(cabecalho(m.transporte->pedidos().back(), "Authorization"), "Bearer a2");
        } else if (c.sessao_fica) {
            EXPECT_EQ(m.cofre->atual(), inicial);
        }
    }
}

TEST(ContaSessao, NoSessionOrNoVaultSendsNothing) {
    auto sem_sessao = montar([](const net::HttpsRequest&) { return resposta(200); }, std::nullopt);
    EXPECT_EQ(chamar_api_com_sessao(*sem_sessao.contexto, "GET", "/conta", nullptr),
              std::unexpected(std::string(kSessaoExpirada)));
    EXPECT_TRUE(sem_sessao.transporte->pedidos().empty());

    auto sem_cofre = montar([](const net::HttpsRequest&) { return resposta(200); }, Sessao{"a", "r", kAgoraDoTeste + 3600});
    sem_cofre.cofre->falha = true;
    EXPECT_EQ(chamar_api_com_sessao(*sem_cofre.contexto, "GET", "/conta", nullptr),
              std::unexpected(std::string(kCofreIndisponivel)));
    EXPECT_TRUE(sem_cofre.transporte->pedidos().empty());
}

TEST(ContaSessao, TwoExpiredCallersShareOneRenewal) {
    std::atomic<int> renovacoes{0};
    auto m = montar(
        [&](const net::HttpsRequest& p) {
            if (p.url.ends_with("/renovar")) {
                ++renovacoes;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return resposta(200, R"({"acesso":"a2","refresh":"r2"})");
            }
            return resposta(200, "{}");
        },
        Sessao{"a1", "r1", kAgoraDoTeste});
    std::vector<std::string> tokens(2);
    std::vector<std::thread> chamadas;
    for (int i = 0; i < 2; ++i) {
        chamadas.emplace_back([&, i] {
            auto r = chamar_api_com_sessao(*m.contexto, "GET", "/conta", nullptr);
            EXPECT_TRUE(r.has_value());
        });
    }
    for (auto& t : chamadas) t.join();
    EXPECT_EQ(renovacoes.load(), 1);
    std::vector<std::string> usados;
    for (const auto& p : m.transporte->pedidos()) {
        if (p.url.ends_with("/conta")) usados.push_back(cabecalho(p, "Authorization"));
    }
    EXPECT_EQ(usados, (std::vector<std::string>{"Bearer a2", "Bearer a2"}));
}

TEST(ContaSessao, SignOutDuringARenewalStaysSignedOut) {
    std::mutex m_mutex;
    std::condition_variable cv;
    bool renovando = false, saiu = false;
    auto m = montar(
        [&](const net::HttpsRequest& p) {
            if (p.url.ends_with("/renovar")) {
                std::unique_lock lock(m_mutex);
                renovando = true;
                cv.notify_all();
                cv.wait(lock, [&] { return saiu; });
                return resposta(200, R"({"acesso":"a2","refresh":"r2"})");
            }
            return resposta(200, "{}");
        },
        Sessao{"a1", "r1", kAgoraDoTeste});
    std::expected<RespostaApi, std::string> r;
    std::thread chamada([&] { r = chamar_api_com_sessao(*m.contexto, "GET", "/conta", nullptr); });
    {
        std::unique_lock lock(m_mutex);
        cv.wait(lock, [&] { return renovando; });
    }
    ASSERT_TRUE(m.cofre->apagar_sessao().has_value());
    {
        std::lock_guard lock(m_mutex);
        saiu = true;
    }
    cv.notify_all();
    chamada.join();
    EXPECT_EQ(r, std::unexpected(std::string(kSessaoExpirada)));
    EXPECT_EQ(m.cofre->atual(), std::nullopt);
}

TEST(ContaSessao, ProfileOfAReplyIsKeptOnlyWhenItReads) {
    auto m = montar([](const net::HttpsRequest&) { return resposta(200); }, std::nullopt);
    const Perfil antigo = perfil_com("velho@b.co");
    guardar_perfil(*m.contexto, antigo);
    auto ruim = serde::parse_json(R"({"email":3})");
    EXPECT_EQ(perfil_da_resposta(*m.contexto, *ruim), std::unexpected(std::string(kErroServidor)));
    EXPECT_EQ(perfil_guardado(*m.contexto), antigo);
    auto bom = serde::parse_json(R"({"email":"novo@b.co","idioma":"en"})");
    const Perfil novo = perfil_com("novo@b.co", "en");
    EXPECT_EQ(perfil_da_resposta(*m.contexto, *bom), novo);
    EXPECT_EQ(perfil_guardado(*m.contexto), novo);
}

}  // namespace
}  // namespace ondrel::app::conta
