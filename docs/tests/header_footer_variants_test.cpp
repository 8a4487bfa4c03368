// First-page and even-page headers and footers on save: the references of the final section, the
// parts written for variant content (fresh paragraph ids, pictures renamed away from collisions),
// and the pictures' names given back from the source file.
#include <gtest/gtest.h>

#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "docs/passes/source_media_names.hpp"
#include "docs/writer/header_footer_variants.hpp"
#include "sample_documents.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::writer {
namespace {

namespace wt = wml::testing;
using docs::testing::text_paragraph;

std::string section_of(std::string_view package) {
    const std::string document = wt::entry_of(package, "word/document.xml").value_or("");
    const auto at = document.rfind("<w:sectPr>");
    return at == std::string::npos ? "" : document.substr(at, document.find("</w:sectPr>", at) - at);
}

constexpr std::string_view kTypes = "<Types><Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";

// A package with word/header1.xml as the default header (rId7) and the given extra references,
// relationships and parts.
std::string variant_package(std::string_view references, std::string_view rels, wt::Parts extra = {},
                            bool with_types = true) {
    wt::Parts parts;
    if (with_types) parts.emplace_back("[Content_Types].xml", std::string(kTypes));
    parts.emplace_back("word/document.xml",
                       wt::document_xml("<w:p/><w:sectPr>" + std::string(references) +
                                        "<w:headerReference w:type=\"default\" r:id=\"rId7\"/><w:pgSz w:w=\"11906\"/></w:sectPr>"));
    parts.emplace_back("word/_rels/document.xml.rels",
                       wt::relationships(wt::relationship("rId7", "header", "header1.xml") + std::string(rels)));
    parts.emplace_back("word/header1.xml", "<w:hdr>padrão</w:hdr>");
    for (auto& part : extra) parts.push_back(std::move(part));
    return wt::zip_of(parts);
}

Document document_with_first_header(std::string target, std::vector<Block> first, std::vector<Block> defaults) {
    Document document;
    document.headers = std::move(defaults);
    document.header_variants.first = std::move(first);
    Section section;
    section.headers = {{HeaderFooterKind::Default, "rId7", "header1.xml"}, {HeaderFooterKind::First, "", std::move(target)}};
    document.sections = {section};
    return document;
}

// ---------------------------------------------------------------------------------------------
// References

TEST(VariantReferences, FirstPageReferenceUsesFoundOrMintedRelationship) {
    // The model's target as the file wrote it: relative or absolute.
    for (const char* model_target : {"header2.xml", "/word/header2.xml"}) {
        const auto document = document_with_first_header(model_target, {text_paragraph("Capa")}, {text_paragraph("Padrão")});
        struct Case {
            const char* name;
            std::string rels;
            std::string expected_rid;
            bool new_relationship;
        } cases[] = {
            {"existing absolute target", wt::relationship("rId9", "header", "/word/header2.xml"), "rId9", false},
            {"no relationship yet", "", "rIdHF1", true},
            {"rIdHF1 taken", wt::relationship("rIdHF1", "styles", "styles.xml"), "rIdHF2", true},
        };
        for (const Case& c : cases) {
            const std::string package = variant_package("", c.rels, {{"word/header2.xml", "<w:hdr>capa</w:hdr>"}});
            auto out = write_header_footer_variant_refs(package, document, nullptr, {});
            ASSERT_TRUE(out) << c.name << ": " << out.error();
            EXPECT_TRUE(section_of(*out).starts_with("<w:sectPr><w:headerReference w:type=\"first\" r:id=\"" + c.expected_rid +
                                                     "\"/>"))
                << c.name << ": " << section_of(*out);
            const std::string rels = wt::entry_of(*out, "word/_rels/document.xml.rels").value();
            EXPECT_EQ(rels.find("Id=\"" + c.expected_rid + "\"") != std::string::npos &&
                          rels.find("Target=\"header2.xml\"") != std::string::npos,
                      c.new_relationship)
                << c.name << rels;
            EXPECT_NE(wt::entry_of(*out, "[Content_Types].xml")->find("PartName=\"/word/header2.xml\""), std::string::npos) << c.name;
        }
    }
}

TEST(VariantReferences, NothingToReferenceOrPartMissingLeavesThePackage) {
    const std::string package = variant_package("", "");
    Document plain;
    EXPECT_EQ(write_header_footer_variant_refs(package, plain, nullptr, {}).value(), package);
    // The model names a part the package lacks: skipped without a change.
    const auto document = document_with_first_header("header5.xml", {text_paragraph("x")}, {});
    EXPECT_EQ(write_header_footer_variant_refs(package, document, nullptr, {}).value(), package);
    EXPECT_EQ(write_header_footer_variant_refs("no zip", document, nullptr, {}).error().rfind("falha de zip writer/reader: ", 0),
              0u);
}

TEST(VariantReferences, RecordedPartsReplaceOrJoinTheModelsAndInsertAtTheFront) {
    const auto document = document_with_first_header("header2.xml", {text_paragraph("Capa")}, {});
    const std::string package = variant_package("<w:headerReference w:type=\"even\" r:id=\"rId4\"/>", "",
                                                {{"word/header2.xml", "<w:hdr/>"},
                                                 {"word/header3.xml", "<w:hdr/>"},
                                                 {"word/footer2.xml", "<w:ftr/>"}});
    const std::vector<VariantReference> recorded = {{"first", true, "word/header3.xml"},
                                                    {"first", false, "word/word/footer2.xml"},
                                                    {"even", true, "word/header2.xml"}};
    auto out = write_header_footer_variant_refs(package, document, nullptr, recorded);
    ASSERT_TRUE(out) << out.error();
    // Processed as header first (header3.xml), footer first, header even (kept: one exists).
    EXPECT_TRUE(section_of(*out).starts_with("<w:sectPr><w:footerReference w:type=\"first\" r:id=\"rIdHF2\"/>"
                                             "<w:headerReference w:type=\"first\" r:id=\"rIdHF1\"/>"
                                             "<w:headerReference w:type=\"even\" r:id=\"rId4\"/>"))
        << section_of(*out);
    const std::string rels = wt::entry_of(*out, "word/_rels/document.xml.rels").value();
    EXPECT_NE(rels.find("Id=\"rIdHF1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
                        "Target=\"header3.xml\""),
              std::string::npos)
        << rels;
    EXPECT_NE(rels.find("Target=\"footer2.xml\""), std::string::npos);
}

TEST(VariantReferences, VariantSharingTheDefaultPart) {
    const std::string rels = wt::relationships(wt::relationship("rId1", "image", "media/logo.png"));
    const caches::PreservedEntries preserved = {{"word/header1.xml", "<w:hdr>como aberto</w:hdr>"},
                                                {"word/_rels/header1.xml.rels", rels},
                                                {"word/media/logo.png", "png"}};
    const std::string shared_ref = "<w:headerReference w:type=\"first\" r:id=\"rId7\"/>";
    const std::string package = variant_package(shared_ref, "", {{"word/header3.xml", "<w:hdr/>"}});

    // Same blocks: a second relationship to the same part; nothing copied.
    const auto same = document_with_first_header("header1.xml", {text_paragraph("A")}, {text_paragraph("A")});
    auto out = write_header_footer_variant_refs(package, same, &preserved, {});
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(wt::entry_names(*out), wt::entry_names(package));
    EXPECT_NE(wt::entry_of(*out, "word/_rels/document.xml.rels")->find("Id=\"rIdHF1\""), std::string::npos);

    // Other blocks with the part kept at open: a copy under the next number, with its
    // relationships and the picture it needs.
    const auto other = document_with_first_header("header1.xml", {text_paragraph("Capa")}, {text_paragraph("A")});
    out = write_header_footer_variant_refs(package, other, &preserved, {});
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(wt::entry_of(*out, "word/header4.xml"), "<w:hdr>como aberto</w:hdr>");
    EXPECT_EQ(wt::entry_of(*out, "word/_rels/header4.xml.rels"), rels);
    EXPECT_EQ(wt::entry_of(*out, "word/media/logo.png"), "png");
    const std::string out_rels = wt::entry_of(*out, "word/_rels/document.xml.rels").value();
    EXPECT_NE(out_rels.find("Target=\"header4.xml\""), std::string::npos) << out_rels;
    // The section already had a first-page reference: it stays as it was.
    EXPECT_NE(section_of(*out).find(shared_ref), std::string::npos);
    EXPECT_NE(wt::entry_of(*out, "[Content_Types].xml")->find("Extension=\"png\""), std::string::npos);

    // Other blocks and nothing kept: no reference, no override.
    out = write_header_footer_variant_refs(package, other, nullptr, {});
    ASSERT_TRUE(out);
    EXPECT_EQ(wt::entry_of(*out, "[Content_Types].xml"), std::string(kTypes));
    EXPECT_EQ(wt::entry_names(*out), wt::entry_names(package));
}

TEST(VariantReferences, PackagesWithoutSectionTypesOrRelationships) {
    const auto document = document_with_first_header("header2.xml", {text_paragraph("x")}, {});
    // No [Content_Types].xml and no section properties: relationship only.
    const std::string bare = wt::zip_of({{"word/document.xml", wt::document_xml("<w:p/>")},
                                         {"word/_rels/document.xml.rels", wt::relationships("")},
                                         {"word/header2.xml", "<w:hdr/>"}});
    auto out = write_header_footer_variant_refs(bare, document, nullptr, {});
    ASSERT_TRUE(out);
    EXPECT_EQ(wt::entry_of(*out, "word/document.xml"), wt::document_xml("<w:p/>"));
    EXPECT_NE(wt::entry_of(*out, "word/_rels/document.xml.rels")->find("Target=\"header2.xml\""), std::string::npos);
    EXPECT_EQ(wt::entry_of(*out, "[Content_Types].xml"), std::nullopt);

    // No relationships part: it is created, as the last entry.
    const std::string no_rels = wt::zip_of({{"word/document.xml", wt::document_xml("<w:sectPr></w:sectPr>")},
                                            {"word/header2.xml", "<w:hdr/>"}});
    out = write_header_footer_variant_refs(no_rels, document, nullptr, {});
    ASSERT_TRUE(out);
    EXPECT_EQ(wt::entry_names(*out).back(), "word/_rels/document.xml.rels");
    EXPECT_EQ(write_header_footer_variant_refs(wt::zip_of({{"word/header2.xml", "x"}}), document, nullptr, {}).error(),
              "document.xml não encontrado no zip");
}

// ---------------------------------------------------------------------------------------------
// Variant parts

VariantPartSource source(std::string slot, std::string xml, bool equals_default = false) {
    return {std::move(xml), {}, std::nullopt, std::move(slot), true, equals_default};
}

TEST(VariantParts, OwnPartIsReplacedSharedOrMissingGetANewOne) {
    struct Case {
        const char* name;
        std::string references;
        std::string rels;
        std::string expected_part;
        std::string expected_reference;
    } cases[] = {
        {"own part", "<w:headerReference w:type=\"first\" r:id=\"rId8\"/>", wt::relationship("rId8", "header", "header2.xml"),
         "word/header2.xml", "<w:headerReference w:type=\"first\" r:id=\"rId8\"/>"},
        {"shared with the default", "<w:headerReference w:type=\"first\" r:id=\"rId7\"/>", "", "word/header3.xml",
         "<w:headerReference w:type=\"first\" r:id=\"rIdHF1\"/>"},
        {"no reference yet", "", "", "word/header3.xml", "<w:sectPr><w:headerReference w:type=\"first\" r:id=\"rIdHF1\"/>"},
    };
    for (const Case& c : cases) {
        const std::string package = variant_package(c.references, c.rels, {{"word/header2.xml", "<w:hdr>velho</w:hdr>"}});
        auto out = write_header_footer_variants(package, {source("first", "<w:hdr>capa</w:hdr>")});
        ASSERT_TRUE(out) << c.name << ": " << out.error();
        EXPECT_EQ(wt::entry_of(out->package, c.expected_part), "<w:hdr>capa</w:hdr>") << c.name;
        EXPECT_EQ(wt::entry_of(out->package, "word/header1.xml"), "<w:hdr>padrão</w:hdr>") << c.name;
        EXPECT_NE(section_of(out->package).find(c.expected_reference), std::string::npos) << c.name << section_of(out->package);
        EXPECT_NE(wt::entry_of(out->package, "[Content_Types].xml")->find("PartName=\"/" + c.expected_part + "\""),
                  std::string::npos)
            << c.name;
        ASSERT_EQ(out->written.size(), 1u);
        EXPECT_EQ(out->written[0].part_path, c.expected_part);
    }
}

TEST(VariantParts, VariantEqualToTheDefaultOnItsPartChangesNothing) {
    const std::string package = variant_package("<w:headerReference w:type=\"first\" r:id=\"rId7\"/>", "");
    auto out = write_header_footer_variants(package, {source("first", "<w:hdr>padrão</w:hdr>", true)});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->package, package);
    EXPECT_TRUE(out->written.empty());
    // A package the stage cannot use fails it; the pipeline then keeps its package.
    EXPECT_EQ(write_header_footer_variants(wt::zip_of({{"word/header1.xml", "x"}}), {source("first", "<w:hdr/>")}).error(),
              "document.xml não encontrado no zip");
    EXPECT_TRUE(write_header_footer_variants("no zip", {source("first", "<w:hdr/>")})
                    .error()
                    .starts_with("falha de zip writer/reader: "));
    // Two new parts in one run get consecutive numbers.
    auto two = write_header_footer_variants(package, {source("first", "<w:hdr>a</w:hdr>"), source("even", "<w:hdr>b</w:hdr>")});
    ASSERT_TRUE(two);
    EXPECT_EQ(wt::entry_of(two->package, "word/header2.xml"), "<w:hdr>a</w:hdr>");
    EXPECT_EQ(wt::entry_of(two->package, "word/header3.xml"), "<w:hdr>b</w:hdr>");
}

