#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/fs/file_robustness.hpp"
#include "core/hash/sha256.hpp"
#include "core/tests/temp_dir.hpp"
#include "core/text/base64.hpp"
#include "core/zip/archive.hpp"
#include "docs/api/open_docx.hpp"
#include "docs/api/write_docx.hpp"
#include "docs/caches/document_caches.hpp"
#include "docs/package/zip_patch.hpp"
#include "storage/preserved_documents.hpp"
#include "storage/tests/schema_helpers.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::api {
namespace open_docx_test {

using namespace wml::testing;

std::filesystem::path write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string sample_docx() {
    return package("<w:p><w:r><w:t>olá</w:t></w:r></w:p>",
                   relationship("rId7", "customXml", "../customXml/item1.xml"),
                   {{"customXml/item1.xml", "<dados>1</dados>"}});
}

TEST(OpenDocx, RefusesWhatItCannotOpen) {
    const ondrel::testing::TempDir dir;
    const std::string cfb = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0');
    struct Case {
        std::string name;
        std::string bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"Planilha.xltx", "x", "extensão de arquivo não suportada (esperado .docx): xlsx"},
        {"slides.potx", "x", "extensão de arquivo não suportada (esperado .docx): pptx"},
        {"Modelo.dotx", "x", "extensão de arquivo não suportada (esperado .docx): dotx"},
        {"a.txt", "x", "extensão de arquivo não suportada (esperado .docx): txt"},
        {"semponto", "x", "extensão de arquivo não suportada (esperado .docx): "},
        {"cifrado.docx", cfb, fs::FileRobustnessError(fs::FileRobustnessError::Encrypted{}).message()},
        {"quebrado.docx", "nem zip", ""},
    };
    for (const Case& c : cases) {
        auto opened = open_docx(write_file(dir.path() / c.name, c.bytes), nullptr);
        ASSERT_FALSE(opened.has_value()) << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(opened.error().message(), c.message) << c.name;
        } else {
            EXPECT_TRUE(opened.error().message().starts_with("falha ao parsear .docx: ")) << opened.error().message();
        }
    }
}

TEST(OpenDocx, SizeLimitIsCheckedBeforeReading) {
    const ondrel::testing::TempDir dir;
    // One byte past the limit, sparse: refused from its size without being read.
    const auto big = dir.path() / "grande.docx";
    write_file(big, "");
    std::filesystem::resize_file(big, kOpenSizeLimit + 1);
    auto opened = open_docx(big, nullptr);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().message(),
              fs::FileRobustnessError(fs::FileRobustnessError::TooLarge{500, 500}).message());
}

TEST(OpenDocx, OpenFillsTheCachesAndSaveBringsEntriesBack) {
    caches::clear_document_caches();
    const ondrel::testing::TempDir dir;
    const auto path = write_file(dir.path() / "Relatorio.DOCX", sample_docx());
    auto opened = open_docx(path, nullptr);
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    EXPECT_EQ(opened->blocks.size(), 1u);
    const auto key = caches::document_key(path);
    ASSERT_TRUE(caches::lookup_preserved(key).has_value());
    EXPECT_EQ(caches::lookup_preserved(key)->at("customXml/item1.xml"), "<dados>1</dados>");
    EXPECT_TRUE(caches::lookup_snapshot(key).has_value());

    auto saved = write_docx(*opened, key, nullptr);
    ASSERT_TRUE(saved.has_value());
    auto archive = zip::Archive::open_view(*saved).value();
    EXPECT_EQ(read_docx_entry(archive, "customXml/item1.xml").value_or(""), "<dados>1</dados>");
    caches::clear_document_caches();
}

// The database row of a path serves an unchanged file, is rewritten when the file or the row
// changed, and never reaches a document this process did not open from that file.
TEST(OpenDocx, DatabaseRowFollowsTheFileHash) {
    caches::clear_document_caches();
    const ondrel::testing::TempDir dir;
    auto db = storage::testing::migrated_database();
    const std::string bytes = sample_docx();
    const auto path = write_file(dir.path() / "r.docx", bytes);
    const auto key = caches::document_key(path);
    const std::string hash = hash::sha256_hex(bytes);

    struct Case {
        std::string name;
        std::string stored_sha;
        std::string stored_json;
        std::string expected_item;  // what the open keeps for customXml/item1.xml
        bool rewritten;
    };
    const std::string hit = R"({"customXml/item1.xml":")" + text::base64_encode("<do-banco/>") + "\"}";
    const std::vector<Case> cases = {
        {"sem linha", "", "", "<dados>1</dados>", true},
        {"hash igual", hash, hit, "<do-banco/>", false},
        {"hash mudou", std::string(64, '0'), hit, "<dados>1</dados>", true},
        {"json corrompido", hash, "{nao json", "<dados>1</dados>", true},
        {"base64 ruim", hash, R"({"customXml/item1.xml":"!!!!","word/a.xml":")" + text::base64_encode("A") + "\"}", "", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(db.execute_batch("DELETE FROM preserved_documents"));
        if (!c.stored_sha.empty()) {
            ASSERT_TRUE(storage::upsert_preserved_document(db, key, c.stored_sha, c.stored_json));
        }
        caches::clear_document_caches();
        ASSERT_TRUE(open_docx(path, &db).has_value()) << c.name;
        const auto kept = caches::lookup_preserved(key).value();
        const auto item = kept.find("customXml/item1.xml");
        EXPECT_EQ(item == kept.end() ? "" : item->second, c.expected_item) << c.name;
        const auto row = storage::get_preserved_document(db, key).value().value();
        EXPECT_EQ(row.sha256, hash) << c.name;
        if (c.rewritten) {
            EXPECT_EQ(decode_preserved_entries(row.entries_json).value(), kept) << c.name;
        } else {
            EXPECT_EQ(row.entries_json, c.stored_json) << c.name;
        }
    }

    // After a restart (empty caches) the save finds the row of the file it opened...
    caches::clear_document_caches();
    ASSERT_TRUE(storage::upsert_preserved_document(db, key, hash, hit));
    EXPECT_EQ(load_preserved_from_db(&db, key).value().at("customXml/item1.xml"), "<do-banco/>");
    // ...but not a row written for another file at that path, nor one of a path never opened.
    ASSERT_TRUE(storage::upsert_preserved_document(db, key, std::string(64, 'f'), hit));
    EXPECT_FALSE(load_preserved_from_db(&db, key).has_value());
    const auto other = caches::document_key(dir.path() / "nunca-aberto.docx");
    ASSERT_TRUE(storage::upsert_preserved_document(db, other, hash, hit));
    EXPECT_FALSE(load_preserved_from_db(&db, other).has_value());
    Document fresh;
    auto saved = write_docx(fresh, other, &db);
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(read_docx_entry(zip::Archive::open_view(*saved).value(), "customXml/item1.xml").has_value());
    caches::clear_document_caches();
}

TEST(OpenDocxTemplate, TemplateOpensAsANewDocument) {
    caches::clear_document_caches();
    const ondrel::testing::TempDir dir;
    const std::string types =
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Override PartName=\"/word/"
        "document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml\"/>"
        "</Types>";
    const std::string dotx = zip_of({{"[Content_Types].xml", types},
                                     {"_rels/.rels", relationships(relationship("rId1", "officeDocument", "word/document.xml"))},
                                     {"word/document.xml", document_xml("<w:p><w:r><w:t>Prezado</w:t></w:r></w:p>")},
                                     {"word/_rels/document.xml.rels", relationships("")}});
    const auto path = write_file(dir.path() / "Carta.dotx", dotx);
    auto opened = open_docx_template(path);
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    EXPECT_EQ(opened->blocks.size(), 1u);
    const auto kept_types = caches::lookup_preserved(caches::document_key(path)).value().at("[Content_Types].xml");
    EXPECT_NE(kept_types.find("wordprocessingml.document.main+xml"), std::string::npos) << kept_types;

    // A package that is not a word-processor template is refused with the template's reason.
    auto sheet = open_docx_template(write_file(dir.path() / "x.dotx", zip_of({{"[Content_Types].xml", "<Types/>"}})));
    ASSERT_FALSE(sheet.has_value());
    EXPECT_TRUE(std::holds_alternative<DocsError::Template>(sheet.error().value()));
    caches::clear_document_caches();
}

TEST(OpenDocx, EntriesJsonRoundTrip) {
    const caches::PreservedEntries entries = {{"word/vbaProject.bin", std::string("\0\x01\xff", 3)}, {"a.xml", ""}};
    EXPECT_EQ(decode_preserved_entries(encode_preserved_entries(entries)).value(), entries);
    EXPECT_EQ(decode_preserved_entries(" { \"a.xml\" : \"QQ==\" } ").value().at("a.xml"), "A");
    for (std::string_view bad : {"[]", "{\"a\":1}", "{} x", ""}) EXPECT_FALSE(decode_preserved_entries(bad).has_value()) << bad;
}

}  // namespace open_docx_test
}  // namespace ondrel::docs::api
