#include "src/conta/foto.hpp"

#include <gtest/gtest.h>

#include "src/conta/sessao.hpp"
#include "src/tests/conta_test_doubles.hpp"
#include "storage/tests/log_capture.hpp"

namespace ondrel::app::conta {
namespace {

constexpr std::int64_t kAgoraDaFoto = 1'800'000'000;
constexpr std::string_view kPerfilComFoto = R"({"email":"ana@b.co","foto_url":"https://cdn.test/ana.png","idioma":"pt-BR"})";
constexpr std::string_view kSlot = R"({"url_envio":"https://r2.test/obj/1?assinatura=x","chave":"obj/1"})";

struct BancadaDaFoto {
    std::shared_ptr<TransporteRoteirizado> transporte;
    std::shared_ptr<CofreEmMemoria> cofre;
    std::shared_ptr<ContextoDaApi> contexto;
};

// `respostas` answers the requests in turn.
BancadaDaFoto bancada_da_foto(std::vector<net::HttpsResponse> respostas, bool com_sessao = true) {
    BancadaDaFoto b;
    auto fila = std::make_shared<std::vector<net::HttpsResponse>>(std::move(respostas));
    auto vez = std::make_shared<std::size_t>(0);
    b.transporte = std::make_shared<TransporteRoteirizado>([fila, vez](const net::HttpsRequest&) {
        return fila->at((*vez)++);
    });
    b.cofre = std::make_shared<CofreEmMemoria>();
    if (com_sessao) b.cofre->sessao = Sessao{"a1", "r1", kAgoraDaFoto + 3600};
    b.contexto = montar_contexto("https://conta.test", "id-da-instalacao", b.transporte, b.cofre);
    b.contexto->agora = [] { return kAgoraDaFoto; };
    return b;
}

std::string resultado(const std::expected<serde::Json, std::string>& r) {
    return r ? serde::to_json_text(*r) : "erro: " + r.error();
}

std::vector<std::uint8_t> foto_de(std::size_t tamanho) { return std::vector<std::uint8_t>(tamanho, 0x89); }

TEST(ContaFoto, TypeAndSizeAreCheckedBeforeAnyRequest) {
    struct Case {
        std::string_view tipo;
        std::size_t tamanho;
        std::string_view erro;  // empty: accepted
    };
    const Case cases[] = {
        {"image/png", 10, ""},
        {"image/jpeg", 1, ""},
        {"image/webp", kFotoMaxima, ""},
        {"image/webp", kFotoMaxima + 1, "foto_grande"},
        {"image/png", 0, "foto_tipo"},
        {"image/jpg", 10, "foto_tipo"},
        {"image/gif", 10, "foto_tipo"},
        {"IMAGE/PNG", 10, "foto_tipo"},
        {"image/png; charset=x", 10, "foto_tipo"},
        {" image/png", 10, "foto_tipo"},
        // The type is tested before the size.
        {"image/gif", 2'000'000, "foto_tipo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.tamanho));
        const auto conferida = conferir_foto(foto_de(c.tamanho), c.tipo);
        EXPECT_EQ(conferida ? std::string() : conferida.error(), c.erro);
        if (c.erro.empty()) continue;
        auto b = bancada_da_foto({});
        EXPECT_EQ(resultado(enviar_foto(*b.contexto, foto_de(c.tamanho), c.tipo)), "erro: " + std::string(c.erro));
        EXPECT_TRUE(b.transporte->pedidos().empty());
    }
}

TEST(ContaFoto, SlotUploadAndConfirmation) {
    const std::vector<std::uint8_t> foto = {0x89, 'P', 'N', 'G', 0, 0xFF};
    auto b = bancada_da_foto({resposta(200, std::string(kSlot)), resposta(200), resposta(200, std::string(kPerfilComFoto))});
    EXPECT_EQ(resultado(enviar_foto(*b.contexto, foto, "image/png")),
              R"({"email":"ana@b.co","nome":null,"foto_url":"https://cdn.test/ana.png","perfil_uso":null,)"
              R"("empresa":null,"cargo":null,"pais":null,"idioma":"pt-BR","aceita_novidades":false})");
    const auto pedidos = b.transporte->pedidos();
    ASSERT_EQ(pedidos.size(), 3u);
    EXPECT_EQ(pedidos[0].method + " " + pedidos[0].url, "POST https://conta.test/conta/foto/envio");
    EXPECT_EQ(pedidos[0].body, R"({"tamanho":6,"tipo":"image/png"})");
    EXPECT_EQ(cabecalho(pedidos[0], "Authorization"), "Bearer a1");

    // The upload: the slot's address, the bytes unchanged, only its own headers.
    EXPECT_EQ(pedidos[1].method + " " + pedidos[1].url, "PUT https://r2.test/obj/1?assinatura=x");
    EXPECT_EQ(pedidos[1].body, std::string("\x89PNG\0\xFF", 6));
    EXPECT_EQ(pedidos[1].headers, (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "image/png"}}));

