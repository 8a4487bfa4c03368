#include "sheets/comments.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets {
namespace {

using styles::testing::Entries;
using styles::testing::make_package;

std::string comments_part(const std::string& authors, const std::string& list) {
    return "<?xml version=\"1.0\"?><comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<authors>" + authors + "</authors><commentList>" + list + "</commentList></comments>";
}

std::string note(const std::string& attrs, const std::string& text_inner) {
    return "<comment " + attrs + "><text>" + text_inner + "</text></comment>";
}

CellComment plain(std::uint32_t row, std::uint32_t col, std::string text, std::string author) {
    return CellComment{row, col, std::move(text), std::move(author), std::nullopt};
}

TEST(Comments, AuthorsFallBackToOndrel) {
    const std::string list = note("ref=\"A1\" authorId=\"1\"", "<t>a</t>") + note("ref=\"A2\" authorId=\"0\"", "<t>b</t>") +
                             note("ref=\"A3\" authorId=\"2\"", "<t>c</t>") + note("ref=\"A4\"", "<t>d</t>") +
                             note("ref=\"A5\" authorId=\"x\"", "<t>e</t>") + note("ref=\"A6\" authorId=\"+1\"", "<t>f</t>");
    auto got = parse_comments_part(comments_part("<author>Daz</author><author>  Bia\t</author>", list));
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, (std::vector<CellComment>{plain(0, 0, "a", "Bia"), plain(1, 0, "b", "Daz"), plain(2, 0, "c", "Ondrel"),
                                              plain(3, 0, "d", "Ondrel"), plain(4, 0, "e", "Ondrel"),
                                              plain(5, 0, "f", "Bia")}));

    auto empty_author = parse_comments_part(comments_part(
        "<author/><author>Daz</author>", note("ref=\"B1\" authorId=\"1\"", "<t>x</t>") + note("ref=\"B2\" authorId=\"0\"", "<t>y</t>")));
    ASSERT_TRUE(empty_author);
    EXPECT_EQ(*empty_author, (std::vector<CellComment>{plain(0, 1, "x", "Daz"), plain(1, 1, "y", "Ondrel")}));
}

TEST(Comments, TextAndRichMarkup) {
    struct Case {
        std::string inner;
        std::string text;
        bool keeps_markup;
    };
    const std::vector<Case> cases{
        {"<r><rPr><b/></rPr><t>Nota</t></r>", "Nota", true},
        {"<t>Nota</t>", "Nota", false},
        {"<r><t>Nota</t></r>", "Nota", false},
        {"<r><t>a</t></r><r><t>b</t></r>", "ab", true},
        {"<r><t>a</t></r><rPh sb=\"0\"><t>b</t></rPh>", "ab", false},
        {"<t>  a  </t>", "  a  ", false},
        {"<t>x &amp; y</t>", "x & y", false},
        {"<t>x&nbsp;y</t>", "x&nbsp;y", false},
        {"<t>a&nbsp;b &amp; c</t>", "a&nbsp;b &amp; c", false},  // the whole character data stays raw
        {"\n  <t>a</t>\n", "a", false},
        {"<t><![CDATA[lost]]>kept</t>", "kept", false},
    };
    for (const Case& c : cases) {
        auto got = parse_comments_part(comments_part("<author>A</author>", note("ref=\"C3\" authorId=\"0\"", c.inner)));
        ASSERT_TRUE(got) << c.inner << ": " << got.error();
        ASSERT_EQ(got->size(), 1u) << c.inner;
        const CellComment& n = got->front();
        EXPECT_EQ(n.text, c.text) << c.inner;
        EXPECT_EQ(n.rich_text_xml, c.keeps_markup ? std::optional<std::string>(c.inner) : std::nullopt) << c.inner;
        EXPECT_EQ(std::pair(n.row, n.col), std::pair(2u, 2u));
    }
}

TEST(Comments, SkippedNotesAndReferences) {
    const std::string rich = "<r><rPr><i/></rPr><t>r</t></r>";
    const std::string part = "<comments><authors><author>A</author></authors>"
                             "<comment ref=\"A9\"><text><t>outside</t></text></comment><commentList>" +
                             note("ref=\"A0\" authorId=\"0\"", rich) + note("ref=\" $b$3 \" authorId=\"0\"", rich) +
                             note("ref=\"ab10\"", "<t>p</t>") + note("ref=\"B$$4\"", "<t>q</t>") +
                             note("ref=\"3B\"", "<t>n</t>") + note("ref=\"B\"", "<t>n</t>") +
                             note("ref=\"B3C\"", "<t>n</t>") + note("ref=\"R1C1\"", "<t>n</t>") + note("", "<t>n</t>") +
                             "<comment ref=\"C1\"/>" + note("ref=\"D1\" authorId=\"0\"", rich) + "</commentList></comments>";
    auto got = parse_comments_part(part);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, (std::vector<CellComment>{{2, 1, "r", "A", rich}, plain(9, 27, "p", "Ondrel"), plain(3, 1, "q", "Ondrel"),
                                              {0, 3, "r", "A", rich}}));
}

