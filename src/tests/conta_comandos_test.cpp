#include "src/conta/comandos.hpp"

#include <gtest/gtest.h>

#include "src/conta/sessao.hpp"
#include "src/tests/conta_test_doubles.hpp"

namespace ondrel::app::conta {
namespace {

constexpr std::int64_t kAgoraDosComandos = 1'800'000'000;
constexpr std::string_view kIdDosComandos = "11111111-2222-4333-8444-555555555555";
constexpr std::string_view kContaCompleta = R"({"email":"ana@b.co","nome":"Ana","idioma":"pt-BR"})";

struct Bancada {
    std::shared_ptr<TransporteRoteirizado> transporte;
    std::shared_ptr<CofreEmMemoria> cofre;
    std::shared_ptr<ContextoDaApi> contexto;
};

// `respostas` answers requests in turn; a renewal always succeeds with a2/r2.
Bancada bancada(std::vector<net::HttpsResponse> respostas, std::optional<Sessao> sessao) {
    Bancada b;
    auto fila = std::make_shared<std::vector<net::HttpsResponse>>(std::move(respostas));
    auto vez = std::make_shared<std::size_t>(0);
    b.transporte = std::make_shared<TransporteRoteirizado>([fila, vez](const net::HttpsRequest& p) {
        if (p.url.ends_with("/renovar")) return resposta(200, R"({"acesso":"a2","refresh":"r2"})");
        return fila->at((*vez)++);
    });
    b.cofre = std::make_shared<CofreEmMemoria>();
    b.cofre->sessao = std::move(sessao);
    b.contexto = montar_contexto("https://conta.test", std::string(kIdDosComandos), b.transporte, b.cofre);
    b.contexto->agora = [] { return kAgoraDosComandos; };
    return b;
}

std::string texto(const std::expected<serde::Json, std::string>& r) {
    return r ? serde::to_json_text(*r) : "erro: " + r.error();
}

const Sessao kSessaoValida{"a1", "r1", kAgoraDosComandos + 3600};

TEST(ContaComandos, SignInCodeIsNormalisedToSixAsciiDigits) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"123456", "123456"},      {"123-456", "123456"}, {" 12 34\t56\n", "123456"}, {"1-2-3-4-5-6", "123456"},
        {"12\xC2\xA0" "3456", "123456"}, {"12345", std::nullopt}, {"1234567", std::nullopt},
        {"12a456", std::nullopt},  {"\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4\xD9\xA5\xD9\xA6", std::nullopt},
        {"12_456", std::nullopt},  {"", std::nullopt},
    };
    for (const auto& [codigo, limpo] : cases) {
        EXPECT_EQ(codigo_normalizado(codigo), limpo) << codigo;
    }
}

TEST(ContaComandos, AskingForACode) {
    struct Case {
        std::string_view email, idioma;
        std::uint16_t status;
        std::string resultado, corpo;
        std::optional<std::string> idioma_guardado;
    };
    // The language slot starts as "es"; it keeps what the last request sent, for the sign-in.
    const Case cases[] = {
        {" ana@b.co ", " pt-BR", 200, "null", R"({"email":"ana@b.co","idioma":"pt-BR"})", "pt-BR"},
        {"ana@b.co", "pt-br", 200, "null", R"({"email":"ana@b.co"})", std::nullopt},
        {"ana@b.co", "en", 400, "erro: email_invalido", R"({"email":"ana@b.co","idioma":"en"})", "en"},
        {"ana@b.co", "es", 429, "erro: muitas_tentativas", R"({"email":"ana@b.co","idioma":"es"})", "es"},
        {"ana@b.co", "en", 503, "erro: erro_servidor", R"({"email":"ana@b.co","idioma":"en"})", "en"},
        {"ana@bco", "en", 0, "erro: email_invalido", "", "es"},
        {"", "en", 0, "erro: email_invalido", "", "es"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.email) + "|" + std::string(c.idioma));
        auto b = bancada({resposta(c.status, "{}")}, std::nullopt);
        b.contexto->idioma = "es";
        EXPECT_EQ(texto(pedir_codigo(*b.contexto, c.email, c.idioma)), c.resultado);
        const auto pedidos = b.transporte->pedidos();
        ASSERT_EQ(pedidos.size(), c.corpo.empty() ? 0u : 1u);
        if (!pedidos.empty()) {
            EXPECT_EQ(pedidos[0].url, "https://conta.test/conta/codigo");
            EXPECT_EQ(pedidos[0].body, c.corpo);
        }
        EXPECT_EQ(b.contexto->idioma, c.idioma_guardado);
    }
}

