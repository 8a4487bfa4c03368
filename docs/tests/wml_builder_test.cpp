#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "docs/errors.hpp"
#include "docs/wml/builder.hpp"

namespace ondrel::docs::wml {
namespace {

wml::Run text_run(std::string text) { return wml::Run{{}, {Text{std::move(text)}}}; }

Paragraph paragraph_of(std::vector<ParagraphChild> children, ParagraphProperties props = {}) {
    return Paragraph{std::move(props), std::move(children)};
}

Drawing picture(std::string rel_id, bool anchored = false) {
    Drawing d;
    d.picture_rel_id = std::move(rel_id);
    d.width_emu = 952500;
    d.height_emu = 476250;
    if (anchored) d.anchor = Anchor{.dist_l = 114300, .dist_r = 114300, .wrap = AnchorWrapType::Square};
    return d;
}

std::string part(const std::vector<PackagePart>& parts, std::string_view name) {
    for (const auto& p : parts) {
        if (p.name == name) return p.bytes;
    }
    return "<missing " + std::string(name) + ">";
}

struct ShapeCase {
    std::string what;
    std::function<void(PackageBuilder&)> build;
    std::string part_name;
    std::vector<std::string> expected;  // substrings, in this order
};

TEST(WmlBuilder, WritesTheShapesTheSaveStagesRelyOn) {
    const std::vector<ShapeCase> cases = {
        {"marker paragraph has no runs",
         [](PackageBuilder& b) {
             b.add_paragraph(paragraph_of({}, ParagraphProperties{.style = "RawXmlMarker0"}));
         },
         "word/document.xml",
         {"<w:body><w:p><w:pPr><w:pStyle w:val=\"RawXmlMarker0\"/></w:pPr></w:p><w:sectPr>"}},
        {"marker text is a run of its own with preserved spaces",
         [](PackageBuilder& b) {
             b.add_paragraph(paragraph_of({ParagraphChild{text_run("__PSHD:0__")},
                                           ParagraphChild{text_run(" a  b ")}}));
         },
         "word/document.xml",
         {"<w:p><w:r><w:t xml:space=\"preserve\">__PSHD:0__</w:t></w:r>",
          "<w:r><w:t xml:space=\"preserve\"> a  b </w:t></w:r></w:p>"}},
        {"tabs split the text; breaks and deleted text",
         [](PackageBuilder& b) {
             b.add_paragraph(paragraph_of({ParagraphChild{wml::Run{
                 {}, {Text{"a"}, Tab{}, Tab{}, Break{BreakType::Page}, Break{BreakType::Column},
                      Break{}, DeletedText{"x"}}}}}));
         },
         "word/document.xml",
         {"<w:t xml:space=\"preserve\">a</w:t><w:tab/><w:tab/><w:br w:type=\"page\"/>"
          "<w:br w:type=\"column\"/><w:br/><w:delText xml:space=\"preserve\">x</w:delText>"}},
        {"run properties in schema order",
         [](PackageBuilder& b) {
             wml::Run r = text_run("t");
             r.properties = RunProperties{.style = "Hyperlink", .size = 24, .size_cs = 24,
                                          .color = "FF0000", .font_ascii = "Arial",
                                          .font_h_ansi = "Arial", .highlight = "yellow",
                                          .vert_align = "superscript", .bold = true,
                                          .bold_cs = true, .italic = false, .underline = "single",
                                          .strike = true};
             b.add_paragraph(paragraph_of({ParagraphChild{r}}));
         },
         "word/document.xml",
         {"<w:rPr><w:rStyle w:val=\"Hyperlink\"/><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/>"
          "<w:b/><w:bCs/><w:i w:val=\"0\"/><w:strike/><w:color w:val=\"FF0000\"/>"
          "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:highlight w:val=\"yellow\"/>"
          "<w:u w:val=\"single\"/><w:vertAlign w:val=\"superscript\"/></w:rPr>"}},
        {"paragraph properties in schema order",
         [](PackageBuilder& b) {
             b.add_paragraph(paragraph_of(
                 {}, ParagraphProperties{.style = "Heading1", .justification = "both",
                                         .indentation = Indentation{.start = 720, .first_line = 5, .hanging = 360},
                                         .spacing = Spacing{.before = 0, .after = 120, .line = 276, .line_rule = "auto"},
                                         .numbering = NumberingReference{.num_id = 2, .level = 1}}));
         },
         "word/document.xml",
         {"<w:pPr><w:pStyle w:val=\"Heading1\"/><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"2\"/>"
          "</w:numPr><w:spacing w:before=\"0\" w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/>"
          "<w:ind w:left=\"720\" w:hanging=\"360\"/><w:jc w:val=\"both\"/></w:pPr>"}},
        {"inline picture: blip then empty source rectangle, media under the relationship id",
         [](PackageBuilder& b) {
             b.add_picture("rIdImage1", "PNGBYTES");
             b.add_paragraph(paragraph_of({ParagraphChild{wml::Run{{}, {picture("rIdImage1")}}}}));
         },
         "word/document.xml",
         {"<w:drawing><wp:inline", "<wp:extent cx=\"952500\" cy=\"476250\"/>", "<wp:docPr id=\"1\"",
          "<a:blip r:embed=\"rIdImage1\"/><a:srcRect/>", "</wp:inline></w:drawing>"}},
        {"picture relationship",
         [](PackageBuilder& b) {
             b.add_picture("rIdImage1", "PNGBYTES");
             b.add_paragraph(paragraph_of({ParagraphChild{wml::Run{{}, {picture("rIdImage1")}}}}));
         },
         "word/_rels/document.xml.rels",
         {"<Relationship Id=\"rIdImage1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
          "Target=\"media/rIdImage1.png\"/>"}},
        {"picture bytes stored as they are",
         [](PackageBuilder& b) {
             b.add_picture("rIdImage1", "JPEGBYTES");
             b.add_paragraph(paragraph_of({ParagraphChild{wml::Run{{}, {picture("rIdImage1")}}}}));
         },
         "word/media/rIdImage1.png",
         {"JPEGBYTES"}},
        {"anchored picture: default square wrap before docPr",
         [](PackageBuilder& b) {
             b.add_picture("rIdImage1", "PNG");
             b.add_paragraph(paragraph_of({ParagraphChild{wml::Run{{}, {picture("rIdImage1", true)}}}}));
         },
         "word/document.xml",
         {"<wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" simplePos=\"0\"",
          "behindDoc=\"0\"",
          "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
          "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>",
          "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapSquare wrapText=\"bothSides\"/>"
          "<wp:docPr",
          "<a:graphic ", "</wp:anchor>"}},
        {"header pictures carry the header prefix",
         [](PackageBuilder& b) {
             b.add_picture("rIdImage2", "PNG");
             b.set_default_header({BlockChild{paragraph_of({ParagraphChild{wml::Run{{}, {picture("rIdImage2")}}}})}});
         },
         "word/header1.xml",
         {"<a:blip r:embed=\"headerrIdImage2\"/><a:srcRect/>"}},
        {"header relationships and media",
         [](PackageBuilder& b) {
             b.add_picture("rIdImage2", "PNG");
             b.set_default_header({BlockChild{paragraph_of({ParagraphChild{wml::Run{{}, {picture("rIdImage2")}}}})}});
         },
         "word/_rels/header1.xml.rels",
         {"Id=\"headerrIdImage2\"", "Target=\"media/headerrIdImage2.png\""}},
        {"footer referenced from the body section",
         [](PackageBuilder& b) { b.set_default_footer({BlockChild{paragraph_of({ParagraphChild{text_run("p")}})}}); },
         "word/document.xml",
         {"<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId4\"/>"
          "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" "
          "w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>"}},
        {"external hyperlink keeps its id; the builder's ids go around it",
         [](PackageBuilder& b) {
             b.add_paragraph(paragraph_of({ParagraphChild{Hyperlink{
                 .rel_id = "rId1", .target = "https://example.com/?a=1&b=2",
                 .children = {ParagraphChild{text_run("link")}}}}}));
         },
         "word/_rels/document.xml.rels",
         {"<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
          "Target=\"https://example.com/?a=1&amp;b=2\" TargetMode=\"External\"/>",
          "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships/styles\" Target=\"styles.xml\"/>"}},
        {"internal hyperlink, bookmarks and tracked changes",
         [](PackageBuilder& b) {
             b.add_paragraph(paragraph_of({
                 ParagraphChild{BookmarkStart{7, "_Toc1"}},
                 ParagraphChild{Hyperlink{.anchor = "_Toc1", .children = {ParagraphChild{text_run("x")}}}},
                 ParagraphChild{BookmarkEnd{7}},
                 ParagraphChild{Insertion{.author = "Ana", .date = "2024-01-01T00:00:00Z",
                                          .children = {ParagraphChild{text_run("i")}}}},
                 ParagraphChild{Deletion{.author = "Bia", .children = {ParagraphChild{wml::Run{{}, {DeletedText{"d"}}}}}}},
             }));
         },
         "word/document.xml",
         {"<w:bookmarkStart w:id=\"7\" w:name=\"_Toc1\"/><w:hyperlink w:anchor=\"_Toc1\" w:history=\"1\">",
          "<w:bookmarkEnd w:id=\"7\"/>",
          "<w:ins w:id=\"0\" w:author=\"Ana\" w:date=\"2024-01-01T00:00:00Z\">",
          "<w:del w:id=\"1\" w:author=\"Bia\">"}},
        {"table: grid shared evenly, spans, merges, borders, shading, nested table closed by a paragraph",
         [](PackageBuilder& b) {
             TableCell inner{{}, {BlockChild{paragraph_of({ParagraphChild{text_run("in")}})}}};
             TableCell spanning{TableCellProperties{.grid_span = 2, .vertical_merge = "restart",
                                                    .borders = CellBorders{.bottom = Border{"double", 12, "FF0000", 0}},
                                                    .shading = CellShading{"clear", "auto", "00FF00"}},
                                {BlockChild{Table{.rows = {TableRow{{inner}}}}}}};
             b.add_table(Table{.rows = {TableRow{{spanning}}, TableRow{{TableCell{}, TableCell{}}}}});
         },
         "word/document.xml",
         {"<w:tblGrid><w:gridCol w:w=\"4153\"/><w:gridCol w:w=\"4153\"/></w:tblGrid>",
          "<w:tc><w:tcPr><w:tcW w:w=\"8306\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/>"
          "<w:vMerge w:val=\"restart\"/><w:tcBorders><w:bottom w:val=\"double\" w:sz=\"12\" "
          "w:space=\"0\" w:color=\"FF0000\"/></w:tcBorders><w:shd w:val=\"clear\" w:color=\"auto\" "
          "w:fill=\"00FF00\"/></w:tcPr><w:tbl>",
          "</w:tbl><w:p/></w:tc>", "<w:tcW w:w=\"4153\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc>"}},
        {"text that would break the XML is escaped or dropped",
         [](PackageBuilder& b) {
             b.add_paragraph(paragraph_of({ParagraphChild{text_run("a<b>&\"c\"\x01\x1f" "d")}},
                                          ParagraphProperties{.style = "x\"y"}));
         },
         "word/document.xml",
         {"<w:pStyle w:val=\"x&quot;y\"/>", "<w:t xml:space=\"preserve\">a&lt;b&gt;&amp;\"c\"d</w:t>"}},
        {"numbering: abstract definitions before instances, level children in schema order",
         [](PackageBuilder& b) {
             b.add_abstract_numbering({1, {NumberingLevel{.level = 0, .start = 1, .format = "bullet",
                                                          .text = "\xE2\x80\xA2", .justification = "left",
                                                          .indentation = Indentation{.start = 720, .hanging = 360},
                                                          .suffix = LevelSuffix::Space, .restart = 0}}});
             b.add_numbering({1, 1});
         },
         "word/numbering.xml",
         {"<w:abstractNum w:abstractNumId=\"1\">",
          "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/><w:lvlRestart w:val=\"0\"/>"
          "<w:suff w:val=\"space\"/><w:lvlText w:val=\"\xE2\x80\xA2\"/><w:lvlJc w:val=\"left\"/>"
          "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>",
          "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"}},
    };
    for (const auto& c : cases) {
        PackageBuilder builder;
        c.build(builder);
        const auto parts = builder.build();
        ASSERT_TRUE(parts.has_value()) << c.what << ": " << parts.error().message();
        const std::string text = part(*parts, c.part_name);
        std::size_t from = 0;
        for (const auto& piece : c.expected) {
            const std::size_t at = text.find(piece, from);
            EXPECT_NE(at, std::string::npos) << c.what << ": missing " << piece << "\nin " << text;
            if (at != std::string::npos) from = at + piece.size();
        }
    }
}

TEST(WmlBuilder, RefusesWhatWouldMakeABrokenPackage) {
    struct Case {
        std::string what;
        std::function<void(PackageBuilder&)> build;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"picture without bytes",
         [](PackageBuilder& b) { b.add_paragraph(paragraph_of({ParagraphChild{wml::Run{{}, {picture("rIdImage9")}}}})); },
         "a imagem rIdImage9 não tem bytes registrados"},
        {"one id, two targets",
         [](PackageBuilder& b) {
             b.add_paragraph(paragraph_of({
                 ParagraphChild{Hyperlink{.rel_id = "rIdHyperlink1", .target = "https://a"}},
                 ParagraphChild{Hyperlink{.rel_id = "rIdHyperlink1", .target = "https://b"}},
             }));
         },
         "a relação rIdHyperlink1 de word/document.xml aparece com dois destinos diferentes"},
        {"a hyperlink id that is also a picture id",
         [](PackageBuilder& b) {
             b.add_picture("rIdX", "PNG");
             b.add_paragraph(paragraph_of({ParagraphChild{Hyperlink{.rel_id = "rIdX", .target = "https://a"}},
                                           ParagraphChild{wml::Run{{}, {picture("rIdX")}}}}));
         },
         "a relação rIdX de word/document.xml aparece com dois destinos diferentes"},
        {"a hyperlink whose relationship id is empty names no relationship",
         [](PackageBuilder& b) {
             b.add_paragraph(paragraph_of({ParagraphChild{Hyperlink{.rel_id = "", .target = "https://a"}}}));
         },
         "a relação  citada em word/document.xml não existe nas relações da part"},
    };
    for (const auto& c : cases) {
        PackageBuilder builder;
        c.build(builder);
        const auto parts = builder.build();
        ASSERT_FALSE(parts.has_value()) << c.what;
        EXPECT_EQ(parts.error().message(), c.message) << c.what;
        // Packing fails the same way, and a save shows it behind the write prefix.
        const auto packed = builder.pack();
        ASSERT_FALSE(packed.has_value()) << c.what;
        EXPECT_EQ(DocsError(DocsError::Write{packed.error().message()}).message(),
                  "falha ao escrever .docx: " + c.message);
    }
}

}  // namespace
}  // namespace ondrel::docs::wml