TEST(VariantParts, ParagraphIdsAreFreshAgainstEveryOtherPart) {
    const std::string xml = "<w:hdr><w:p w14:paraId=\"00000001\"/><w:p w14:paraId=\"00000002\"/>"
                            "<w:p w14:paraId=\"00000003\"/></w:hdr>";
    const std::string expected_free = "<w:hdr><w:p w14:paraId=\"7FFFFFFF\"/><w:p w14:paraId=\"7FFFFFFE\"/>"
                                      "<w:p w14:paraId=\"7FFFFFFD\"/></w:hdr>";
    const std::string expected_taken = "<w:hdr><w:p w14:paraId=\"7FFFFFFF\"/><w:p w14:paraId=\"7FFFFFFD\"/>"
                                       "<w:p w14:paraId=\"7FFFFFFC\"/></w:hdr>";
    const std::string own = wt::relationship("rId8", "header", "header2.xml");
    const std::string ref = "<w:headerReference w:type=\"first\" r:id=\"rId8\"/>";
    // The replaced part's own ids do not count; another part's do.
    auto out = write_header_footer_variants(
        variant_package(ref, own, {{"word/header2.xml", "<w:hdr><w:p w14:paraId=\"7FFFFFFF\"/></w:hdr>"}}),
        {source("first", xml)});
    ASSERT_TRUE(out);
    EXPECT_EQ(wt::entry_of(out->package, "word/header2.xml"), expected_free);
    out = write_header_footer_variants(
        variant_package(ref, own, {{"word/header2.xml", "<w:hdr/>"}, {"word/footer1.xml", "<w:ftr w14:paraId=\"7FFFFFFE\"/>"}}),
        {source("first", xml)});
    ASSERT_TRUE(out);
    EXPECT_EQ(wt::entry_of(out->package, "word/header2.xml"), expected_taken);
    EXPECT_EQ(out->written[0].bytes, expected_taken);
}

