// Notes on save: the comments part of each sheet (authors, references, escaping, kept runs,
// numbering past kept parts) and the VML drawing that shows them, new or edited in place: shapes
// of added notes appended, of deleted notes cut (also when all are gone), others left byte for
// byte, whatever prefix the drawing's writer used.
#include "sheets/xml_postprocess/legacy_comments.hpp"
#include "sheets/xml_postprocess/vml_comments.hpp"

#include "sheets/tests/xml_postprocess/entries_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

using styles::testing::Entries;
using writer::PackageEntries;

using testing::package;
using testing::text;

std::size_t occurrences(std::string_view haystack, std::string_view needle) {
    std::size_t n = 0;
    for (auto at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

CellComment note(std::uint32_t row, std::uint32_t col, std::string text = "t", std::string author = "") {
    return CellComment{row, col, std::move(text), std::move(author), std::nullopt};
}

const std::string kNotedTypes = R"(<Types><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="w"/></Types>)";
const std::string kNotedSheet = R"(<worksheet xmlns="urn:main"><sheetData/><tableParts count="0"/></worksheet>)";

TEST(LegacyComments, PartText) {
    std::vector<CellComment> notes = {note(0, 0, "a<b & \"c\"", "Ana"), note(9, 27, "x", ""), note(2, 1, "y", "Ana"),
                                      note(3, 3, "", "Bia")};
    notes[3].rich_text_xml = R"(<r><rPr><b/></rPr><t>negrito</t></r>)";
    EXPECT_EQ(comments_part_xml(notes),
              R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><comments xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
              R"(<authors><author>Ana</author><author>Ondrel</author><author>Bia</author></authors><commentList>)"
              R"(<comment ref="A1" authorId="0"><text><r><t xml:space="preserve">a&lt;b &amp; &quot;c&quot;</t></r></text></comment>)"
              R"(<comment ref="AB10" authorId="1"><text><r><t xml:space="preserve">x</t></r></text></comment>)"
              R"(<comment ref="B3" authorId="0"><text><r><t xml:space="preserve">y</t></r></text></comment>)"
              R"(<comment ref="D4" authorId="2"><text><r><rPr><b/></rPr><t>negrito</t></r></text></comment>)"
              R"(</commentList></comments>)");
}

TEST(LegacyComments, NumberedPastKeptPartsAndLinked) {
    PackageEntries p = package({{"[Content_Types].xml", kNotedTypes},
                                {"xl/worksheets/sheet1.xml", kNotedSheet},
                                {"xl/worksheets/sheet3.xml", kNotedSheet},
                                {"xl/worksheets/_rels/sheet1.xml.rels", R"(<Relationships><Relationship Id="rIdComments1" Target="x"/></Relationships>)"}});
    Workbook wb;
    wb.sheets.resize(4);
    wb.sheets[0].cell_comments = {note(0, 0)};
    wb.sheets[2].cell_comments = {note(1, 1)};
    wb.sheets[3].cell_comments = {note(1, 1)};  // no sheet part: skipped, no number used
    wb.preserved_parts.parts["xl/comments2.xml"] = {};
    ASSERT_TRUE(inject_comments(p, wb));
    EXPECT_TRUE(p.contains("xl/comments3.xml"));
    EXPECT_TRUE(p.contains("xl/comments4.xml"));
    EXPECT_FALSE(p.contains("xl/comments5.xml"));
    EXPECT_NE(text(p, "xl/worksheets/_rels/sheet1.xml.rels").find(R"(<Relationship Id="rIdComments2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="../comments3.xml"/></Relationships>)"),
              std::string::npos);
    EXPECT_NE(text(p, "xl/worksheets/_rels/sheet3.xml.rels").find(R"(Id="rIdComments1")"), std::string::npos);
    EXPECT_NE(text(p, "[Content_Types].xml").find(R"(<Override PartName="/xl/comments4.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml"/></Types>)"),
              std::string::npos);
    EXPECT_EQ(text(p, "xl/worksheets/sheet1.xml"), kNotedSheet);

    PackageEntries none = package({{"xl/worksheets/sheet1.xml", kNotedSheet}});
    Workbook empty;
    empty.sheets.resize(1);
    ASSERT_TRUE(inject_comments(none, empty));
    EXPECT_EQ(none.names().size(), 1u);
}

TEST(VmlComments, NewDrawing) {
    PackageEntries p = package({{"[Content_Types].xml", kNotedTypes},
                                {"xl/worksheets/sheet1.xml", kNotedSheet},
                                {"xl/drawings/vmlDrawing2.vml", "<xml/>"}});
    Workbook wb;
    wb.sheets.resize(1);
    wb.sheets[0].cell_comments = {note(2, 1), note(0, 0)};
    ASSERT_TRUE(inject_vml_comments(p, wb));
    const std::string vml = text(p, "xl/drawings/vmlDrawing3.vml");
    EXPECT_NE(vml.find(R"(<o:idmap v:ext="edit" data="1001"/>)"), std::string::npos);
    EXPECT_NE(vml.find(R"(id="_x0000_s1025025")"), std::string::npos);
    EXPECT_NE(vml.find(R"(id="_x0000_s1025026")"), std::string::npos);
    EXPECT_NE(vml.find("<x:Anchor>2, 15, 1, 10, 4, 15, 5, 4</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>2</x:Row><x:Column>1</x:Column>"),
              std::string::npos);
    EXPECT_NE(vml.find("<x:Anchor>1, 15, 0, 10, 3, 15, 3, 4</x:Anchor>"), std::string::npos);
    EXPECT_NE(vml.find("z-index:2;"), std::string::npos);
    EXPECT_NE(text(p, "xl/worksheets/_rels/sheet1.xml.rels").find(R"(Id="rIdVml1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing" Target="../drawings/vmlDrawing3.vml")"),
              std::string::npos);
    EXPECT_EQ(text(p, "xl/worksheets/sheet1.xml"),
              R"(<worksheet xmlns="urn:main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheetData/><legacyDrawing r:id="rIdVml1"/><tableParts count="0"/></worksheet>)");
    EXPECT_EQ(text(p, "[Content_Types].xml"),
              R"(<Types><Default Extension="xml" ContentType="application/xml"/><Default Extension="vml" ContentType="application/vnd.openxmlformats-officedocument.vmlDrawing"/><Override PartName="/xl/workbook.xml" ContentType="w"/></Types>)");
}

// Ids stay inside the blocks that the shape layout declares, and a later sheet starts after them.
TEST(VmlComments, ManyNotesTakeMoreBlocks) {
    PackageEntries p = package({{"xl/worksheets/sheet1.xml", kNotedSheet}, {"xl/worksheets/sheet2.xml", kNotedSheet}});
    Workbook wb;
    wb.sheets.resize(2);
    for (std::uint32_t r = 0; r < 1100; ++r) wb.sheets[0].cell_comments.push_back(note(r, 0));
    wb.sheets[1].cell_comments = {note(0, 0)};
    ASSERT_TRUE(inject_vml_comments(p, wb));
    const std::string first = text(p, "xl/drawings/vmlDrawing1.vml");
    EXPECT_NE(first.find(R"(data="1001,1002")"), std::string::npos);
    EXPECT_NE(first.find(R"(id="_x0000_s1026047")"), std::string::npos);  // note 1023 (from 1): last of block 1001
    EXPECT_NE(first.find(R"(id="_x0000_s1026049")"), std::string::npos);  // note 1024: first of block 1002
    EXPECT_EQ(first.find(R"(id="_x0000_s1026048")"), std::string::npos);
    EXPECT_EQ(occurrences(first, "<v:shape "), 1100u);
    const std::string second = text(p, "xl/drawings/vmlDrawing2.vml");
    EXPECT_NE(second.find(R"(data="1003")"), std::string::npos);
    EXPECT_NE(second.find(R"(id="_x0000_s1027073")"), std::string::npos);
}

// openpyxl writes its notes' shapes under ns0:/ns2: prefixes and declares nothing on the root.
const std::string kKeptVml =
    R"(<xml><ns0:shapelayout xmlns:ns0="urn:schemas-microsoft-com:office:office"/>)"
    R"(<ns0:shape xmlns:ns0="urn:schemas-microsoft-com:vml" id="_x0000_s1026"><ns2:ClientData xmlns:ns2="urn:schemas-microsoft-com:office:excel" ObjectType="Note"><ns2:Row>0</ns2:Row><ns2:Column>0</ns2:Column></ns2:ClientData></ns0:shape>)"
    R"(<ns0:shape xmlns:ns0="urn:schemas-microsoft-com:vml" id="_x0000_s1027"><ns2:ClientData xmlns:ns2="urn:schemas-microsoft-com:office:excel" ObjectType="Note"><ns2:Row> 1 </ns2:Row><ns2:Column>1</ns2:Column></ns2:ClientData></ns0:shape>)"
    R"(<v:shape id="_x0000_s1030"><x:ClientData ObjectType="Button"><x:Row>5</x:Row><x:Column>5</x:Column></x:ClientData></v:shape>)"
    R"(</xml>)";

struct Edited {
    std::string vml;
    std::string sheet;
};

Edited edit_kept(std::vector<CellComment> notes, std::vector<std::pair<std::int32_t, std::int32_t>> at_open) {
    PackageEntries p = package({{"xl/worksheets/sheet1.xml", kNotedSheet},
                                {"xl/worksheets/_rels/sheet1.xml.rels",
                                 R"(<Relationships><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing" Target="../drawings/commentsDrawing1.vml"/></Relationships>)"},
                                {"xl/drawings/commentsDrawing1.vml", kKeptVml}});
    Workbook wb;
    wb.sheets.resize(1);
    wb.sheets[0].cell_comments = std::move(notes);
    wb.preserved_parts.legacy_comment_cells[0] = std::move(at_open);
    EXPECT_TRUE(inject_vml_comments(p, wb));
    return {text(p, "xl/drawings/commentsDrawing1.vml"), text(p, "xl/worksheets/sheet1.xml")};
}

TEST(VmlComments, KeptDrawingEditedInPlace) {
    const std::string first_shape = kKeptVml.substr(kKeptVml.find("<ns0:shape xmlns:ns0=\"urn:schemas-microsoft-com:vml\""),
                                                    kKeptVml.find("</ns0:shape>") + 12 - kKeptVml.find("<ns0:shape xmlns:ns0=\"urn:schemas-microsoft-com:vml\""));
    // Unchanged notes: the drawing and the sheet stay as they were.
    const Edited same = edit_kept({note(0, 0), note(1, 1)}, {{0, 0}, {1, 1}});
    EXPECT_EQ(same.vml, kKeptVml);
    EXPECT_EQ(same.sheet, kNotedSheet);

    // A1 deleted, C7 added: A1's shape goes, the button stays, C7's shape declares its prefixes.
    const Edited changed = edit_kept({note(1, 1), note(6, 2)}, {{0, 0}, {1, 1}});
    EXPECT_EQ(changed.vml.find(first_shape), std::string::npos);
    EXPECT_NE(changed.vml.find("ObjectType=\"Button\""), std::string::npos);
    EXPECT_NE(changed.vml.find(R"(<v:shape xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:x="urn:schemas-microsoft-com:office:excel" id="_x0000_s1031")"),
              std::string::npos);
    EXPECT_NE(changed.vml.find("z-index:3;"), std::string::npos);
    EXPECT_TRUE(changed.vml.ends_with("</v:shape></xml>"));
    EXPECT_EQ(changed.sheet, kNotedSheet);

    // Every note deleted: the note shapes go, the form control stays.
    const Edited emptied = edit_kept({}, {{0, 0}, {1, 1}});
    EXPECT_EQ(occurrences(emptied.vml, "ObjectType=\"Note\""), 0u);
    EXPECT_EQ(occurrences(emptied.vml, "ObjectType=\"Button\""), 1u);
}

TEST(VmlComments, TagNumbers) {
    const struct {
        std::string_view shape;
        std::optional<std::uint32_t> row;
    } cases[] = {
        {"<x:Row>7</x:Row>", 7},
        {"<x:Row> +7 </x:Row>", 7},
        {"<ns2:Row>12</ns2:Row>", 12},
        {"<x:Row>-1</x:Row>", std::nullopt},
        {"<x:Row>4294967296</x:Row>", std::nullopt},
        {"<x:Row>7", std::nullopt},
        {"<x:RowHidden>7</x:RowHidden>", std::nullopt},
        {"<x:Column>7</x:Column>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(vml_tag_u32(c.shape, "Row"), c.row) << c.shape;
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess
