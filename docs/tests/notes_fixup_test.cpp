// The footnotes part with its reference runs, and the base package fix-up.
#include <gtest/gtest.h>

#include "core/zip/archive.hpp"
#include "docs/notes/footnotes_writer.hpp"
#include "docs/package/relationship_ids.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/writer/base_fixup.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::notes {
namespace {

namespace wt = wml::testing;

std::string entry(std::string_view package, std::string_view name) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return "<no zip>";
    auto bytes = read_docx_entry(*archive, name);
    return bytes ? *bytes : "<absent>";
}

std::vector<std::string> names(std::string_view package) {
    std::vector<std::string> out;
    const auto archive = zip::Archive::open_view(package);
    for (const auto& e : archive->entries()) out.push_back(e.name);
    return out;
}

std::string ref(std::uint32_t id) {
    return R"(<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id=")" +
           std::to_string(id) + R"("/></w:r>)";
}

TEST(FootnotesPart, TextEscapedAndSeparatorsFirst) {
    const std::string xml = footnotes_xml({{0, "zero"}, {3, R"(a<b & c>"d")"}});
    EXPECT_NE(xml.find(R"(w:type="separator" w:id="-1")"), std::string::npos);
    EXPECT_NE(xml.find(R"(w:type="continuationSeparator" w:id="0")"), std::string::npos);
    EXPECT_EQ(xml.find("zero"), std::string::npos);
    EXPECT_NE(xml.find(R"(<w:footnote w:id="3"><w:p><w:r><w:t xml:space="preserve">a&lt;b &amp; c&gt;"d"</w:t>)"),
              std::string::npos);
}

TEST(FootnotesPart, ReferencesGoToTheCitedParagraphsOutsideTables) {
    const struct {
        std::string body;
        NoteAnchors anchors;
        std::string want;
    } cases[] = {
        {"<w:p><w:r/></w:p><w:p/>", {{0, 1}, {0, 2}}, "<w:p><w:r/>" + ref(1) + ref(2) + "</w:p><w:p/>"},
        {R"(<w:p w:a="1"/>)", {{0, 4}}, R"(<w:p w:a="1">)" + ref(4) + "</w:p>"},
        {"<w:p>" + ref(3) + "</w:p>", {{0, 3}, {0, 5}}, "<w:p>" + ref(3) + ref(5) + "</w:p>"},
        {"<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p></w:p>", {{0, 7}},
         "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p>" + ref(7) + "</w:p>"},
        {"<w:p/>", {{5, 1}}, "<w:p/>"},
    };
    for (const auto& c : cases) {
        const std::string document = "<w:document><w:body>" + c.body + "</w:body></w:document>";
        EXPECT_EQ(inject_footnote_references(document, c.anchors), "<w:document><w:body>" + c.want + "</w:body></w:document>");
    }
    EXPECT_EQ(inject_footnote_references("<w:p/>", {{0, 1}}), "<w:p/>");
    EXPECT_EQ(inject_footnote_references("<w:body><w:p/></w:body>\xff", {{0, 1}}), "<w:body><w:p/></w:body>\xff");
}

TEST(FootnotesPart, RelationshipTakesAFreeId) {
    EXPECT_EQ(ensure_footnotes_relationship(nullptr).find(R"(Id="rId910")") != std::string::npos, true);
    const std::string targeted = wt::relationships(wt::relationship("rId3", "footnotes", "footnotes.xml"));
    EXPECT_EQ(ensure_footnotes_relationship(&targeted), targeted);
    const std::string taken = wt::relationships(wt::relationship("rId910", "image", "media/a.png") +
                                                wt::relationship("rIdHF1", "header", "header1.xml"));
    const std::string added = ensure_footnotes_relationship(&taken);
    EXPECT_NE(added.find(R"(<Relationship Id="rIdHF2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes" Target="footnotes.xml"/></Relationships>)"),
              std::string::npos);
    EXPECT_EQ(mint_unique_rid(R"(Id="rIdHF1" Id="rIdHF3")"), "rIdHF2");
}

