#include <gtest/gtest.h>

#include <fstream>

#include "storage/legacy_format.hpp"
#include "storage/preserved_documents.hpp"
#include "storage/tests/schema_helpers.hpp"
#include "core/tests/temp_dir.hpp"
#include "storage/user_dictionary.hpp"

namespace ondrel::storage {
namespace {

using testing::count_rows;
using testing::migrated_database;
using ondrel::testing::TempDir;

TEST(PreservedDocuments, UpsertReplacesTheRowOfAPath) {
    sqlite::Connection db = migrated_database();
    EXPECT_EQ(*get_preserved_document(db, "/d/sem-linha.docx"), std::nullopt);
    ASSERT_TRUE(upsert_preserved_document(db, "/d/a.docx", "aaaa", R"({"customXml/item1.xml":"PHg+"})"));
    ASSERT_TRUE(db.execute("UPDATE preserved_documents SET updated_at = '2000-01-01 00:00:00'"));
    ASSERT_TRUE(upsert_preserved_document(db, "/d/a.docx", "bbbb", "{}"));
    auto row = get_preserved_document(db, "/d/a.docx");
    ASSERT_TRUE(row.has_value() && row->has_value());
    EXPECT_EQ((*row)->path, "/d/a.docx");
    EXPECT_EQ((*row)->sha256, "bbbb");
    EXPECT_EQ((*row)->entries_json, "{}");
    EXPECT_GT((*row)->updated_at, "2026");
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM preserved_documents"), 1);
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM documentos_recentes"), 0) << "independent of recent documents";
}

TEST(UserDictionary, FirstAdditionWinsPerLanguageAndWordsSortByBytes) {
    sqlite::Connection db = migrated_database();
    ASSERT_TRUE(add_dictionary_word(db, "Ondrel", "pt-BR", 100));
    ASSERT_TRUE(add_dictionary_word(db, "Ondrel", "pt-BR", 200));
    ASSERT_TRUE(add_dictionary_word(db, "Ondrel", "en-US", 300));
    ASSERT_TRUE(add_dictionary_word(db, "ondrel", "pt-BR", 400));
    ASSERT_TRUE(add_dictionary_word(db, "ábaco", "pt-BR", 500));
    EXPECT_EQ(count_rows(db, "SELECT added_at FROM user_dictionary WHERE palavra = 'Ondrel' AND language = 'pt-BR'"),
              100);
    EXPECT_EQ(*list_dictionary_words(db, "pt-BR"), (std::vector<std::string>{"Ondrel", "ondrel", "ábaco"}));
    EXPECT_EQ(*list_dictionary_words(db, "en-US"), (std::vector<std::string>{"Ondrel"}));
    EXPECT_TRUE(list_dictionary_words(db, "es")->empty());
}

TEST(LegacyFormat, SignatureThenExtensionDecide) {
    TempDir tmp;
    const std::string signature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    const std::string zip = "PK\x03\x04\x14\x00\x06\x00";
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<LegacyOfficeFormat> expected;
    } cases[] = {
        {"antigo.doc", signature + "resto", LegacyOfficeFormat::Doc},
        {"PLANILHA.XLS", signature, LegacyOfficeFormat::Xls},
        {"slides.ppt", signature + "x", LegacyOfficeFormat::Ppt},
        {"renomeado.docx", signature, LegacyOfficeFormat::Unknown},
        {"sem_extensao", signature, LegacyOfficeFormat::Unknown},
        {"curto.doc", signature.substr(0, 5), std::nullopt},
        {"vazio.doc", "", std::nullopt},
        {"moderno.doc", zip + "conteudo", std::nullopt},
        {"moderno.docx", zip + "conteudo", std::nullopt},
    };
    for (const Case& c : cases) {
        std::ofstream(tmp / c.name, std::ios::binary) << c.bytes;
        auto format = detect_legacy_office_format(tmp / c.name);
        ASSERT_TRUE(format.has_value()) << c.name;
        EXPECT_EQ(*format, c.expected) << c.name;
    }
    EXPECT_EQ(*detect_legacy_office_format(tmp / "nao-existe.doc"), std::nullopt);
    auto folder = detect_legacy_office_format(tmp.path());
    ASSERT_FALSE(folder.has_value()) << "a folder opens but cannot be read: the read error comes back";
    EXPECT_EQ(folder.error(), std::errc::is_a_directory);
}

TEST(LegacyFormat, TextsOfTheFormats) {
    EXPECT_EQ(legacy_format_text(LegacyOfficeFormat::Doc), "doc");
    EXPECT_EQ(legacy_format_text(LegacyOfficeFormat::Xls), "xls");
    EXPECT_EQ(legacy_format_text(LegacyOfficeFormat::Ppt), "ppt");
    EXPECT_EQ(legacy_format_text(LegacyOfficeFormat::Unknown), "unknown");
    EXPECT_EQ(default_json_array(), "[]");
}

}  // namespace
}  // namespace ondrel::storage