    EXPECT_EQ(pedidos[2].method + " " + pedidos[2].url, "PUT https://conta.test/conta/foto");
    EXPECT_EQ(pedidos[2].body, R"({"chave":"obj/1"})");
    ASSERT_TRUE(perfil_guardado(*b.contexto).has_value());
    EXPECT_EQ(perfil_guardado(*b.contexto)->foto_url, "https://cdn.test/ana.png");
}

TEST(ContaFoto, SlotHeadersAreWalkedInNameOrder) {
    using Cabecalhos = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::string_view cabecalhos;  // the slot reply's member, or empty for none
        Cabecalhos esperados;
    };
    const Case cases[] = {
        {"", {{"Content-Type", "image/jpeg"}}},
        {R"("cabecalhos":{"x-amz-meta":"m","content-TYPE":"image/x-custom"})",
         {{"content-TYPE", "image/x-custom"}, {"x-amz-meta", "m"}}},
        {R"("cabecalhos":{"x-b":"2","x-a":"1","x-n":5,"Content-Typo":"t"})",
         {{"Content-Typo", "t"}, {"x-a", "1"}, {"x-b", "2"}, {"Content-Type", "image/jpeg"}}},
        {R"("cabecalhos":{"Content-Type":7})", {{"Content-Type", "image/jpeg"}}},
        {R"("cabecalhos":"x")", {{"Content-Type", "image/jpeg"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cabecalhos));
        std::string slot = R"({"url_envio":"https://r2.test/o","chave":"k")";
        if (!c.cabecalhos.empty()) slot += "," + std::string(c.cabecalhos);
        slot += "}";
        auto b = bancada_da_foto({resposta(200, slot), resposta(201), resposta(200, std::string(kPerfilComFoto))});
        ASSERT_TRUE(enviar_foto(*b.contexto, foto_de(3), "image/jpeg").has_value());
        EXPECT_EQ(b.transporte->pedidos().at(1).headers, c.esperados);
    }
}

TEST(ContaFoto, RefusalsAtEachStep) {
    struct Case {
        std::string_view nome;
        std::vector<net::HttpsResponse> respostas;
        std::string_view erro;
        std::size_t pedidos;
    };
    const std::string slot(kSlot);
    const Case cases[] = {
        {"slot 400 naming the type", {resposta(400, R"({"error":"Tipo não aceito"})")}, "foto_tipo", 1},
        {"slot 400 in messages", {resposta(400, R"({"messages":["TIPO"]})")}, "foto_tipo", 1},
        {"slot 400 without a body", {resposta(400)}, "foto_grande", 1},
        {"slot 429", {resposta(429)}, "muitas_tentativas", 1},
        {"slot 503", {resposta(503)}, "erro_servidor", 1},
        {"slot without a key", {resposta(200, R"({"url_envio":"https://r2.test/o"})")}, "erro_servidor", 1},
        {"slot whose address is a number", {resposta(200, R"({"url_envio":1,"chave":"k"})")}, "erro_servidor", 1},
        {"storage 403", {resposta(200, slot), resposta(403)}, "erro_servidor", 2},
        {"confirmation 422 naming JPEG", {resposta(200, slot), resposta(200), resposta(422, R"({"messages":["Só JPEG"]})")},
         "foto_tipo", 3},
        {"confirmation 422 without text", {resposta(200, slot), resposta(200), resposta(422, "{}")}, "erro_servidor", 3},
        {"confirmation 400", {resposta(200, slot), resposta(200), resposta(400)}, "dados_invalidos", 3},
        {"confirmation 429", {resposta(200, slot), resposta(200), resposta(429)}, "muitas_tentativas", 3},
        {"confirmation not a profile", {resposta(200, slot), resposta(200), resposta(200, "[1]")}, "erro_servidor", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        auto b = bancada_da_foto(c.respostas);
        guardar_perfil(*b.contexto, perfil_com("antes@b.co"));
        EXPECT_EQ(resultado(enviar_foto(*b.contexto, foto_de(4), "image/png")), "erro: " + std::string(c.erro));
        EXPECT_EQ(b.transporte->pedidos().size(), c.pedidos);
        // A failure leaves the kept profile as it was.
        EXPECT_EQ(perfil_guardado(*b.contexto), perfil_com("antes@b.co"));
    }
}

TEST(ContaFoto, StorageRefusalIsLoggedWithItsReasonPhraseAndNoSecrets) {
    auto& capture = storage::testing::LogCapture::instance();  // set up before the line is written
    auto b = bancada_da_foto({resposta(200, R"({"url_envio":"https://r2.test/o","chave":"chave-secreta",)"
                                             R"("cabecalhos":{"x-token":"valor-secreto"}})"),
                              resposta(403)});
    EXPECT_EQ(resultado(enviar_foto(*b.contexto, foto_de(4), "image/png")), "erro: erro_servidor");
    const std::string log = capture.text();
    EXPECT_NE(log.find("conta: R2 recusou a foto: 403 Forbidden"), std::string::npos) << log;
    EXPECT_EQ(log.find("chave-secreta"), std::string::npos);
    EXPECT_EQ(log.find("valor-secreto"), std::string::npos);
}

TEST(ContaFoto, Removal) {
    struct Case {
        std::string_view nome;
        bool com_sessao;
        std::vector<net::HttpsResponse> respostas;
        std::string esperado;
        std::size_t pedidos;
    };
    const Case cases[] = {
        {"removed", true, {resposta(200, R"({"email":"ana@b.co","foto_url":null})")},
         R"({"email":"ana@b.co","nome":null,"foto_url":null,"perfil_uso":null,"empresa":null,"cargo":null,)"
         R"("pais":null,"idioma":"","aceita_novidades":false})",
         1},
        {"no session", false, {}, "erro: sessao_expirada", 0},
        {"400", true, {resposta(400)}, "erro: dados_invalidos", 1},
        {"429", true, {resposta(429)}, "erro: muitas_tentativas", 1},
        {"500", true, {resposta(500, std::string(kPerfilComFoto))}, "erro: erro_servidor", 1},
        {"not a profile", true, {resposta(204)}, "erro: erro_servidor", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        auto b = bancada_da_foto(c.respostas, c.com_sessao);
        EXPECT_EQ(resultado(remover_foto(*b.contexto)), c.esperado);
        const auto pedidos = b.transporte->pedidos();
        ASSERT_EQ(pedidos.size(), c.pedidos);
        if (!pedidos.empty()) {
            EXPECT_EQ(pedidos[0].method + " " + pedidos[0].url, "DELETE https://conta.test/conta/foto");
            EXPECT_TRUE(pedidos[0].body.empty());
        }
    }
}

}  // namespace
}  // namespace ondrel::app::conta