TEST(ContaComandos, SigningIn) {
    struct Case {
        const char* nome;
        std::string codigo;
        net::HttpsResponse resposta;
        bool cofre_falha;
        std::string resultado;
        bool pedido;
    };
    const std::string ok = R"({"acesso":"a1","refresh":"r1","conta":)" + std::string(kContaCompleta) + "}";
    const std::vector<Case> cases = {
        {"signed in", "123-456", resposta(200, ok), false,
         R"({"email":"ana@b.co","nome":"Ana","foto_url":null,"perfil_uso":null,"empresa":null,"cargo":null,)"
         R"("pais":null,"idioma":"pt-BR","aceita_novidades":false})",
         true},
        {"five digits", "12345", resposta(200, ok), false, "erro: codigo_invalido", false},
        {"refused code", "123456", resposta(400, "{}"), false, "erro: codigo_invalido", true},
        {"code used up", "123456", resposta(429, R"({"messages":["Código"],"error":"ESGOTADO"})"), false,
         "erro: codigo_expirado", true},
        {"throttled", "123456", resposta(429, R"({"error":"devagar"})"), false, "erro: muitas_tentativas", true},
        {"server error", "123456", resposta(502, ""), false, "erro: erro_servidor", true},
        {"no refresh token", "123456", resposta(200, R"({"acesso":"a1","conta":{}})"), false, "erro: erro_servidor", true},
        {"account not a profile", "123456", resposta(200, R"({"acesso":"a1","refresh":"r1","conta":{"email":1}})"),
         false, "erro: erro_servidor", true},
        {"vault unavailable", "123456", resposta(200, ok), true, "erro: cofre_indisponivel", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        auto b = bancada({c.resposta}, std::nullopt);
        b.contexto->idioma = "en";
        b.cofre->falha = c.cofre_falha;
        EXPECT_EQ(texto(entrar(*b.contexto, "ana@b.co", c.codigo)), c.resultado);
        const auto pedidos = b.transporte->pedidos();
        ASSERT_EQ(pedidos.size(), c.pedido ? 1u : 0u);
        if (c.pedido) {
            EXPECT_EQ(pedidos[0].body, R"({"codigo":")" + std::string(c.codigo == "123-456" ? "123456" : c.codigo) +
                                           R"(","email":"ana@b.co","idioma":"en","instalacao":")" +
                                           std::string(kIdDosComandos) + R"("})");
        }
        const bool entrou = c.resultado.starts_with("{");
        b.cofre->falha = false;
        EXPECT_EQ(b.cofre->atual(), entrou ? std::optional(Sessao{"a1", "r1", kAgoraDosComandos + 3600}) : std::nullopt);
        EXPECT_EQ(perfil_guardado(*b.contexto).has_value(), entrou);
    }
}

TEST(ContaComandos, StateFallsBackToTheCachedProfileExceptWhenSignedOut) {
    const std::string desconectado = R"({"conectado":false,"perfil":null})";
    struct Case {
        const char* nome;
        std::optional<Sessao> sessao;
        std::vector<net::HttpsResponse> respostas;
        bool com_cache;
        std::string esperado;
    };
    const std::vector<Case> cases = {
        {"no session", std::nullopt, {}, true, desconectado},
        {"fresh profile", kSessaoValida, {resposta(200, R"({"email":"novo@b.co"})")}, true,
         R"({"conectado":true,"perfil":{"email":"novo@b.co","nome":null,"foto_url":null,"perfil_uso":null,)"
         R"("empresa":null,"cargo":null,"pais":null,"idioma":"","aceita_novidades":false}})"},
        {"server error keeps the cache", kSessaoValida, {resposta(500)}, true,
         R"({"conectado":true,"perfil":{"email":"velho@b.co","nome":null,"foto_url":null,"perfil_uso":null,)"
         R"("empresa":null,"cargo":null,"pais":null,"idioma":"","aceita_novidades":false}})"},
        {"server error without cache", kSessaoValida, {resposta(500)}, false, R"({"conectado":true,"perfil":null})"},
        {"refused twice", kSessaoValida, {resposta(401), resposta(401)}, true, desconectado},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        auto b = bancada(c.respostas, c.sessao);
        if (c.com_cache) guardar_perfil(*b.contexto, perfil_com("velho@b.co"));
        EXPECT_EQ(serde::to_json_text(estado(*b.contexto)), c.esperado);
        EXPECT_EQ(b.transporte->pedidos().empty(), !c.sessao.has_value());
    }
}

