// The opening password against a document's protection record, with hashes made by Python's
// hashlib as the independent reference.
#include <gtest/gtest.h>

#include "docs/api/protected_open.hpp"
#include "docs/protection/password.hpp"
#include "docs/protection/read_protection.hpp"
#include "docs/tests/wml_test_support.hpp"

namespace ondrel::docs::api {
namespace {

// Salt 00..0F; password "segredo".
constexpr std::string_view kSalt = "AAECAwQFBgcICQoLDA0ODw==";
constexpr std::string_view kHash100000 =
    "/nTrZvN2olZgmLwaa0opmRWQ8pUKkGy8t13+ApYAzoKgU3/OLLlLaRjo7l0Kah81YRPz4jkadlpVyCRyRPJCfQ==";
constexpr std::string_view kHash10 =
    "iRf84qL/Ox7GI2XB3vlRYqmkp8l1PlkMai6ECWdWRvkqugQhmzgKMyscfM4rZfEBulxc0sBlyBJSheXLIwRsFQ==";

std::string attrs(std::string_view sid, std::optional<std::string_view> spin, std::string_view hash) {
    std::string out = "w:cryptProviderType=\"rsaFull\"";
    if (!sid.empty()) out += " w:cryptAlgorithmSid=\"" + std::string(sid) + "\"";
    if (spin) out += " w:cryptSpinCount=\"" + std::string(*spin) + "\"";
    out += " w:hash=\"" + std::string(hash) + "\" w:salt=\"" + std::string(kSalt) + "\"";
    return out;
}

Document protected_document(std::string raw_attrs, bool enforced) {
    Document document;
    document.protection = DocumentProtection{.edit = ProtectionEdit::ReadOnly, .enforced = enforced,
                                             .raw_attrs = std::move(raw_attrs), .set_password = std::nullopt};
    return document;
}

TEST(ProtectedOpen, PasswordTable) {
    const std::string unsupported(kUnsupportedPasswordText);
    const std::string wrong(kWrongPasswordText);
    struct Case {
        const char* name;
        Document document;
        std::string password;
        std::variant<bool, std::string> outcome;  // was_write_protected, or the error
    };
    const std::vector<Case> cases = {
        {"sem proteção, sem senha", Document{}, "", false},
        {"sem proteção, com senha", Document{}, "x", unsupported},
        {"protegido, senha vazia, sem conferir", protected_document("", true), "", true},
        {"senha certa (100000 iterações por omissão)", protected_document(attrs("14", std::nullopt, kHash100000), true),
         "segredo", true},
        {"senha certa, não imposta", protected_document(attrs("14", "10", kHash10), false), "segredo", false},
        {"senha errada", protected_document(attrs("14", "10", kHash10), true), "outra", wrong},
        {"algoritmo 4", protected_document(attrs("4", "10", kHash10), true), "segredo", unsupported},
        {"sem algoritmo", protected_document(attrs("", "10", kHash10), true), "segredo", unsupported},
        {"sem hash nem sal", protected_document("w:cryptAlgorithmSid=\"14\"", true), "segredo", unsupported},
        {"contagem acima do teto", protected_document(attrs("14", "4000000000", kHash10), true), "segredo", unsupported},
        {"hash com outro preenchimento", protected_document(attrs("14", "10", std::string(kHash10) + " "), true),
         "segredo", wrong},
    };
    for (const Case& c : cases) {
        const auto result = check_open_password(c.document, c.password);
        if (const auto* flag = std::get_if<bool>(&c.outcome)) {
            ASSERT_TRUE(result) << c.name << ": " << result.error();
            EXPECT_EQ(*result, *flag) << c.name;
        } else {
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error(), std::get<std::string>(c.outcome)) << c.name;
        }
    }
    EXPECT_EQ(kUnsupportedPasswordText.size(), 250U);
}

TEST(ProtectedOpen, EncryptedPackageTextNamesThePath) {
    EXPECT_EQ(encrypted_package_text("/x/a.docx"),
              "formato encriptado não suportado ainda: '/x/a.docx' é um pacote OOXML criptografado (Office "
              "\"Criptografar com Senha\"). Abra-o no Microsoft Office ou LibreOffice, remova a criptografia (Arquivo "
              "\u2192 Informações \u2192 Proteger Documento) e salve antes de abrir aqui.");
}

TEST(ProtectedOpen, RecordIsReadFromTheSettingsPart) {
    using wml::testing::package;
    const std::string settings =
        "<w:settings><w:documentProtection w:edit=\"forms\" w:enforcement=\"1\" " + attrs("14", "10", kHash10) +
        "/></w:settings>";
    const auto read = protection::read_document_protection(package("", "", {{"word/settings.xml", settings}}));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->edit, ProtectionEdit::Forms);
    EXPECT_TRUE(read->enforced);
    EXPECT_EQ(read->raw_attrs, attrs("14", "10", kHash10));
    EXPECT_EQ(protection::verify_protection_password(*read, "segredo"), protection::PasswordVerdict::Right);
    EXPECT_FALSE(protection::read_document_protection(package("", "", {{"word/settings.xml", "<w:settings/>"}})));
    EXPECT_FALSE(protection::read_document_protection("não é zip"));
}

}  // namespace
}  // namespace ondrel::docs::api