TEST(Comments, PrefixedPartKeepsTextsButNoMarkup) {
    auto got = parse_comments_part("<x:comments xmlns:x=\"m\"><x:authors><x:author>A</x:author></x:authors><x:commentList>"
                                   "<x:comment ref=\"A1\" authorId=\"0\"><x:text><x:r><x:rPr><x:b/></x:rPr><x:t>T</x:t></x:r>"
                                   "</x:text></x:comment></x:commentList></x:comments>");
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (std::vector<CellComment>{plain(0, 0, "T", "A")}));
}

TEST(Comments, MalformedPartFailsWhole) {
    auto got = parse_comments_part(comments_part("<author>A</author>", note("ref=\"A1\"", "<t>a</b>")));
    ASSERT_FALSE(got);
    EXPECT_TRUE(got.error().starts_with("leitor XML comments: ")) << got.error();
}

TEST(Comments, ResolveTarget) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/xl/comments7.xml", "xl/comments7.xml"},
        {"../comments7.xml", "xl/comments7.xml"},
        {"./../x//comments1.xml", "xl/x/comments1.xml"},
        {"comments1.xml", "xl/worksheets/comments1.xml"},
        {"../../../../c.xml", "c.xml"},
    };
    for (const auto& [target, part] : cases) EXPECT_EQ(resolve_comments_target(target), part) << target;
}

// A one-sheet package whose sheet relationships name `target` as its comments part.
std::shared_ptr<const std::string> noted_package(const std::string& sheet_rels, Entries extra) {
    Entries entries{{"xl/workbook.xml", styles::testing::workbook_xml({"rId1"})},
                    {"xl/_rels/workbook.xml.rels", styles::testing::workbook_rels({{"rId1", "worksheets/sheet1.xml"}})},
                    {"xl/worksheets/sheet1.xml", styles::testing::worksheet_xml()}};
    if (!sheet_rels.empty()) entries.emplace_back("xl/worksheets/_rels/sheet1.xml.rels", sheet_rels);
    for (auto& e : extra) entries.push_back(std::move(e));
    return make_package(entries);
}

std::string comments_rel(const std::string& target) {
    return "<Relationships><Relationship Id=\"rId1\" Type=\"x/vmlDrawing\" Target=\"../drawings/v.vml\"/>"
           "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments\" "
           "Target=\"" + target + "\"/><Relationship Id=\"rId3\" Type=\"x/comments\" Target=\"../other.xml\"/></Relationships>";
}

TEST(Comments, FoundThroughTheSheetRelationships) {
    const std::string part = comments_part("<author>Ana</author>", note("ref=\"B2\" authorId=\"0\"", "<t>oi</t>"));
    const std::vector<CellComment> one{plain(1, 1, "oi", "Ana")};
    struct Case {
        std::string name;
        std::string rels;
        Entries extra;
        std::vector<CellComment> want;
    };
    const std::vector<Case> cases{
        {"absolute target", comments_rel("/xl/comments7.xml"), {{"xl/comments7.xml", part}}, one},
        {"relative target", comments_rel("../comments7.xml"), {{"xl/comments7.xml", part}}, one},
        {"missing part", comments_rel("../comments9.xml"), {{"xl/comments7.xml", part}}, {}},
        {"no relationships part", "", {{"xl/comments7.xml", part}}, {}},
        {"first comments relationship without target",
         "<Relationships><Relationship Id=\"r\" Type=\"x/comments\"/>"
         "<Relationship Id=\"s\" Type=\"x/comments\" Target=\"../comments7.xml\"/></Relationships>",
         {{"xl/comments7.xml", part}}, {}},
    };
    for (const Case& c : cases) {
        auto got = read_sheet_comments(noted_package(c.rels, c.extra), 0);
        ASSERT_TRUE(got) << c.name << ": " << got.error().message();
        EXPECT_EQ(*got, c.want) << c.name;
    }
    auto no_sheet = read_sheet_comments(noted_package(comments_rel("/xl/comments7.xml"), {{"xl/comments7.xml", part}}), 3);
    ASSERT_TRUE(no_sheet);
    EXPECT_TRUE(no_sheet->empty());
}

TEST(Comments, ErrorsOfTheWholeRead) {
    auto bad_rels = read_sheet_comments(noted_package("<Relationships><a></Relationships>", {}), 0);
    ASSERT_FALSE(bad_rels);
    EXPECT_TRUE(bad_rels.error().message().starts_with("XML mal-formado em xl/worksheets/_rels/sheet1.xml.rels: leitor XML rels: "))
        << bad_rels.error().message();

    auto bad_part = read_sheet_comments(noted_package(comments_rel("../c.xml"), {{"xl/c.xml", "<comments><a></comments>"}}), 0);
    ASSERT_FALSE(bad_part);
    EXPECT_TRUE(bad_part.error().message().starts_with("XML mal-formado em xl/c.xml: leitor XML comments: "))
        << bad_part.error().message();

    auto not_zip = read_sheet_comments(std::make_shared<const std::string>("nope"), 0);
    ASSERT_FALSE(not_zip);
    EXPECT_TRUE(not_zip.error().message().starts_with("falha ao abrir pacote xlsx: ")) << not_zip.error().message();
}

}  // namespace
}  // namespace ondrel::sheets
