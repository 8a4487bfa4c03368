// Headers and footers through open and save of whole documents: unchanged parts come back byte
// for byte with their references (the even-page ones included), an edited variant gets a part of
// its own while the other parts stay, and a new document's first-page header is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/tests/temp_dir.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "docs/api/open_docx.hpp"
#include "docs/api/write_docx.hpp"
#include "docs/caches/document_caches.hpp"
#include "docs/package/save_stage.hpp"
#include "package_lint.hpp"
#include "sample_documents.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::api {
namespace {

namespace wt = wml::testing;
using docs::testing::text_paragraph;

std::string story(std::string_view root, std::string_view text) {
    return "<w:" + std::string(root) + std::string(wt::kNamespaces) + "><w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p></w:" +
           std::string(root) + ">";
}

// Default, first-page and even-page headers and footers; header1.xml is the first-page header, so
// the writer's default header name collides with it.
std::string three_variant_package() {
    const auto rel = [](std::string_view id, std::string_view kind, std::string_view target) {
        return wt::relationship(id, kind, target);
    };
    const std::string section =
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/><w:headerReference w:type=\"first\" r:id=\"rId2\"/>"
        "<w:headerReference w:type=\"even\" r:id=\"rId3\"/><w:footerReference w:type=\"default\" r:id=\"rId4\"/>"
        "<w:footerReference w:type=\"first\" r:id=\"rId5\"/><w:footerReference w:type=\"even\" r:id=\"rId6\"/>"
        "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:titlePg/></w:sectPr>";
    std::string types =
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/settings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>";
    for (std::string_view part : {"header1", "header2", "header3"}) {
        types += "<Override PartName=\"/word/" + std::string(part) +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>";
    }
    for (std::string_view part : {"footer1", "footer2", "footer3"}) {
        types += "<Override PartName=\"/word/" + std::string(part) +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>";
    }
    types += "</Types>";
    return wt::zip_of({
        {"[Content_Types].xml", types},
        {"_rels/.rels", wt::relationships(rel("rId1", "officeDocument", "word/document.xml"))},
        {"word/document.xml", wt::document_xml("<w:p><w:r><w:t>Corpo</w:t></w:r></w:p>" + section)},
        {"word/_rels/document.xml.rels",
         wt::relationships(rel("rId1", "header", "header2.xml") + rel("rId2", "header", "header1.xml") +
                           rel("rId3", "header", "header3.xml") + rel("rId4", "footer", "footer1.xml") +
                           rel("rId5", "footer", "footer2.xml") + rel("rId6", "footer", "footer3.xml") +
                           rel("rId7", "settings", "settings.xml"))},
        {"word/settings.xml", "<w:settings" + std::string(wt::kNamespaces) + "><w:evenAndOddHeaders/></w:settings>"},
        {"word/header1.xml", story("hdr", "Cabeçalho da capa")},
        {"word/header2.xml", story("hdr", "Cabeçalho padrão")},
        {"word/header3.xml", story("hdr", "Cabeçalho par")},
        {"word/footer1.xml", story("ftr", "Rodapé padrão")},
        {"word/footer2.xml", story("ftr", "Rodapé da capa")},
        {"word/footer3.xml", story("ftr", "Rodapé par")},
    });
}

// The part the body-level reference of that type names, and its bytes.
std::optional<std::string> referenced_part(std::string_view package, std::string_view tag, std::string_view type) {
    const std::string document = wt::entry_of(package, "word/document.xml").value_or("");
    const std::string rels = wt::entry_of(package, "word/_rels/document.xml.rels").value_or("");
    const auto section = document.rfind("<w:sectPr");
    const auto at = document.find("<" + std::string(tag) + " w:type=\"" + std::string(type) + "\"", section);
    if (section == std::string::npos || at == std::string::npos) return std::nullopt;
    const auto id_at = document.find("r:id=\"", at) + 6;
    const std::string id = document.substr(id_at, document.find('"', id_at) - id_at);
    const auto rel_at = rels.find("Id=\"" + id + "\"");
    if (rel_at == std::string::npos) return std::nullopt;
    const auto target_at = rels.find("Target=\"", rels.rfind("<Relationship", rel_at)) + 8;
    std::string target = rels.substr(target_at, rels.find('"', target_at) - target_at);
    if (!target.starts_with("/")) target = "word/" + target; else target.erase(0, 1);
    return wt::entry_of(package, target);
}

class HeaderFooterRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        caches::clear_document_caches();
        original_ = three_variant_package();
        path_ = dir_ / "tres.docx";
        std::ofstream(path_, std::ios::binary) << original_;
    }
    void TearDown() override { caches::clear_document_caches(); }

    std::string save(const Document& document) {
        auto saved = write_docx(document, caches::document_key(path_), nullptr);
        EXPECT_TRUE(saved) << saved.error().message();
        EXPECT_EQ(docs::testing::lint_package(saved.value_or("")), std::vector<std::string>{});
        return saved.value_or("");
    }

    // A folder of its own: ctest runs the cases of this fixture side by side.
    ondrel::testing::TempDir dir_;
    std::filesystem::path path_;
    std::string original_;
};