TEST(VariantParts, PicturesCollidingWithOtherBytesAreRenamed) {
    struct Case {
        const char* name;
        std::string media_name;
        std::string expected_name;
    } cases[] = {
        {"other bytes", "word/media/image1.png", "word/media/image1_hf2.png"},
        {"same bytes", "word/media/same.png", "word/media/same.png"},
        {"new name", "word/media/novo.png", "word/media/novo.png"},
        {"no extension", "word/media/blob", "word/media/blob_hf1.bin"},
    };
    for (const Case& c : cases) {
        const std::string target = c.media_name.substr(5);
        VariantPartSource s = source("first", "<w:hdr/>");
        s.part_rels = wt::relationships(wt::relationship("rId1", "image", target) +
                                        wt::relationship("rId2", "image", "/" + c.media_name));
        s.media = {{c.media_name, "bytes novos"}};
        const std::string package = variant_package("", "",
                                                    {{"word/media/image1.png", "outros"},
                                                     {"word/media/image1_hf1.png", "outros ainda"},
                                                     {"word/media/same.png", "bytes novos"},
                                                     {"word/media/blob", "outros"}});
        auto out = write_header_footer_variants(package, {s});
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(wt::entry_of(out->package, c.expected_name), "bytes novos") << c.name;
        const std::string rels = wt::entry_of(out->package, "word/_rels/header2.xml.rels").value();
        EXPECT_NE(rels.find("Target=\"" + c.expected_name.substr(5) + "\""), std::string::npos) << c.name << rels;
        EXPECT_NE(rels.find("Target=\"/" + c.expected_name + "\""), std::string::npos) << c.name << rels;
        ASSERT_EQ(out->written[0].media.size(), 1u);
        EXPECT_EQ(out->written[0].media[0].first, c.expected_name);
        const auto names = wt::entry_names(out->package);
        EXPECT_EQ(std::count(names.begin(), names.end(), c.expected_name), 1) << c.name;
    }
}

