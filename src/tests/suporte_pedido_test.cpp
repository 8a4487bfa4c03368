#include "src/suporte/pedido.hpp"

#include <gtest/gtest.h>

#include "src/tests/conta_test_doubles.hpp"
#include "storage/tests/log_capture.hpp"

namespace ondrel::app::suporte {
namespace {

using conta::resposta;
using conta::TransporteRoteirizado;

const ContextoDoSuporte kContextoDoPedido{
    .instalacao = "11111111-2222-4333-8444-555555555555",
    .versao = "0.14.0",
    .sistema = "linux",
    .canal = "stable",
    .portatil = true,
};

std::string resultado(const std::expected<serde::Json, std::string>& r) {
    return r ? serde::to_json_text(*r) : "erro: " + r.error();
}

std::string repetido(std::string_view pedaco, std::size_t vezes) {
    std::string out;
    for (std::size_t i = 0; i < vezes; ++i) out += pedaco;
    return out;
}

TEST(SuportePedido, BodyAndHeadersCarryNoAccount) {
    for (const std::string_view base : {"https://servico.test", "https://servico.test//"}) {
        TransporteRoteirizado http([](const net::HttpsRequest&) { return resposta(201, R"({"protocolo":42,"x":1})"); });
        EXPECT_EQ(resultado(enviar_pedido(http, base, kContextoDoPedido, "Olá \"suporte\"", "")), R"({"protocolo":42})");
        const auto pedidos = http.pedidos();
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].method + " " + pedidos[0].url, "POST https://servico.test/suporte");
        EXPECT_EQ(pedidos[0].body,
                  R"({"canal":"stable","diagnostico":"","instalacao":"11111111-2222-4333-8444-555555555555",)"
                  R"("mensagem":"Olá \"suporte\"","portatil":true,"sistema":"linux","versao":"0.14.0"})");
        EXPECT_EQ(pedidos[0].headers, (std::vector<std::pair<std::string, std::string>>{
                                          {"Content-Type", "application/json"}, {"Accept", "application/json"}}));
    }
}

TEST(SuportePedido, LimitsCountCodePointsBeforeSending) {
    struct Case {
        std::string mensagem, diagnostico;
        bool enviado;
    };
    const Case cases[] = {
        {repetido("é", 4000), repetido("ã", 20000), true},
        {repetido("é", 4001), "", false},
        {"", repetido("a", 20001), false},
        {repetido("a", 5000), repetido("a", 20001), false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mensagem.size()) + "/" + std::to_string(c.diagnostico.size()));
        TransporteRoteirizado http([](const net::HttpsRequest&) { return resposta(200, R"({"protocolo":7})"); });
        EXPECT_EQ(resultado(enviar_pedido(http, "https://s.test", kContextoDoPedido, c.mensagem, c.diagnostico)),
                  c.enviado ? R"({"protocolo":7})" : "erro: grande_demais");
        EXPECT_EQ(http.pedidos().size(), c.enviado ? 1u : 0u);
    }
}

TEST(SuportePedido, RepliesBecomeTicketsOrCodes) {
    auto& log = storage::testing::LogCapture::instance();  // set up before the first line is written
    struct Case {
        std::uint16_t status;
        std::string corpo;
        std::string esperado;
        std::string_view log;  // the info line, when one is written
    };
    const Case cases[] = {
        {200, R"( {"protocolo":18446744073709551615} )", R"({"protocolo":18446744073709551615})", ""},
        {200, R"({"protocolo":"42"})", "erro: erro_servidor", ""},
        {200, R"({"protocolo":-1})", "erro: erro_servidor", ""},
        {200, R"({"protocolo":4.5})", "erro: erro_servidor", ""},
        {200, R"({"protocolo":1,"protocolo":2})", "erro: erro_servidor", ""},
        {200, R"({"protocolo":1} x)", "erro: erro_servidor", ""},
        {200, R"([1])", "erro: erro_servidor", ""},
        {200, "", "erro: erro_servidor", ""},
        {400, "", "erro: recusado", ""},
        {413, "", "erro: grande_demais", ""},
        {429, "", "erro: muitos_pedidos", ""},
        {204, "", "erro: erro_servidor", "suporte: servidor respondeu 204"},
        {500, R"({"protocolo":1})", "erro: erro_servidor", "suporte: servidor respondeu 500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.corpo);
        TransporteRoteirizado http([&](const net::HttpsRequest&) { return resposta(c.status, c.corpo); });
        EXPECT_EQ(resultado(enviar_pedido(http, "https://s.test", kContextoDoPedido, "m", "d")), c.esperado);
        if (!c.log.empty()) {
            EXPECT_NE(log.text().find(c.log), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace ondrel::app::suporte
