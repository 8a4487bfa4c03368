// Opened headers and footers on save: the change check against the snapshot taken at open, the
// relocation of the regenerated part when its name was taken in the opened file, the byte-exact
// restore with relationships and media, and the removal of stub parts and uncited aliases.
#include <gtest/gtest.h>

#include "core/fidelity.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "docs/caches/document_caches.hpp"
#include "docs/preservation/header_footer_restore.hpp"
#include "docs/preservation/preserved_entries.hpp"
#include "docs/preservation/stub_parts.hpp"
#include "docs/package/rels_text.hpp"
#include "sample_documents.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::preservation {
namespace {

namespace wt = wml::testing;
using docs::testing::text_paragraph;

std::string hf_rel(std::string_view id, std::string_view kind, std::string_view target, bool external = false) {
    return wt::relationship(id, kind, target, external);
}

constexpr std::string_view kTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"png\" ContentType=\"image/png\"/></Types>";

// ---------------------------------------------------------------------------------------------
// Change check

struct ChangeCase {
    const char* name;
    void (*edit)(Document&);
    bool drop_footer_part;
    std::optional<std::pair<bool, bool>> expected;
};

TEST(HeaderFooterChangeCheck, AnswersAgainstTheSnapshotOfTheOpen) {
    Document opened;
    opened.headers = {text_paragraph("Cabeçalho")};
    opened.footers = {text_paragraph("Rodapé")};
    opened.footer_variants.first = {text_paragraph("Rodapé da capa")};
    opened.watermark = "RASCUNHO";
    const caches::PreservedEntries preserved = {{"word/header1.xml", "<w:hdr/>"}};

    const ChangeCase cases[] = {
        {"unchanged", [](Document&) {}, false, std::pair{true, true}},
        {"watermark edited", [](Document& d) { d.watermark = "FINAL"; }, false, std::pair{false, true}},
        {"first-page footer edited", [](Document& d) { d.footer_variants.first = {text_paragraph("Outro")}; }, false,
         std::pair{true, false}},
        {"header block edited", [](Document& d) { d.headers = {text_paragraph("Novo")}; }, false, std::pair{false, true}},
        {"no footer part at open", [](Document&) {}, true, std::pair{true, false}},
    };
    for (const ChangeCase& c : cases) {
        caches::clear_document_caches();
        caches::HeaderFooterSnapshot snapshot{.headers = opened.headers,
                                              .footers = opened.footers,
                                              .header_variants = opened.header_variants,
                                              .footer_variants = opened.footer_variants,
                                              .parts = {},
                                              .watermark = opened.watermark,
                                              .header_part = "word/header1.xml",
                                              .footer_part = c.drop_footer_part ? std::nullopt
                                                                                : std::optional<std::string>("word/footer1.xml"),
                                              .watermark_style = std::nullopt};
        caches::insert_snapshot("/tmp/a.docx", std::move(snapshot), "sha");
        Document saved = opened;
        c.edit(saved);
        EXPECT_EQ(header_footer_unchanged("/tmp/a.docx", saved, &preserved), c.expected) << c.name;
    }
    // Without a snapshot or without preserved entries nothing is known.
    const caches::PreservedEntries none;
    EXPECT_EQ(header_footer_unchanged("/tmp/a.docx", opened, &none), std::nullopt);
    EXPECT_EQ(header_footer_unchanged("/tmp/a.docx", opened, nullptr), std::nullopt);
    EXPECT_EQ(header_footer_unchanged("/tmp/other.docx", opened, &preserved), std::nullopt);
    // An empty header counts as changed even when the opened one was empty too.
    Document empty = opened;
    empty.headers.clear();
    caches::HeaderFooterSnapshot snapshot{.headers = {}, .footers = opened.footers, .header_variants = {},
                                          .footer_variants = opened.footer_variants, .parts = {},
                                          .watermark = opened.watermark, .header_part = "word/header1.xml",
                                          .footer_part = "word/footer1.xml", .watermark_style = std::nullopt};
    EXPECT_EQ(header_footer_answer(snapshot, empty), (std::pair{false, true}));
    caches::clear_document_caches();
}

// ---------------------------------------------------------------------------------------------
// Relocation

// What the writer leaves: its header under word/header1.xml and a document relationship to it.
std::string written_package(std::optional<std::string> header_rels, std::string_view target = "header1.xml") {
    wt::Parts parts = {
        {"[Content_Types].xml", std::string(kTypes)},
        {"word/document.xml", wt::document_xml("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId7\"/></w:sectPr>")},
        {"word/_rels/document.xml.rels", wt::relationships(hf_rel("rId7", "header", target) +
                                                           hf_rel("rId8", "footer", "footer1.xml"))},
        {"word/header1.xml", "<w:hdr>regenerado</w:hdr>"},
        {"word/footer1.xml", "<w:ftr>rodapé regenerado</w:ftr>"},
    };
    if (header_rels) parts.emplace_back("word/_rels/header1.xml.rels", *header_rels);
    return wt::zip_of(parts);
}

TEST(HeaderFooterRelocation, RegeneratedDefaultMovesToTheNameTheOpenedFileGaveIt) {
    // Opened: header1.xml was the first-page header, header2.xml the default one.
    const caches::PreservedEntries preserved = {{"word/header1.xml", "<w:hdr>capa original</w:hdr>"},
                                                {"word/header2.xml", "<w:hdr>padrão original</w:hdr>"}};
    for (const std::string_view target : {"header1.xml", "/word/header1.xml"}) {
        const std::string package = written_package(std::nullopt, target);
        auto moved = relocate_hf(package, preserved, "word/header2.xml", std::nullopt);
        ASSERT_TRUE(moved) << moved.error();
        EXPECT_EQ(moved->header_moved_to, "word/header2.xml");
        EXPECT_EQ(moved->footer_moved_to, std::nullopt);
        EXPECT_EQ(wt::entry_of(moved->package, "word/header1.xml"), "<w:hdr>capa original</w:hdr>");
        EXPECT_EQ(wt::entry_of(moved->package, "word/header2.xml"), "<w:hdr>regenerado</w:hdr>");
        const std::string rels = wt::entry_of(moved->package, "word/_rels/document.xml.rels").value();
        EXPECT_NE(rels.find("Target=\"header2.xml\""), std::string::npos) << rels;
        EXPECT_EQ(rels.find("header1.xml"), std::string::npos) << rels;
        EXPECT_NE(rels.find("Target=\"footer1.xml\""), std::string::npos) << rels;
        const std::string types = wt::entry_of(moved->package, "[Content_Types].xml").value();
        EXPECT_NE(types.find("PartName=\"/word/header2.xml\""), std::string::npos) << types;
    }
}

TEST(HeaderFooterRelocation, SlotsThatNeedNoMoveLeaveThePackageAlone) {
    const std::string package = written_package(std::nullopt);
    const caches::PreservedEntries only_header2 = {{"word/header2.xml", "<w:hdr/>"}};
    const caches::PreservedEntries with_header1 = {{"word/header1.xml", "<w:hdr/>"}};
    struct Case {
        const char* name;
        const caches::PreservedEntries* preserved;
        std::optional<std::string> chosen;
    } cases[] = {
        {"chosen is the writer's name", &with_header1, "word/header1.xml"},
        {"nothing chosen", &with_header1, std::nullopt},
        {"opened file had no header1.xml", &only_header2, "word/header2.xml"},
    };
    for (const Case& c : cases) {
        auto moved = relocate_hf(package, *c.preserved, c.chosen, std::nullopt);
        ASSERT_TRUE(moved) << c.name;
        EXPECT_EQ(moved->package, package) << c.name;
        EXPECT_EQ(moved->header_moved_to, std::nullopt) << c.name;
    }
}

TEST(HeaderFooterRelocation, RelationshipPartsMoveWithTheirParts) {
    const std::string opened_rels = wt::relationships(hf_rel("rId1", "image", "media/image1.png"));
    const std::string regenerated_rels = wt::relationships(hf_rel("rIdImage1", "image", "media/headerrIdImage1.png"));
    struct Case {
        const char* name;
        std::optional<std::string> written;  // the writer's word/_rels/header1.xml.rels
        std::optional<std::string> opened;   // the opened file's one
        std::optional<std::string> header1_rels;
        std::optional<std::string> header2_rels;
    } cases[] = {
        {"equal: stays and is copied", opened_rels, opened_rels, opened_rels, opened_rels},
        {"opened had none: moves", regenerated_rels, std::nullopt, std::nullopt, regenerated_rels},
        {"both differ: swapped", regenerated_rels, opened_rels, opened_rels, regenerated_rels},
        {"writer had none: opened added", std::nullopt, opened_rels, opened_rels, std::nullopt},
    };
    for (const Case& c : cases) {
        caches::PreservedEntries preserved = {{"word/header1.xml", "<w:hdr>capa</w:hdr>"}};
        if (c.opened) preserved["word/_rels/header1.xml.rels"] = *c.opened;
        auto moved = relocate_hf(written_package(c.written), preserved, "word/header2.xml", std::nullopt);
        ASSERT_TRUE(moved) << c.name;
        EXPECT_EQ(wt::entry_of(moved->package, "word/_rels/header1.xml.rels"), c.header1_rels) << c.name;
        EXPECT_EQ(wt::entry_of(moved->package, "word/_rels/header2.xml.rels"), c.header2_rels) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Restore

TEST(HeaderFooterRestore, OpenedPartGoesBackUnderTheWriterName) {
    const caches::PreservedEntries preserved = {
        {"word/header2.xml", "<w:hdr>original</w:hdr>"},
        {"word/_rels/header2.xml.rels", wt::relationships(hf_rel("rId1", "image", "media/image7.emf"))},
        {"word/media/image7.emf", "emf bytes"},
        {"word/footer1.xml", "<w:ftr>rodapé original</w:ftr>"},
    };
    // Without a move the opened header2.xml lands on the writer's header1.xml.
    auto restored = restore_hf(written_package(std::nullopt), preserved, "word/header2.xml", std::nullopt, std::nullopt,
                               std::nullopt);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(wt::entry_of(*restored, "word/header1.xml"), "<w:hdr>original</w:hdr>");
    EXPECT_EQ(wt::entry_of(*restored, "word/_rels/header1.xml.rels"), preserved.at("word/_rels/header2.xml.rels"));
    EXPECT_EQ(wt::entry_of(*restored, "word/media/image7.emf"), "emf bytes");
    EXPECT_NE(wt::entry_of(*restored, "[Content_Types].xml")->find("Extension=\"emf\""), std::string::npos);
    EXPECT_EQ(wt::entry_of(*restored, "word/footer1.xml"), "<w:ftr>rodapé regenerado</w:ftr>");

    // After a move the same part is restored under the moved name; only the footer this time.
    auto moved = restore_hf(written_package(std::nullopt), preserved, std::nullopt, "word/footer1.xml", std::nullopt,
                            std::nullopt);
    ASSERT_TRUE(moved);
    EXPECT_EQ(wt::entry_of(*moved, "word/footer1.xml"), "<w:ftr>rodapé original</w:ftr>");
    EXPECT_EQ(wt::entry_of(*moved, "word/header1.xml"), "<w:hdr>regenerado</w:hdr>");

    wt::Parts parts = {{"word/header2.xml", "<w:hdr>regenerado</w:hdr>"}};
    auto under_moved = restore_hf(wt::zip_of(parts), preserved, "word/header2.xml", std::nullopt, "word/header2.xml",
                                  std::nullopt);
    ASSERT_TRUE(under_moved);
    EXPECT_EQ(wt::entry_of(*under_moved, "word/header2.xml"), "<w:hdr>original</w:hdr>");
}

TEST(HeaderFooterRestore, MissingPiecesKeepTheRegeneratedPart) {
    const std::string package = written_package(std::nullopt);
    const caches::PreservedEntries no_media = {
        {"word/header1.xml", "<w:hdr>original</w:hdr>"},
        {"word/_rels/header1.xml.rels", wt::relationships(hf_rel("rId1", "image", "media/image1.png"))},
    };
    FidelityScope scope;
    auto restored = restore_hf(package, no_media, "word/header1.xml", std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(restored);
    EXPECT_EQ(*restored, package);
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].kind, "media_header_footer_ausente");
    EXPECT_NE(report[0].detail.find("word/media/image1.png"), std::string::npos);

    // The chosen part is not kept, or the writer wrote no part: nothing to restore.
    const caches::PreservedEntries other = {{"word/header9.xml", "<w:hdr/>"}};
    EXPECT_EQ(restore_hf(package, other, "word/header1.xml", std::nullopt, std::nullopt, std::nullopt).value(), package);
    const caches::PreservedEntries header = {{"word/header1.xml", "<w:hdr/>"}};
    EXPECT_EQ(restore_hf(package, header, "word/header1.xml", std::nullopt, "word/header5.xml", std::nullopt).value(),
              package);
    EXPECT_EQ(restore_hf("not a zip", header, std::nullopt, std::nullopt, std::nullopt, std::nullopt).value(), "not a zip");
    EXPECT_FALSE(restore_hf("not a zip", header, "word/header1.xml", std::nullopt, std::nullopt, std::nullopt));
}

TEST(HeaderFooterRestore, PictureSharedByHeaderAndFooterIsAddedOnce) {
    const std::string rels = wt::relationships(hf_rel("rId1", "image", "media/logo.gif"));
    const caches::PreservedEntries preserved = {
        {"word/header1.xml", "<w:hdr>h</w:hdr>"}, {"word/_rels/header1.xml.rels", rels},
        {"word/footer1.xml", "<w:ftr>f</w:ftr>"}, {"word/_rels/footer1.xml.rels", rels},
        {"word/media/logo.gif", "GIF89a"},
    };
    auto restored = restore_hf(written_package(std::nullopt), preserved, "word/header1.xml", "word/footer1.xml",
                               std::nullopt, std::nullopt);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(wt::entry_of(*restored, "word/header1.xml"), "<w:hdr>h</w:hdr>");
    EXPECT_EQ(wt::entry_of(*restored, "word/footer1.xml"), "<w:ftr>f</w:ftr>");
    const auto names = wt::entry_names(*restored);
    EXPECT_EQ(std::count(names.begin(), names.end(), "word/media/logo.gif"), 1);
    // gif is declared by every writer already: no new Default.
    EXPECT_EQ(wt::entry_of(*restored, "[Content_Types].xml"), std::string(kTypes));
}

// ---------------------------------------------------------------------------------------------
// Stub parts and aliases

TEST(StubParts, EmptyOrUnreachablePartsGoWithTheirDeclarations) {
    const std::string types =
        "<Types><Override PartName=\"/word/comments.xml\" ContentType=\"c\"/>"
        "<Override PartName=\"/word/numbering.xml\" ContentType=\"n\"/></Types>";
    struct Case {
        const char* name;
        std::string comments;
        bool numbering_related;
        std::vector<std::string> gone;
    } cases[] = {
        {"empty comments, related numbering", "<w:comments/>", true, {"word/comments.xml"}},
        {"comments with an item stay", "<w:comments><w:comment w:id=\"0\"/></w:comments>", true, {}},
        {"unreachable numbering", "<w:comments><w:comment w:id=\"0\"/></w:comments>", false, {"word/numbering.xml"}},
    };
    for (const Case& c : cases) {
        std::string rels = hf_rel("rId3", "comments", "comments.xml");
        if (c.numbering_related) rels += hf_rel("rId4", "numbering", "/word/numbering.xml");
        const std::string package = wt::zip_of({
            {"[Content_Types].xml", types},
            {"_rels/.rels", wt::relationships(hf_rel("rId1", "officeDocument", "word/document.xml"))},
            {"word/document.xml", wt::document_xml("<w:p/>")},
            {"word/_rels/document.xml.rels", wt::relationships(rels)},
            {"word/comments.xml", c.comments},
            {"word/numbering.xml", "<w:numbering/>"},
        });
        auto out = drop_unused_stub_parts(package);
        ASSERT_TRUE(out) << c.name;
        if (c.gone.empty()) {
            EXPECT_EQ(*out, package) << c.name;
            continue;
        }
        for (const std::string& part : c.gone) {
            EXPECT_EQ(wt::entry_of(*out, part), std::nullopt) << c.name;
            EXPECT_EQ(wt::entry_of(*out, "[Content_Types].xml")->find("/" + part), std::string::npos) << c.name;
            const std::string out_rels = wt::entry_of(*out, "word/_rels/document.xml.rels").value();
            EXPECT_EQ(out_rels.find(strip_leading_word(part) + "\""), std::string::npos) << c.name << out_rels;
        }
    }
}

TEST(StubParts, UncitedAliasesOfCitedHeadersAreRemoved) {
    const auto relationships = header_footer_relationships(split_relationship_elements(wt::relationships(
        hf_rel("rId8", "header", "header2.xml") + hf_rel("rId9", "header", "/word/header2.xml") +
        hf_rel("rId10", "header", "header3.xml") + hf_rel("rId11", "footer", "footer1.xml") +
        hf_rel("rId12", "footer", "footer1.xml") + hf_rel("rId13", "header", "header2.xml", true) +
        hf_rel("rId14", "image", "header2.xml"))));
    ASSERT_EQ(relationships.size(), 5u);
    EXPECT_EQ(relationships[1].part, "word/header2.xml");
    const std::string body = "<w:headerReference w:type=\"default\" r:id=\"rId9\"/>";
    // rId10 has no cited alias, rId11 and rId12 are both uncited.
    EXPECT_EQ(uncited_aliased_header_footer_ids(relationships, body), std::vector<std::string>{"rId8"});

    const std::string package = wml::testing::package(
        "<w:sectPr>" + body + "</w:sectPr>", hf_rel("rId8", "header", "header2.xml") + hf_rel("rId9", "header", "header2.xml"),
        {{"word/header2.xml", "<w:hdr/>"}});
    auto out = drop_unused_stub_parts(package);
    ASSERT_TRUE(out);
    const std::string rels = wt::entry_of(*out, "word/_rels/document.xml.rels").value();
    EXPECT_EQ(rels.find("rId8"), std::string::npos) << rels;
    EXPECT_NE(rels.find("rId9"), std::string::npos) << rels;
    EXPECT_EQ(wt::entry_of(*out, "word/header2.xml"), "<w:hdr/>");
}

TEST(StubParts, CleanPackageComesBackByteForByte) {
    const std::string package = wml::testing::package("<w:p/>", hf_rel("rId2", "styles", "styles.xml"),
                                                      {{"word/styles.xml", "<w:styles/>"}});
    EXPECT_EQ(drop_unused_stub_parts(package).value(), package);
    EXPECT_FALSE(drop_unused_stub_parts("PK not really"));
}

}  // namespace
}  // namespace ondrel::docs::preservation