#include "docs/wml/reader.hpp"

namespace ondrel::docs::wml {
namespace {

TEST(WmlBuilder, PackedPackagesReadBackIntoTheSameTree) {
    Drawing inline_picture = picture("rIdImage1");
    inline_picture.id = 1;
    inline_picture.name = "Figura 1";
    Drawing floating = picture("rIdImage2", true);
    floating.id = 2;
    floating.name = "Figura 2";
    floating.description = "descrição";
    floating.anchor->horizontal = {"column", 12700, std::nullopt};
    floating.anchor->vertical = {"paragraph", -5, std::nullopt};
    floating.anchor->behind_doc = true;
    floating.anchor->wrap = AnchorWrapType::None;
    Drawing header_picture = picture("rIdImage3");
    header_picture.id = 3;
    header_picture.name = "Figura 3";

    const auto cell = [](std::vector<BlockChild> content, TableCellProperties props = {}) {
        props.width = props.width.value_or(TableWidth{2000, "dxa"});
        return TableCell{props, std::move(content)};
    };
    Table nested{.grid = {2000}, .rows = {TableRow{{cell({BlockChild{paragraph_of({ParagraphChild{text_run("n")}})}})}}}};
    Table table{.style = "TableGrid", .grid = {2000, 2000},
                .rows = {TableRow{{cell({BlockChild{paragraph_of({ParagraphChild{text_run("a")}})}},
                                        TableCellProperties{.grid_span = 2, .vertical_merge = "restart",
                                                            .borders = CellBorders{.top = Border{"single", 8, "FF0000", 0}},
                                                            .shading = CellShading{"clear", "auto", "DDEEFF"}})}},
                         TableRow{{cell({BlockChild{nested}, BlockChild{paragraph_of({})}},
                                        TableCellProperties{.vertical_merge = "continue"}),
                                   cell({BlockChild{paragraph_of({})}})}}}};
    wml::Run formatted = text_run("negrito\ttab");
    formatted.children = {Text{"negrito"}, Tab{}, Text{"tab"}, Break{BreakType::Page}};
    formatted.properties = RunProperties{.size = 28, .size_cs = 28, .color = "112233", .font_ascii = "Arial",
                                         .font_h_ansi = "Arial", .highlight = "green", .vert_align = "subscript",
                                         .bold = true, .bold_cs = true, .italic = true, .italic_cs = true,
                                         .underline = "single", .strike = true};
    std::vector<BlockChild> body = {
        BlockChild{paragraph_of(
            {ParagraphChild{BookmarkStart{0, "início"}}, ParagraphChild{formatted},
             ParagraphChild{Hyperlink{.rel_id = "rIdHyperlink1", .target = "https://exemplo.com/?a=1&b=2",
                                      .children = {ParagraphChild{text_run("link")}}}},
             ParagraphChild{Hyperlink{.anchor = "início", .children = {ParagraphChild{text_run("volta")}}}},
             ParagraphChild{Insertion{"5", "Ana", "2024-03-04T05:06:07Z", {ParagraphChild{text_run(" novo ")}}}},
             ParagraphChild{Deletion{"6", "Bia", std::nullopt, {ParagraphChild{wml::Run{{}, {DeletedText{"velho"}}}}}}},
             ParagraphChild{BookmarkEnd{0}}},
            ParagraphProperties{.style = "Heading2", .justification = "center",
                                .indentation = Indentation{.start = 100, .end = 200, .first_line = 300},
                                .spacing = Spacing{10, 20, 360, "auto"},
                                .numbering = NumberingReference{1000, 2}})},
        BlockChild{paragraph_of({ParagraphChild{wml::Run{{}, {inline_picture}}},
                                 ParagraphChild{wml::Run{{}, {floating}}}})},
        BlockChild{table},
        BlockChild{StructuredDocumentTag{SdtProperties{"tag", "apelido", std::nullopt},
                                         {BlockChild{paragraph_of({ParagraphChild{text_run("dentro")}})}}}},
        BlockChild{paragraph_of({}, ParagraphProperties{.style = "RawXmlMarker0"})},
        BlockChild{paragraph_of({}, ParagraphProperties{.section = SectionProperties{.section_type = "nextPage",
                                                                                  .page_size = PageSize{11906, 16838, false},
                                                                                  .margins = PageMargins{1, 2, 3, 4, 5, 6, 7}}})},
    };
    const AbstractNumbering abstract{1000, {NumberingLevel{.level = 0, .start = 1, .format = "decimal", .text = "%1.",
                                                           .justification = "left",
                                                           .indentation = Indentation{.start = 720, .hanging = 360}},
                                            NumberingLevel{.level = 1, .start = 4, .format = "lowerLetter", .text = "%2)",
                                                           .justification = "left", .suffix = LevelSuffix::Nothing,
                                                           .restart = 0}}};
    std::vector<BlockChild> header = {BlockChild{paragraph_of({ParagraphChild{wml::Run{{}, {header_picture}}},
                                                              ParagraphChild{Hyperlink{.rel_id = "rIdHyperlink2",
                                                                                       .target = "https://h.example",
                                                                                       .children = {ParagraphChild{text_run("h")}}}}})}};
    std::vector<BlockChild> footer = {BlockChild{paragraph_of({ParagraphChild{text_run("rodapé")}})}};

    PackageBuilder builder;
    for (const auto& block : body) builder.add_block(block);
    builder.add_abstract_numbering(abstract);
    builder.add_numbering({1000, 1000});
    builder.add_picture("rIdImage1", std::string("\x89PNG\r\n\x1a\n", 8));
    builder.add_picture("rIdImage2", "\xFF\xD8\xFF jpeg");
    builder.add_picture("rIdImage3", "GIF89a");
    builder.set_default_header(header);
    builder.set_default_footer(footer);
    const auto bytes = builder.pack();
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message();

    const auto read = read_package(*bytes);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_EQ(read->body.children, body);
    EXPECT_EQ(read->numbering, (Numbering{{abstract}, {NumberingInstance{1000, 1000}}}));
    ASSERT_TRUE(read->footer(HeaderFooterType::Default).has_value());
    EXPECT_EQ(read->footer(HeaderFooterType::Default)->part_name, "word/footer1.xml");
    EXPECT_EQ(read->footer(HeaderFooterType::Default)->content, footer);
    // In the header, the picture's relationship id carries the header prefix.
    std::get<Drawing>(std::get<wml::Run>(std::get<Paragraph>(header[0].value).children[0].value).children[0])
        .picture_rel_id = "headerrIdImage3";
    ASSERT_TRUE(read->header(HeaderFooterType::Default).has_value());
    EXPECT_EQ(read->header(HeaderFooterType::Default)->content, header);
    ASSERT_TRUE(read->body.section.has_value());
    EXPECT_EQ(read->body.section->page_size, (PageSize{11906, 16838, false}));
    EXPECT_EQ(read->hyperlink_relationships().size(), 1u);
}

}  // namespace
}  // namespace ondrel::docs::wml

