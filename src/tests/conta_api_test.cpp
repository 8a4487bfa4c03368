#include "src/conta/api.hpp"

#include <gtest/gtest.h>

namespace ondrel::app::conta {
namespace {

serde::Json json_como_escrito(std::string_view texto) {
    auto json = serde::parse_json(texto, {.keep_text_order = true});
    EXPECT_TRUE(json.has_value()) << texto;
    return json ? std::move(*json) : serde::Json();
}

TEST(ContaFormulario, EmailChecks) {
    const std::string dominio = "@b.co";
    const std::string longo320 = std::string(320 - dominio.size(), 'a') + dominio;
    const std::string longo321 = std::string(321 - dominio.size(), 'a') + dominio;
    const std::pair<std::string, bool> cases[] = {
        {"a@b.co", true},
        {longo320, true},
        {longo321, false},
        {"a..b@c..d.e", true},
        {"@b.co", false},
        {"a@bco", false},
        {"a@.b.co", false},
        {"a@b.co.", false},
        {"a@b@c.co", false},
        {"a b@c.co", false},
        {"a\xC2\xA0" "b@c.co", false},
        {"a@b.co\xE3\x80\x80", false},
        {"a\t@b.co", false},
        {"", false},
        {"sem-arroba.co", false},
    };
    for (const auto& [email, valido] : cases) {
        EXPECT_EQ(email_valido(email), valido) << email;
    }
}

TEST(ContaFormulario, LanguageIsOneOfThreeCodesExactly) {
    const std::pair<std::string_view, bool> cases[] = {
        {"pt-BR", true}, {"en", true}, {"es", true}, {"pt-br", false}, {"PT-BR", false},
        {"pt", false},   {" en", false}, {"en ", false}, {"", false},
    };
    for (const auto& [idioma, aceito] : cases) {
        const auto lido = idioma_valido(idioma);
        EXPECT_EQ(lido.has_value(), aceito) << idioma;
        if (lido) {
            EXPECT_EQ(*lido, idioma);
        }
    }
}

TEST(ContaRespostas, StatusCodesFieldsAndErrorTexts) {
    const std::pair<std::uint16_t, std::string_view> status[] = {
        {429, kMuitasTentativas}, {401, kSessaoExpirada}, {400, kDadosInvalidos},
        {403, kErroServidor},     {404, kErroServidor},   {500, kErroServidor},
    };
    for (const auto& [codigo, esperado] : status) {
        EXPECT_EQ(codigo_do_status(codigo), esperado) << codigo;
    }

    struct Campo {
        std::string_view corpo;
        std::optional<std::string> texto;
    };
    const Campo campos[] = {
        {R"({"acesso":"t1"})", "t1"}, {R"({"acesso":3})", std::nullopt},   {R"({"acesso":null})", std::nullopt},
        {R"({"outro":"x"})", std::nullopt}, {R"(["acesso"])", std::nullopt}, {R"({"acesso":{}})", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& c : campos) {
        const auto lido = campo_de_texto(json_como_escrito(c.corpo), "acesso");
        if (c.texto) {
            EXPECT_EQ(lido, *c.texto) << c.corpo;
        } else {
            EXPECT_EQ(lido, std::unexpected(std::string(kErroServidor))) << c.corpo;
        }
    }

    const std::pair<std::string_view, std::string_view> erros[] = {
        {R"({"messages":["Código","Inválido"],"error":"X"})", "código inválido x"},
        {R"({"error":"Esgotado"})", "esgotado"},
        {R"({"messages":["A",3,"B"],"error":"C"})", "a b c"},
        {R"({"messages":"A","error":"C"})", "c"},
        {R"({"messages":["Só"]})", "só "},
        {"null", ""},
        {R"("erro")", ""},
    };
    for (const auto& [corpo, texto] : erros) {
        EXPECT_EQ(erro_da_resposta(json_como_escrito(corpo)), texto) << corpo;
    }
}

TEST(ContaPerfil, ReadsAbsentNullAndWrongTypedKeys) {
    Perfil completo{"a@b.co", "Ana", "https://x/f.jpg", "pessoal", "Empresa", "Cargo", "BR", "pt-BR", true};
    struct Case {
        std::string_view corpo;
        std::optional<Perfil> perfil;
    };
    const Case cases[] = {
        {R"({"email":"a@b.co","nome":"Ana","foto_url":"https://x/f.jpg","perfil_uso":"pessoal",)"
         R"("empresa":"Empresa","cargo":"Cargo","pais":"BR","idioma":"pt-BR","aceita_novidades":true,"extra":1})",
         completo},
        {"{}", Perfil{}},
        {R"({"nome":null,"pais":null})", Perfil{}},
        {R"({"email":null})", std::nullopt},
        {R"({"idioma":null})", std::nullopt},
        {R"({"aceita_novidades":"sim"})", std::nullopt},
        {R"({"aceita_novidades":null})", std::nullopt},
        {R"({"nome":5})", std::nullopt},
        {R"({"nome":"A","nome":"B"})", std::nullopt},
        {"null", std::nullopt},
        {"3", std::nullopt},
        {R"("perfil")", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(perfil_de_json(json_como_escrito(c.corpo)), c.perfil) << c.corpo;
    }
}

TEST(ContaPerfil, WritesNineKeysInFieldOrder) {
    Perfil perfil;
    perfil.email = "a@b.co";
    perfil.nome = "Ana \"A\"";
    perfil.idioma = "en";
    EXPECT_EQ(serialize_perfil(perfil),
              R"({"email":"a@b.co","nome":"Ana \"A\"","foto_url":null,"perfil_uso":null,"empresa":null,)"
              R"("cargo":null,"pais":null,"idioma":"en","aceita_novidades":false})");
    EXPECT_EQ(perfil_de_json(json_como_escrito(serialize_perfil(perfil))), perfil);
}

}  // namespace
}  // namespace ondrel::app::conta