TEST(VariantParts, ReusedPartTakesTheSourceRelationshipsOrLosesItsOld) {
    const std::string ref = "<w:headerReference w:type=\"first\" r:id=\"rId8\"/>";
    const std::string own = wt::relationship("rId8", "header", "header2.xml");
    const std::string old_rels = wt::relationships(wt::relationship("rId1", "image", "media/velha.png"));
    const std::string package = variant_package(ref, own, {{"word/header2.xml", "<w:hdr/>"},
                                                           {"word/_rels/header2.xml.rels", old_rels}});
    auto out = write_header_footer_variants(package, {source("first", "<w:hdr>sem figura</w:hdr>")});
    ASSERT_TRUE(out);
    EXPECT_EQ(wt::entry_of(out->package, "word/_rels/header2.xml.rels"), std::nullopt);
    VariantPartSource with_rels = source("first", "<w:hdr/>");
    with_rels.part_rels = wt::relationships("");
    out = write_header_footer_variants(package, {with_rels});
    ASSERT_TRUE(out);
    EXPECT_EQ(wt::entry_of(out->package, "word/_rels/header2.xml.rels"), wt::relationships(""));
}

// ---------------------------------------------------------------------------------------------
// Source media names

TEST(SourceMediaNames, WriterNamesGoBackToTheSourceNames) {
    const std::string image_rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
    const auto rel = [&](std::string_view id, std::string_view target) {
        return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + image_rel + "\" Target=\"" + std::string(target) + "\"/>";
    };
    const std::string package = wt::zip_of({
        {"[Content_Types].xml", "<Types></Types>"},
        {"word/_rels/document.xml.rels",
         wt::relationships(rel("rIdImage1", "media/rIdImage1.png") + rel("rIdImage2", "media/rIdImage2.png") +
                           rel("rIdImage3", "media/rIdImage3.png"))},
        {"word/_rels/header1.xml.rels", wt::relationships(rel("rIdImage4", "media/headerrIdImage4.png"))},
        {"word/media/rIdImage1.png", "jpeg bytes"},
        {"word/media/rIdImage2.png", "jpeg bytes"},
        {"word/media/rIdImage3.png", "gif bytes"},
        {"word/media/headerrIdImage4.png", "emf bytes"},
        {"word/media/taken.gif", "other gif"},
        {"word/media/rIdImage5.png", "never cited"},
    });
    const std::vector<ImageMediaEntry> records = {
        {"rIdImage1", "word/media/photo.JPG"}, {"rIdImage2", "word/media/photo.JPG"}, {"rIdImage3", "word/media/taken.gif"},
        {"rIdImage4", "word/media/logo.emf"},  {"rIdImage5", "word/media/x.png"},     {"rIdImage9", "word/media/y.png"},
        {"rIdImage1", "word/media/noext"},
    };
    auto out = passes::restore_source_media_names(package, records);
    ASSERT_TRUE(out) << out.error();
    const auto names = wt::entry_names(*out);
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "word/_rels/document.xml.rels",
                                               "word/_rels/header1.xml.rels", "word/media/photo.JPG",
                                               "word/media/rIdImage3.gif", "word/media/logo.emf", "word/media/taken.gif",
                                               "word/media/rIdImage5.png"}));
    const std::string rels = wt::entry_of(*out, "word/_rels/document.xml.rels").value();
    EXPECT_EQ(rels, wt::relationships(rel("rIdImage1", "media/photo.JPG") + rel("rIdImage2", "media/photo.JPG") +
                                      rel("rIdImage3", "media/rIdImage3.gif")));
    EXPECT_NE(wt::entry_of(*out, "word/_rels/header1.xml.rels")->find("Target=\"media/logo.emf\""), std::string::npos);
    const std::string types = wt::entry_of(*out, "[Content_Types].xml").value();
    for (std::string_view ext : {"Extension=\"jpg\"", "Extension=\"gif\"", "Extension=\"emf\""}) {
        EXPECT_NE(types.find(ext), std::string::npos) << ext << types;
    }
    // Nothing applies: the same bytes come back.
    EXPECT_EQ(passes::restore_source_media_names(package, {{"rIdImage9", "word/media/a.png"}}).value(), package);
    EXPECT_EQ(passes::restore_source_media_names("no zip", {}).value(), "no zip");
}

}  // namespace
}  // namespace ondrel::docs::writer