namespace ondrel::docs::wml {
namespace {

// Sections read from a file arrive with header and footer references into that file's
// relationships; the builder writes its own in their place, and its ids keep clear of every id
// the content uses.
TEST(WmlBuilder, OwnsTheHeaderAndFooterReferencesOfEverySection) {
    const std::vector<HeaderFooterReference> foreign_headers = {{HeaderFooterType::Default, "rId2"},
                                                                {HeaderFooterType::First, "rId9"}};
    const std::vector<HeaderFooterReference> foreign_footers = {{HeaderFooterType::Even, "rId3"}};
    struct Case {
        std::string what;
        bool header;
        bool footer;
        std::vector<HeaderFooterReference> paragraph_section_headers;
        // Expected, as (type, target) pairs.
        std::vector<std::string> last_section;
        std::vector<std::string> paragraph_section;
    };
    const std::vector<Case> cases = {
        {"both parts: the last section names them, a section that named a default header keeps one", true, true,
         foreign_headers, {"header header1.xml", "footer footer1.xml"}, {"header header1.xml"}},
        {"a section that named no default header inherits", true, true, {{HeaderFooterType::First, "rId9"}},
         {"header header1.xml", "footer footer1.xml"}, {}},
        {"no parts: every foreign reference goes", false, false, foreign_headers, {}, {}},
        {"only a footer", false, true, foreign_headers, {"footer footer1.xml"}, {}},
    };
    for (const Case& c : cases) {
        PackageBuilder builder;
        // Content ids that look like the builder's own.
        builder.add_paragraph(paragraph_of({ParagraphChild{Hyperlink{.rel_id = "rId1", .target = "https://a",
                                                                     .children = {ParagraphChild{text_run("a")}}}},
                                            ParagraphChild{wml::Run{{}, {picture("rId4")}}}}));
        builder.add_picture("rId4", "PNG");
        SectionProperties inner = default_section();
        inner.headers = c.paragraph_section_headers;
        inner.footers = foreign_footers;
        builder.add_paragraph(paragraph_of({}, ParagraphProperties{.section = inner}));
        SectionProperties last = default_section();
        last.headers = foreign_headers;
        last.footers = foreign_footers;
        last.title_page = true;
        builder.set_section(last);
        if (c.header) builder.set_default_header({BlockChild{paragraph_of({ParagraphChild{text_run("h")}})}});
        if (c.footer) builder.set_default_footer({BlockChild{paragraph_of({ParagraphChild{text_run("f")}})}});

        const auto bytes = builder.pack();
        ASSERT_TRUE(bytes.has_value()) << c.what << ": " << bytes.error().message();
        const auto read = read_package(*bytes);
        ASSERT_TRUE(read.has_value()) << c.what;
        std::set<std::string> ids;
        for (const Relationship& r : read->main_relationships) {
            EXPECT_TRUE(ids.insert(r.id).second) << c.what << ": " << r.id << " twice";
        }
        const auto describe = [&](const SectionProperties& s) {
            std::vector<std::string> out;
            for (const auto* list : {&s.headers, &s.footers}) {
                for (const HeaderFooterReference& ref : *list) {
                    EXPECT_EQ(ref.type, HeaderFooterType::Default) << c.what;
                    for (const Relationship& r : read->main_relationships) {
                        if (r.id == ref.rel_id) out.push_back((list == &s.headers ? "header " : "footer ") + r.target);
                    }
                }
            }
            return out;
        };
        ASSERT_TRUE(read->body.section.has_value());
        EXPECT_EQ(describe(*read->body.section), c.last_section) << c.what;
        const auto& paragraph = std::get<Paragraph>(read->body.children[1].value);
        EXPECT_EQ(describe(*paragraph.properties.section), c.paragraph_section) << c.what;
        EXPECT_EQ(read->body.section->title_page, true) << c.what;
    }
}

}  // namespace
}  // namespace ondrel::docs::wml