struct Slot {
    std::string_view tag;
    std::string_view type;
    std::string_view text;
};
constexpr Slot kSlots[] = {
    {"w:headerReference", "default", "Cabeçalho padrão"}, {"w:headerReference", "first", "Cabeçalho da capa"},
    {"w:headerReference", "even", "Cabeçalho par"},       {"w:footerReference", "default", "Rodapé padrão"},
    {"w:footerReference", "first", "Rodapé da capa"},     {"w:footerReference", "even", "Rodapé par"},
};

TEST_F(HeaderFooterRoundTrip, UnchangedSaveKeepsEveryVariantByteForByte) {
    auto opened = open_docx(path_, nullptr);
    ASSERT_TRUE(opened) << opened.error().message();
    const std::string saved = save(*opened);
    for (const Slot& slot : kSlots) {
        const auto before = referenced_part(original_, slot.tag, slot.type);
        const auto after = referenced_part(saved, slot.tag, slot.type);
        ASSERT_TRUE(after.has_value()) << slot.tag << " " << slot.type << " lost";
        EXPECT_EQ(after, before) << slot.tag << " " << slot.type;
    }
    EXPECT_NE(wt::entry_of(saved, "word/settings.xml")->find("<w:evenAndOddHeaders/>"), std::string::npos);
}

TEST_F(HeaderFooterRoundTrip, EditedFirstPageHeaderGetsItsOwnPartAndFootersStay) {
    auto opened = open_docx(path_, nullptr);
    ASSERT_TRUE(opened) << opened.error().message();
    Document edited = *opened;
    edited.header_variants.first = {text_paragraph("Nova capa")};
    const std::string saved = save(edited);
    const auto first = referenced_part(saved, "w:headerReference", "first");
    ASSERT_TRUE(first);
    EXPECT_NE(first->find("Nova capa"), std::string::npos) << *first;
    for (const Slot& slot : kSlots) {
        if (slot.tag != "w:footerReference") continue;
        EXPECT_EQ(referenced_part(saved, slot.tag, slot.type), referenced_part(original_, slot.tag, slot.type)) << slot.type;
    }
    // The default header is regenerated (its variants changed) but keeps its text; the even one stays.
    EXPECT_NE(referenced_part(saved, "w:headerReference", "default")->find("Cabeçalho padrão"), std::string::npos);
    EXPECT_EQ(referenced_part(saved, "w:headerReference", "even"), referenced_part(original_, "w:headerReference", "even"));

    // A second save from the saved file starts from the part the first save wrote.
    const auto second_path = dir_ / "segunda.docx";
    std::ofstream(second_path, std::ios::binary) << saved;
    auto reopened = open_docx(second_path, nullptr);
    ASSERT_TRUE(reopened) << reopened.error().message();
    ASSERT_FALSE(reopened->header_variants.first.empty());
    auto again = write_docx(*reopened, caches::document_key(second_path), nullptr);
    ASSERT_TRUE(again);
    EXPECT_EQ(referenced_part(*again, "w:headerReference", "first"), first);
}

TEST(HeaderFooterNewDocument, FirstPageHeaderOfANewDocumentIsWritten) {
    Document document;
    document.blocks = {text_paragraph("Corpo")};
    document.headers = {text_paragraph("Padrão")};
    document.header_variants.default_ = document.headers;
    document.header_variants.first = {text_paragraph("Só na capa")};
    open_save_stage_table();
    auto saved = write_docx(document, std::nullopt, nullptr);
    // The variant's own nested save leaves no marks among the outer save's.
    EXPECT_EQ(close_save_stage_table().size(), kSaveStageLabels.size());
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(docs::testing::lint_package(*saved), std::vector<std::string>{});
    const auto first = referenced_part(*saved, "w:headerReference", "first");
    ASSERT_TRUE(first);
    EXPECT_NE(first->find("Só na capa"), std::string::npos);
    EXPECT_NE(referenced_part(*saved, "w:headerReference", "default")->find("Padrão"), std::string::npos);
    EXPECT_EQ(referenced_part(*saved, "w:headerReference", "even"), std::nullopt);
    EXPECT_EQ(referenced_part(*saved, "w:footerReference", "first"), std::nullopt);
}

}  // namespace
}  // namespace ondrel::docs::api