TEST(ContaComandos, SignOutAndDeletion) {
    struct Case {
        const char* nome;
        bool excluir;
        std::optional<Sessao> sessao;
        std::vector<net::HttpsResponse> respostas;
        std::string resultado;
        std::vector<std::string> caminhos;
        bool sessao_fica;
    };
    const std::vector<Case> cases = {
        {"sign-out", false, kSessaoValida, {resposta(204)}, "null", {"POST /conta/sair"}, false},
        {"sign-out the server refuses", false, kSessaoValida, {resposta(500)}, "null", {"POST /conta/sair"}, false},
        {"sign-out without session", false, std::nullopt, {}, "null", {}, false},
        {"deletion", true, kSessaoValida, {resposta(200)}, "null", {"DELETE /conta"}, false},
        {"deletion refused", true, kSessaoValida, {resposta(500)}, "erro: erro_servidor", {"DELETE /conta"}, true},
        {"deletion throttled", true, kSessaoValida, {resposta(429)}, "erro: muitas_tentativas", {"DELETE /conta"}, true},
        {"deletion without session", true, std::nullopt, {}, "erro: sessao_expirada", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        auto b = bancada(c.respostas, c.sessao);
        guardar_perfil(*b.contexto, perfil_com("ana@b.co"));
        EXPECT_EQ(texto(c.excluir ? excluir(*b.contexto) : sair(*b.contexto)), c.resultado);
        EXPECT_EQ(b.transporte->caminhos(), c.caminhos);
        EXPECT_EQ(b.cofre->atual().has_value(), c.sessao_fica);
        EXPECT_EQ(perfil_guardado(*b.contexto).has_value(), c.sessao_fica || (c.excluir && !c.sessao));
    }
}

TEST(ContaComandos, ProfileUpdateBodyFromThreeStateFields) {
    struct Case {
        std::string_view argumento;
        std::string corpo;  // or "erro: ..." (start of the reason)
    };
    const Case cases[] = {
        {"{}", "{}"},
        {R"({"nome":"Ana","pais":null,"idioma":"en","aceita_novidades":false,"outro":1})",
         R"({"aceita_novidades":false,"idioma":"en","nome":"Ana","pais":null})"},
        {R"({"idioma":null,"aceita_novidades":null,"cargo":""})", R"({"cargo":""})"},
        {R"({"empresa":null,"perfil_uso":null})", R"({"empresa":null,"perfil_uso":null})"},
        {R"(["Ana",null,"E"])", R"({"empresa":"E","nome":"Ana","perfil_uso":null})"},
        {R"([null,null,null,null,null,"es",true])", R"({"aceita_novidades":true,"cargo":null,"empresa":null,)"
                                                    R"("idioma":"es","nome":null,"pais":null,"perfil_uso":null})"},
        {R"([null,null,null,null,null,null,null,null])", "erro: esperado struct PerfilEditavel"},
        {R"({"nome":5})", "erro: campo `nome`"},
        {R"({"aceita_novidades":"sim"})", "erro: campo `aceita_novidades`"},
        {R"({"idioma":3})", "erro: campo `idioma`"},
        {R"({"nome":"A","nome":"B"})", "erro: campo repetido `nome`"},
        {R"("Ana")", "erro: esperado struct PerfilEditavel"},
        {"null", "erro: esperado struct PerfilEditavel"},
    };
    for (const auto& c : cases) {
        auto argumento = serde::parse_json(c.argumento, {.keep_text_order = true});
        ASSERT_TRUE(argumento.has_value()) << c.argumento;
        const auto corpo = corpo_da_atualizacao(*argumento);
        if (c.corpo.starts_with("erro: ")) {
            ASSERT_FALSE(corpo.has_value()) << c.argumento;
            EXPECT_TRUE(corpo.error().starts_with(c.corpo.substr(6))) << corpo.error();
        } else {
            ASSERT_TRUE(corpo.has_value()) << corpo.error();
            EXPECT_EQ(serde::to_json_text(*corpo), c.corpo) << c.argumento;
        }
    }
}

TEST(ContaComandos, ProfileUpdateRepliesAndCache) {
    struct Case {
        const char* nome;
        net::HttpsResponse resposta;
        std::string resultado;
        std::string perfil_guardado;
    };
    const Case cases[] = {
        {"updated", resposta(200, R"({"email":"ana@b.co","nome":"Bia"})"), "Bia", "Bia"},
        {"refused data", resposta(400, R"({"email":"ana@b.co","nome":"X"})"), "erro: dados_invalidos", "Ana"},
        {"throttled", resposta(429), "erro: muitas_tentativas", "Ana"},
        {"not a profile", resposta(200, R"({"email":false})"), "erro: erro_servidor", "Ana"},
        {"server error", resposta(503), "erro: erro_servidor", "Ana"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        auto b = bancada({c.resposta}, kSessaoValida);
        Perfil antigo = perfil_com("ana@b.co");
        antigo.nome = "Ana";
        guardar_perfil(*b.contexto, antigo);
        const serde::Json corpo = serde::Json::object({{"nome", "Bia"}, {"pais", serde::Json()}});
        const auto r = atualizar(*b.contexto, corpo);
        EXPECT_EQ(r ? std::string((*r)["nome"].as_string()) : "erro: " + r.error(), c.resultado);
        const auto pedidos = b.transporte->pedidos();
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].method + " " + pedidos[0].body, R"(PUT {"nome":"Bia","pais":null})");
        EXPECT_EQ(cabecalho(pedidos[0], "Authorization"), "Bearer a1");
        EXPECT_EQ(perfil_guardado(*b.contexto)->nome, c.perfil_guardado);
    }
}

}  // namespace
}  // namespace ondrel::app::conta