namespace ondrel::docs::wml {
namespace {

// Paragraphs, runs, tables, numbering levels and styles name style ids; each must be defined in
// the written styles part, or LibreOffice drops the formatting (and the list numbering) with it.
TEST(WmlBuilder, DefinesEveryStyleTheWrittenPartsName) {
    PackageBuilder builder;
    wml::Run strong = text_run("forte");
    strong.properties.style = "Strong";
    builder.add_paragraph(paragraph_of({ParagraphChild{strong}}, ParagraphProperties{.style = "ListBullet"}));
    builder.add_table(Table{.style = "TableGrid", .rows = {TableRow{{TableCell{}}}}});
    builder.add_paragraph(paragraph_of({}, ParagraphProperties{.style = "RawXmlMarker3"}));
    builder.set_default_header({BlockChild{paragraph_of({}, ParagraphProperties{.style = "Header"})}});
    builder.add_abstract_numbering({1, {NumberingLevel{.level = 0, .format = "bullet", .text = "\xEF\x82\xB7",
                                                       .paragraph_style = "ListNumber",
                                                       .run_properties = RunProperties{.font_ascii = "Symbol",
                                                                                       .font_h_ansi = "Symbol"}}}});
    builder.add_numbering({1, 1});
    // The document's own: a bullet style with its numbering, a default paragraph style of its own
    // and a style based on one nobody defines.
    builder.add_style(Style{.id = "ListBullet", .name = "List Bullet", .based_on = "Normal",
                            .paragraph = ParagraphProperties{.numbering = NumberingReference{.num_id = 1}}});
    builder.add_style(Style{.id = "Standard", .name = "Standard", .is_default = true});
    builder.add_style(Style{.id = "Quote", .name = "Quote", .based_on = "Missing", .run = RunProperties{.italic = true}});

    const auto parts = builder.build();
    ASSERT_TRUE(parts.has_value()) << parts.error().message();
    const auto bytes = builder.pack();
    ASSERT_TRUE(bytes.has_value());
    const auto read = read_package(*bytes);
    ASSERT_TRUE(read.has_value());

    struct Expected {
        std::string id;
        StyleType type;
        std::optional<std::string> name;
        std::optional<std::string> based_on;
        bool is_default;
    };
    const std::vector<Expected> expected = {
        {"Normal", StyleType::Paragraph, "Normal", std::nullopt, false},  // Standard took the mark
        {"DefaultParagraphFont", StyleType::Character, "Default Paragraph Font", std::nullopt, true},
        {"TableNormal", StyleType::Table, "Normal Table", std::nullopt, true},
        {"ListBullet", StyleType::Paragraph, "List Bullet", "Normal", false},
        {"Standard", StyleType::Paragraph, "Standard", std::nullopt, true},
        {"Quote", StyleType::Paragraph, "Quote", "Missing", false},
        {"Strong", StyleType::Character, "Strong", "DefaultParagraphFont", false},
        {"TableGrid", StyleType::Table, "TableGrid", "TableNormal", false},
        {"Header", StyleType::Paragraph, "Header", "Normal", false},
        {"ListNumber", StyleType::Paragraph, "ListNumber", "Normal", false},
        {"Missing", StyleType::Paragraph, "Missing", "Normal", false},
    };
    for (const Expected& e : expected) {
        const auto style = std::find_if(read->styles.begin(), read->styles.end(),
                                        [&](const Style& s) { return s.id == e.id; });
        ASSERT_NE(style, read->styles.end()) << e.id << " is not defined";
        EXPECT_EQ(style->type, e.type) << e.id;
        EXPECT_EQ(style->name, e.name) << e.id;
        EXPECT_EQ(style->based_on, e.based_on) << e.id;
        EXPECT_EQ(style->is_default, e.is_default) << e.id;
        EXPECT_EQ(std::count_if(read->styles.begin(), read->styles.end(), [&](const Style& s) { return s.id == e.id; }), 1)
            << e.id;
    }
    // The document's definitions keep their properties; the marker paragraph's id stays undefined.
    const auto bullet = std::find_if(read->styles.begin(), read->styles.end(), [](const Style& s) { return s.id == "ListBullet"; });
    EXPECT_EQ(bullet->paragraph.numbering, (NumberingReference{.num_id = 1}));
    EXPECT_TRUE(std::none_of(read->styles.begin(), read->styles.end(), [](const Style& s) { return s.id == "RawXmlMarker3"; }));
    // The numbering level keeps the bullet's font.
    EXPECT_EQ(read->numbering.abstract_numberings.at(0).levels.at(0).run_properties,
              (RunProperties{.font_ascii = "Symbol", .font_h_ansi = "Symbol"}));
}

}  // namespace
}  // namespace ondrel::docs::wml