TEST(FootnotesPart, PackageRewrittenWithThePartFourth) {
    const std::string input = wt::zip_of({
        {"[Content_Types].xml", "<Types></Types>"},
        {"_rels/.rels", wt::relationships(wt::relationship("rId1", "officeDocument", "word/document.xml"))},
        {"word/document.xml", wt::document_xml("<w:p/>")},
        {"word/footnotes.xml", "old"},
        {"word/styles.xml", "<s/>"},
    });
    auto out = write_footnotes_part(input, {{1, "nota"}}, {{0, 1}});
    ASSERT_TRUE(out) << out.error().message();
    EXPECT_EQ(names(*out), (std::vector<std::string>{"[Content_Types].xml", "word/_rels/document.xml.rels",
                                                     "word/document.xml", "word/footnotes.xml", "_rels/.rels",
                                                     "word/styles.xml"}));
    EXPECT_NE(entry(*out, "word/_rels/document.xml.rels").find(R"(Id="rId910")"), std::string::npos);
    EXPECT_NE(entry(*out, "word/footnotes.xml").find("nota"), std::string::npos);
    EXPECT_NE(entry(*out, "word/document.xml").find(ref(1)), std::string::npos);
    EXPECT_NE(entry(*out, "[Content_Types].xml").find(R"(PartName="/word/footnotes.xml")"), std::string::npos);

    EXPECT_EQ(*write_footnotes_part(input, {}, {{0, 1}}), input);
    const std::string no_types = wt::zip_of({{"word/document.xml", "<w:document/>"}});
    EXPECT_EQ(write_footnotes_part(no_types, {{1, "x"}}, {}).error().message(),
              SavePassError::content_types_not_found(SavePass::Footnotes).message());
}

TEST(BaseFixup, RevisionIdsNumberedAfreshInTextOrder) {
    EXPECT_EQ(writer::renumber_revision_ids(
                  R"(<w:ins w:id="7" w:author="a"><w:del w:id="7"><w:delText>x</w:delText></w:del><w:ins w:id="3"/><w:ins><w:del w:author="b">)"),
              R"(<w:ins w:id="0" w:author="a"><w:del w:id="1"><w:delText>x</w:delText></w:del><w:ins w:id="2"/><w:ins><w:del w:author="b">)");
}

TEST(BaseFixup, HyperlinkRelationshipsInIdOrder) {
    const auto link = [](std::string_view id) { return wt::relationship(id, "hyperlink", "http://x", true); };
    const std::string rels = wt::relationships(link("rId12") + wt::relationship("rId1", "image", "media/a.png") +
                                               link("rId3") + link("rId7"));
    EXPECT_EQ(writer::order_hyperlink_relationships(rels),
              wt::relationships(link("rId3") + wt::relationship("rId1", "image", "media/a.png") + link("rId7") +
                                link("rId12")));
    const std::string prefixes = wt::relationships(link("rIdLink1") + link("rIdLink"));
    EXPECT_EQ(writer::order_hyperlink_relationships(prefixes), wt::relationships(link("rIdLink") + link("rIdLink1")));
    const std::string single = wt::relationships(link("rId9"));
    EXPECT_EQ(writer::order_hyperlink_relationships(single), single);
}

TEST(BaseFixup, PackageKeepsItsEntriesAndGainsReferences) {
    const std::string input = wt::package(R"(<w:p/><w:ins w:id="9"/>)", "", {{"word/media/a.png", "png"}});
    auto out = writer::fixup_base_package(input, {{0, 2}}, {});
    ASSERT_TRUE(out) << out.error().message();
    EXPECT_EQ(names(*out), names(input));
    EXPECT_NE(entry(*out, "word/document.xml").find("<w:p>" + ref(2) + R"(</w:p><w:ins w:id="0"/>)"), std::string::npos);
    EXPECT_EQ(entry(*out, "word/media/a.png"), "png");
    EXPECT_FALSE(writer::fixup_base_package("not a zip", {{0, 1}}, {}));
}

}  // namespace
}  // namespace ondrel::docs::notes
