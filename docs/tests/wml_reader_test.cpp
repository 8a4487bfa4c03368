#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/fidelity.hpp"
#include "docs/wml/reader.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::wml {
namespace {

using namespace testing;
using Blocks = std::vector<BlockChild>;
using Inlines = std::vector<ParagraphChild>;

BlockChild para(Inlines children, ParagraphProperties props = {}) {
    return BlockChild{Paragraph{std::move(props), std::move(children)}};
}
ParagraphChild run(std::vector<RunChild> children, RunProperties props = {}) {
    return ParagraphChild{wml::Run{std::move(props), std::move(children)}};
}
ParagraphChild text(std::string t) { return run({Text{std::move(t)}}); }

Blocks body_of(const std::string& bytes) {
    auto package = read_package(bytes);
    EXPECT_TRUE(package.has_value()) << package.error().message();
    return package ? package->body.children : Blocks{};
}

struct BodyCase {
    std::string what;
    std::string body_xml;
    Blocks expected;
    std::string rels = "";
};

TEST(WmlReader, ParagraphsAndRuns) {
    const std::vector<BodyCase> cases = {
        {"empty paragraph forms", "<w:p/><w:p></w:p><w:p><w:pPr/></w:p>", {para({}), para({}), para({})}},
        {"paragraph properties",
         R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/><w:numPr><w:ilvl w:val="1"/><w:numId w:val="3"/></w:numPr>
            <w:spacing w:before="0" w:after="120" w:line="276" w:lineRule="auto"/><w:ind w:left="720" w:hanging="360"/>
            <w:jc w:val="both"/></w:pPr></w:p>)",
         {para({}, ParagraphProperties{.style = "Heading1", .justification = "both",
                                       .indentation = Indentation{.start = 720, .hanging = 360},
                                       .spacing = Spacing{0, 120, 276, "auto"},
                                       .numbering = NumberingReference{3, 1}})}},
        {"strict-style indentation names and odd numbers",
         R"(<w:p><w:pPr><w:ind w:start="10" w:end="-20" w:firstLine="30"/><w:spacing w:line="1.5" w:after=" 7 "/></w:pPr></w:p>)",
         {para({}, ParagraphProperties{.indentation = Indentation{.start = 10, .end = -20, .first_line = 30},
                                       .spacing = Spacing{std::nullopt, 7, std::nullopt, std::nullopt}})}},
        {"a change record does not override the properties",
         R"(<w:p><w:pPr><w:jc w:val="center"/><w:pPrChange w:id="1" w:author="A"><w:pPr><w:jc w:val="right"/>
            <w:pStyle w:val="Old"/></w:pPr></w:pPrChange></w:pPr></w:p>)",
         {para({}, ParagraphProperties{.justification = "center"})}},
        {"run properties and toggle values",
         R"(<w:p><w:r><w:rPr><w:rStyle w:val="Hyperlink"/><w:rFonts w:ascii="Arial" w:hAnsi="Arial Narrow"/><w:b/>
            <w:bCs w:val="1"/><w:i w:val="0"/><w:iCs w:val="off"/><w:strike w:val="false"/><w:color w:val="FF0000"/>
            <w:sz w:val="24"/><w:szCs w:val="x"/><w:highlight w:val="yellow"/><w:u/><w:vertAlign w:val="superscript"/>
            <w:rPrChange w:id="2" w:author="A"><w:rPr><w:b w:val="0"/></w:rPr></w:rPrChange></w:rPr></w:r></w:p>)",
         {para({run({}, RunProperties{.style = "Hyperlink", .size = 24, .color = "FF0000", .font_ascii = "Arial",
                                      .font_h_ansi = "Arial Narrow", .highlight = "yellow",
                                      .vert_align = "superscript", .bold = true, .bold_cs = true,
                                      .italic = false, .italic_cs = false, .underline = "",
                                      .strike = false})})}},
        {"run children in order",
         R"(<w:p><w:r><w:t xml:space="preserve"> a &amp; b </w:t><w:tab/><w:br w:type="page"/><w:br w:type="column"/>
            <w:br/><w:br w:type="textWrapping"/><w:cr/><w:sym w:font="Wingdings" w:char="F0FC"/><w:delText>gone</w:delText>
            <w:fldChar w:fldCharType="begin"/><w:t></w:t><w:t><![CDATA[<x>]]></w:t></w:r></w:p>)",
         {para({run({Text{" a & b "}, Tab{}, Break{BreakType::Page}, Break{BreakType::Column}, Break{}, Break{},
                     OtherRunChild{"w:cr"}, Symbol{"Wingdings", "F0FC"}, DeletedText{"gone"},
                     OtherRunChild{"w:fldChar"}, Text{""}, Text{"<x>"}})})}},
        {"another prefix for the main namespace",
         R"(<ns0:p xmlns:ns0="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><ns0:r><ns0:t>x</ns0:t></ns0:r></ns0:p>)",
         {para({text("x")})}},
        {"the strict namespace",
         R"(<s:p xmlns:s="http://purl.oclc.org/ooxml/wordprocessingml/main"><s:pPr><s:jc s:val="end"/></s:pPr><s:r><s:t>y</s:t></s:r></s:p>)",
         {para({text("y")}, ParagraphProperties{.justification = "end"})}},
        {"tracked changes, comment ranges and bookmarks",
         R"(<w:p><w:bookmarkStart w:id="4" w:name="_Ref1"/><w:ins w:id="9" w:author="Ana" w:date="2024-02-03T04:05:06Z">
            <w:r><w:t>new</w:t></w:r><w:commentRangeStart w:id="0"/><w:del w:id="10" w:author=""><w:r><w:delText>old</w:delText></w:r></w:del>
            <w:commentRangeEnd w:id="0"/></w:ins><w:bookmarkEnd w:id="4"/><w:bookmarkStart w:id="-3" w:name="x"/></w:p>)",
         {para({ParagraphChild{BookmarkStart{4, "_Ref1"}},
                ParagraphChild{Insertion{"9", "Ana", "2024-02-03T04:05:06Z",
                                         {text("new"), ParagraphChild{CommentRangeStart{"0"}},
                                          ParagraphChild{Deletion{"10", "", std::nullopt, {run({DeletedText{"old"}})}}},
                                          ParagraphChild{CommentRangeEnd{"0"}}}}},
                ParagraphChild{BookmarkEnd{4}}, ParagraphChild{BookmarkStart{0, "x"}}})}},
        {"hyperlinks resolve their relationship",
         R"(<w:p><w:hyperlink r:id="rId5" w:history="1"><w:r><w:t>site</w:t></w:r></w:hyperlink>
            <w:hyperlink w:anchor="_Toc1"><w:r><w:t>in</w:t></w:r></w:hyperlink><w:hyperlink r:id="rId404"/></w:p>)",
         {para({ParagraphChild{Hyperlink{"rId5", std::nullopt, "https://example.com/a?b=1&c", {text("site")}}},
                ParagraphChild{Hyperlink{std::nullopt, "_Toc1", "", {text("in")}}},
                ParagraphChild{Hyperlink{"rId404", std::nullopt, "", {}}}})},
         relationship("rId5", "hyperlink", "https://example.com/a?b=1&amp;c", true)},
        {"inline children the model does not hold are named",
         R"(<w:p><w:proofErr w:type="spellStart"/><w:fldSimple w:instr="PAGE"><w:r><w:t>1</w:t></w:r></w:fldSimple>
            <w:smartTag w:element="x"><w:r><w:t>s</w:t></w:r></w:smartTag><m:oMath/></w:p>)",
         {para({ParagraphChild{OtherInline{"w:proofErr"}}, ParagraphChild{OtherInline{"w:fldSimple"}},
                ParagraphChild{OtherInline{"w:smartTag"}}, ParagraphChild{OtherInline{"m:oMath"}}})}},
        {"section properties of a paragraph",
         R"(<w:p><w:pPr><w:sectPr><w:type w:val="continuous"/><w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/>
            <w:cols w:num="2" w:space="425"/><w:titlePg/></w:sectPr></w:pPr></w:p>)",
         {para({}, ParagraphProperties{.section = SectionProperties{.section_type = "continuous",
                                                                    .page_size = PageSize{16838, 11906, true},
                                                                    .columns = 2, .column_space = 425,
                                                                    .title_page = true}})}},
    };
    for (const auto& c : cases) EXPECT_EQ(body_of(package(c.body_xml, c.rels)), c.expected) << c.what;
}

Drawing expected_picture(std::optional<Anchor> anchor) {
    Drawing d;
    d.picture_rel_id = "rId7";
    d.width_emu = 952500;
    d.height_emu = 476250;
    d.anchor = std::move(anchor);
    d.id = 3;
    d.name = "Imagem 3";
    d.description = "um gato";
    return d;
}

std::string picture_xml(std::string_view open, std::string_view close, std::string_view inside = "") {
    return "<w:p><w:r><w:drawing>" + std::string(open) +
           R"(<wp:extent cx="952500" cy="476250"/><wp:effectExtent l="0" t="0" r="0" b="0"/>)" +
           std::string(inside) +
           R"(<wp:docPr id="3" name="Imagem 3" descr="um gato"/><wp:cNvGraphicFramePr/>
              <a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">
              <pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="x"/><pic:cNvPicPr/></pic:nvPicPr>
              <pic:blipFill><a:blip r:embed="rId7"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>
              <pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1" cy="2"/></a:xfrm></pic:spPr></pic:pic>
              </a:graphicData></a:graphic>)" +
           std::string(close) + "</w:drawing></w:r></w:p>";
}

TEST(WmlReader, Drawings) {
    Anchor anchor{.horizontal = {"margin", std::nullopt, "center"},
                  .vertical = {"paragraph", -12700, std::nullopt},
                  .behind_doc = true, .dist_t = 1, .dist_b = 2, .dist_l = 114300, .dist_r = 114300,
                  .wrap = AnchorWrapType::Tight};
    Drawing chart;
    chart.width_emu = 5;
    chart.height_emu = 6;
    chart.id = 9;
    chart.name = "Gráfico";
    const std::vector<BodyCase> cases = {
        {"inline picture", picture_xml(R"(<wp:inline distT="0">)", "</wp:inline>"),
         {para({run({expected_picture(std::nullopt)})})}},
        {"anchored picture",
         picture_xml(R"(<wp:anchor behindDoc="1" distT="1" distB="2" distL="114300" distR="114300" simplePos="0">
                        <wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="margin"><wp:align>center</wp:align></wp:positionH>
                        <wp:positionV relativeFrom="paragraph"><wp:posOffset>-12700</wp:posOffset></wp:positionV>)",
                     "</wp:anchor>",
                     R"(<wp:wrapTight wrapText="bothSides"><wp:wrapPolygon edited="0"><wp:start x="0" y="0"/></wp:wrapPolygon></wp:wrapTight>)"),
         {para({run({expected_picture(anchor)})})}},
        {"a chart is a drawing without a picture",
         R"(<w:p><w:r><w:drawing><wp:inline><wp:extent cx="5" cy="6"/><wp:docPr id="9" name="Gráfico"/><a:graphic>
            <a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart xmlns:c="urn:c" r:id="rId8"/>
            </a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)",
         {para({run({chart})})}},
    };
    for (const auto& c : cases) EXPECT_EQ(body_of(package(c.body_xml)), c.expected) << c.what;
}

TEST(WmlReader, TablesAndContentControls) {
    const auto cell = [](Blocks content, TableCellProperties props = {}) { return TableCell{props, std::move(content)}; };
    Table inner{.rows = {TableRow{{cell({para({text("in")})})}}}};
    const std::vector<BodyCase> cases = {
        {"cells with their properties",
         R"(<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="0" w:type="auto"/></w:tblPr>
            <w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="3000"/></w:tblGrid>
            <w:tr><w:trPr><w:trHeight w:val="300"/></w:trPr>
              <w:tc><w:tcPr><w:tcW w:w="5000" w:type="dxa"/><w:gridSpan w:val="2"/><w:vMerge w:val="restart"/>
                <w:tcBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:start w:val="double" w:sz="99999999999"/>
                <w:bottom w:val="dotted"/><w:end w:color="FF0000"/><w:insideH w:val="single"/></w:tcBorders>
                <w:shd w:val="clear" w:color="auto" w:fill="#FFFF00"/><w:vAlign w:val="center"/></w:tcPr><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc>
            </w:tr>
            <w:tr><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:tbl><w:tr><w:tc><w:p><w:r><w:t>in</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/></w:tc></w:tr>
            </w:tbl>)",
         {BlockChild{Table{
             "TableGrid", {2000, 3000},
             {TableRow{{cell({para({text("a")})},
                             TableCellProperties{
                                 .width = TableWidth{5000, "dxa"}, .grid_span = 2, .vertical_merge = "restart",
                                 .borders = CellBorders{Border{"single", 4, "auto", 0},
                                                        Border{"double", 99999999999, std::nullopt, std::nullopt},
                                                        Border{"dotted", std::nullopt, std::nullopt, std::nullopt},
                                                        Border{std::nullopt, std::nullopt, "FF0000", std::nullopt}},
                                 .shading = CellShading{"clear", "auto", "#FFFF00"}})}},
              TableRow{{cell({BlockChild{inner}, para({})}, TableCellProperties{.vertical_merge = "continue"})}}}}}}},
        {"rows and cells wrapped in content controls stay rows and cells",
         R"(<w:tbl><w:sdt><w:sdtPr><w:tag w:val="r"/></w:sdtPr><w:sdtContent><w:tr>
            <w:sdt><w:sdtContent><w:tc><w:p><w:r><w:t>c1</w:t></w:r></w:p></w:tc></w:sdtContent></w:sdt>
            <w:tc><w:p><w:r><w:t>c2</w:t></w:r></w:p></w:tc></w:tr></w:sdtContent></w:sdt></w:tbl>)",
         {BlockChild{Table{.rows = {TableRow{{cell({para({text("c1")})}), cell({para({text("c2")})})}}}}}}},
        {"block content control with its content only there",
         R"(<w:sdt><w:sdtPr><w:alias w:val="Sumário"/><w:tag w:val="t"/><w:docPartObj><w:docPartGallery w:val="Table of Contents"/>
            <w:docPartUnique/></w:docPartObj></w:sdtPr><w:sdtEndPr/><w:sdtContent><w:p><w:r><w:t>1</w:t></w:r></w:p>
            <w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:sdtContent></w:sdt><w:p><w:r><w:t>after</w:t></w:r></w:p>)",
         {BlockChild{StructuredDocumentTag{SdtProperties{"t", "Sumário", "Table of Contents"},
                                           {para({text("1")}), BlockChild{Table{.rows = {TableRow{{cell({para({})})}}}}}}}},
          para({text("after")})}},
        {"other body children are named",
         R"(<w:customXml w:element="x"><w:p/></w:customXml><w:bookmarkStart w:id="1" w:name="b"/><m:oMathPara/>
            <x:foo xmlns:x="urn:x"/><w:altChunk r:id="rId3"/>)",
         {BlockChild{OtherBlock{"w:customXml"}}, BlockChild{OtherBlock{"w:bookmarkStart"}},
          BlockChild{OtherBlock{"m:oMathPara"}}, BlockChild{OtherBlock{"x:foo"}}, BlockChild{OtherBlock{"w:altChunk"}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(body_of(package(c.body_xml)), c.expected) << c.what;
    const auto toc = body_of(package(cases[2].body_xml));
    EXPECT_TRUE(std::get<StructuredDocumentTag>(toc[0].value).is_table_of_contents());
}

TEST(WmlReader, PackageErrors) {
    struct Case {
        std::string what;
        std::string bytes;
        ReadError::Kind kind;
        std::string message_start;
    };
    const std::string rels = relationships(relationship("rId1", "officeDocument", "word/document.xml"));
    const std::vector<Case> cases = {
        {"not a ZIP archive", "hello", ReadError::Kind::NotAPackage, "o arquivo não é um pacote OOXML: "},
        {"no package relationships", zip_of({{"word/document.xml", document_xml("")}}), ReadError::Kind::NoMainPart,
         "o pacote não tem part principal de documento: _rels/.rels ausente"},
        {"no officeDocument relationship",
         zip_of({{"_rels/.rels", relationships(relationship("rId1", "extended-properties", "docProps/app.xml"))}}),
         ReadError::Kind::NoMainPart,
         "o pacote não tem part principal de documento: nenhuma relação officeDocument em _rels/.rels"},
        {"main part missing", zip_of({{"_rels/.rels", rels}}), ReadError::Kind::NoMainPart,
         "o pacote não tem part principal de documento: word/document.xml ausente do pacote"},
        {"mismatched tags", zip_of({{"_rels/.rels", rels}, {"word/document.xml", document_xml("<w:p></w:r>")}}),
         ReadError::Kind::MainPartNotWellFormed, "a part principal não é um documento bem-formado: word/document.xml: "},
        {"cut short",
         zip_of({{"_rels/.rels", rels}, {"word/document.xml", "<w:document" + std::string(kNamespaces) + "><w:body><w:p>"}}),
         ReadError::Kind::MainPartNotWellFormed, "a part principal não é um documento bem-formado: word/document.xml: "},
        {"root is not a document",
         zip_of({{"_rels/.rels", rels}, {"word/document.xml", "<w:hdr" + std::string(kNamespaces) + "/>"}}),
         ReadError::Kind::MainPartNotWellFormed,
         "a part principal não é um documento bem-formado: word/document.xml: a raiz não é w:document"},
    };
    for (const auto& c : cases) {
        const auto result = read_package(c.bytes);
        ASSERT_FALSE(result.has_value()) << c.what;
        EXPECT_EQ(result.error().kind(), c.kind) << c.what;
        EXPECT_TRUE(result.error().message().starts_with(c.message_start)) << c.what << ": " << result.error().message();
    }
}

TEST(WmlReader, FindsPartsThroughRelationships) {
    const std::string numbering = R"(<?xml version="1.0"?><w:numbering)" + std::string(kNamespaces) + R"(>
        <w:abstractNum w:abstractNumId="10"><w:multiLevelType w:val="hybridMultilevel"/>
          <w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="•"/><w:lvlJc w:val="left"/>
            <w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr><w:rPr><w:rFonts w:ascii="Symbol"/></w:rPr></w:lvl>
          <w:lvl w:ilvl="1"><w:start w:val="3"/><w:numFmt w:val="lowerRoman"/><w:suff w:val="space"/><w:lvlRestart w:val="0"/>
            <w:pStyle w:val="L2"/></w:lvl>
        </w:abstractNum>
        <w:abstractNum w:abstractNumId="11"><w:lvl w:ilvl="0"/></w:abstractNum>
        <w:num w:numId="1"><w:abstractNumId w:val="10"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="5"/>
          <w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/></w:lvl></w:lvlOverride></w:num>
        <w:num w:numId="2"><w:abstractNumId w:val="11"/></w:num></w:numbering>)";
    const std::string header = R"(<w:hdr)" + std::string(kNamespaces) +
                               R"(><w:p><w:hyperlink r:id="rId1"><w:r><w:t>h</w:t></w:r></w:hyperlink></w:p></w:hdr>)";
    const std::string first_header = R"(<w:hdr)" + std::string(kNamespaces) + R"(><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:hdr>)";
    const std::string footer = R"(<w:ftr)" + std::string(kNamespaces) + R"(><w:p><w:r><w:t>f</w:t></w:r></w:p></w:ftr>)";
    const std::string body = R"(<w:p/><w:sectPr><w:headerReference w:type="first" r:id="rId11"/>
        <w:headerReference r:id="rId10"/><w:headerReference w:type="default" r:id="rId12"/>
        <w:footerReference w:type="even" r:id="rId13"/><w:footerReference w:type="default" r:id="rId99"/>
        <w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1701" w:bottom="1417" w:left="1701"
        w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>)";
    const std::string styles = R"(<w:styles)" + std::string(kNamespaces) + R"(>
        <w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="22"/></w:rPr></w:rPrDefault></w:docDefaults>
        <w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
        <w:style w:type="paragraph" w:styleId="ListBullet"><w:name w:val="List Bullet"/><w:basedOn w:val="Normal"/>
          <w:next w:val="Normal"/><w:pPr><w:numPr><w:numId w:val="1"/></w:numPr><w:contextualSpacing/>
          <w:rPr><w:b/></w:rPr></w:pPr><w:rPr><w:i/></w:rPr></w:style>
        <w:style w:type="character" w:styleId="Strong"><w:name w:val="Strong"/><w:rPr><w:b/></w:rPr></w:style>
        <w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/><w:tblPr><w:tblBorders/></w:tblPr></w:style>
        <w:style w:type="paragraph"><w:name w:val="no id"/></w:style>
        <w:style w:type="weird" w:default="0" w:styleId="X"/></w:styles>)";
    const std::string rels = relationship("rId3", "numbering", "/word/lists/numbering2.xml") +
                             relationship("rId4", "styles", "styles.xml") +
                             relationship("rId10", "header", "header2.xml") +
                             relationship("rId11", "header", "./sub/../header%201.xml") +
                             relationship("rId12", "header", "header3.xml") +
                             relationship("rId13", "footer", "footer1.xml") +
                             relationship("rId20", "hyperlink", "https://body.example", true);
    const std::string bytes = package(body, rels,
                                      {{"word/lists/numbering2.xml", numbering},
                                       {"word/styles.xml", styles},
                                       {"word/header2.xml", header},
                                       {"word/_rels/header2.xml.rels",
                                        relationships(relationship("rId1", "hyperlink", "https://header.example", true))},
                                       {"word/header 1.xml", first_header},
                                       {"word/footer1.xml", footer}});
    const auto result = read_package(bytes);
    ASSERT_TRUE(result.has_value()) << result.error().message();
    const WordPackage& p = *result;
    EXPECT_EQ(p.main_part, "word/document.xml");

    const Numbering expected_numbering{
        {AbstractNumbering{10,
                           {NumberingLevel{.level = 0, .start = 1, .format = "bullet", .text = "•",
                                           .justification = "left",
                                           .indentation = Indentation{.start = 720, .hanging = 360},
                                           .run_properties = RunProperties{.font_ascii = "Symbol"}},
                            NumberingLevel{.level = 1, .start = 3, .format = "lowerRoman", .suffix = LevelSuffix::Space,
                                           .restart = 0, .paragraph_style = "L2"}}},
         AbstractNumbering{11, {NumberingLevel{}}}},
        {NumberingInstance{1, 10}, NumberingInstance{2, 11}}};
    EXPECT_EQ(p.numbering, expected_numbering);

    // Styles without an id are left out; an element that is no known child is skipped.
    const std::vector<Style> expected_styles = {
        {.id = "Normal", .name = "Normal", .is_default = true},
        {.id = "ListBullet", .name = "List Bullet", .based_on = "Normal", .next = "Normal",
         .paragraph = ParagraphProperties{.numbering = NumberingReference{.num_id = 1}},
         .run = RunProperties{.italic = true}},
        {.type = StyleType::Character, .id = "Strong", .name = "Strong", .run = RunProperties{.bold = true}},
        {.type = StyleType::Table, .id = "TableGrid", .name = "Table Grid"},
        {.id = "X"},
    };
    EXPECT_EQ(p.styles, expected_styles);

    ASSERT_TRUE(p.header(HeaderFooterType::Default).has_value());
    EXPECT_EQ(p.header(HeaderFooterType::Default)->part_name, "word/header2.xml");  // the first default reference
    EXPECT_EQ(p.header(HeaderFooterType::Default)->content,
              (Blocks{para({ParagraphChild{Hyperlink{"rId1", std::nullopt, "https://header.example", {text("h")}}}})}));
    ASSERT_TRUE(p.header(HeaderFooterType::First).has_value());
    EXPECT_EQ(p.header(HeaderFooterType::First)->part_name, "word/header 1.xml");
    EXPECT_EQ(p.header(HeaderFooterType::First)->content.size(), 1u);
    EXPECT_FALSE(p.header(HeaderFooterType::Even).has_value());
    EXPECT_FALSE(p.footer(HeaderFooterType::Default).has_value());  // its relationship does not exist
    ASSERT_TRUE(p.footer(HeaderFooterType::Even).has_value());
    EXPECT_EQ(p.footer(HeaderFooterType::Even)->content, (Blocks{para({text("f")})}));

    ASSERT_TRUE(p.body.section.has_value());
    EXPECT_EQ(p.body.section->margins, (PageMargins{1417, 1701, 1417, 1701, 708, 708, 0}));
    EXPECT_EQ(p.body.section->headers.size(), 3u);
    ASSERT_EQ(p.hyperlink_relationships().size(), 1u);
    EXPECT_EQ(p.hyperlink_relationships()[0].target, "https://body.example");
}

TEST(WmlReader, ToleratesBrokenSecondaryParts) {
    const std::string rels = relationship("rId3", "numbering", "numbering.xml") + relationship("rId4", "header", "header1.xml");
    const std::string body = R"(<w:p><w:r><w:t>ok</w:t></w:r></w:p><w:sectPr><w:headerReference r:id="rId4"/></w:sectPr>)";
    const auto result = read_package(package(body, rels,
                                             {{"word/numbering.xml", "<w:numbering" + std::string(kNamespaces) + "><w:num"},
                                              {"word/header1.xml", "<w:hdr><unclosed>"}}));
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(result->body.children, (Blocks{para({text("ok")})}));
    EXPECT_EQ(result->numbering, Numbering{});
    EXPECT_FALSE(result->header(HeaderFooterType::Default).has_value());
}

TEST(WmlReader, ReadsUtf16Parts) {
    const std::string utf8 = document_xml("<w:p><w:r><w:t>ação 𝄞</w:t></w:r></w:p>");
    std::string utf16 = "\xFF\xFE";
    // Encode the UTF-8 text as UTF-16LE (the test text is valid UTF-8).
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c;
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        const auto put = [&](char32_t u) {
            utf16 += static_cast<char>(u & 0xFF);
            utf16 += static_cast<char>(u >> 8);
        };
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    const auto bytes = zip_of({{"_rels/.rels", relationships(relationship("rId1", "officeDocument", "word/document.xml"))},
                               {"word/document.xml", utf16}});
    EXPECT_EQ(body_of(bytes), (Blocks{para({text("ação 𝄞")})}));
}

TEST(WmlReader, NestingBeyondTheLimitIsSkippedAndReported) {
    // 40 tables, each inside the first cell of the one before, and a block content control chain.
    std::string nested;
    for (int i = 0; i < 40; ++i) nested += "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>" + std::to_string(i) + "</w:t></w:r></w:p>";
    for (int i = 0; i < 40; ++i) nested += "</w:tc></w:tr></w:tbl>";
    std::string controls;
    for (int i = 0; i < 40; ++i) controls += "<w:sdt><w:sdtContent>";
    for (int i = 0; i < 40; ++i) controls += "</w:sdtContent></w:sdt>";
    std::string links = "<w:p>";
    for (int i = 0; i < 20; ++i) links += "<w:hyperlink w:anchor=\"a\">";
    for (int i = 0; i < 20; ++i) links += "</w:hyperlink>";
    links += "<w:r><w:t>after</w:t></w:r></w:p>";

    FidelityScope scope;
    const auto result = read_package(package(nested + controls + links + "<w:p><w:r><w:t>end</w:t></w:r></w:p>"));
    ASSERT_TRUE(result.has_value()) << result.error().message();
    const auto& blocks = result->body.children;
    ASSERT_EQ(blocks.size(), 4u);

    // Tables 0 to 31 are read, each holding its paragraph and the next table; table 32 is gone.
    const Table* table = &std::get<Table>(blocks[0].value);
    int depth = 1;
    for (;;) {
        const auto& content = table->rows.at(0).cells.at(0).content;
        if (content.size() < 2) break;
        table = &std::get<Table>(content[1].value);
        ++depth;
    }
    EXPECT_EQ(depth, 32);
    int controls_read = 0;
    for (const StructuredDocumentTag* sdt = &std::get<StructuredDocumentTag>(blocks[1].value);;) {
        ++controls_read;
        if (sdt->content.empty()) break;
        sdt = &std::get<StructuredDocumentTag>(sdt->content[0].value);
    }
    EXPECT_EQ(controls_read, 32);
    // The 17th hyperlink inside the others is dropped; the paragraph's run after them stays.
    const auto& paragraph = std::get<Paragraph>(blocks[2].value);
    EXPECT_EQ(paragraph.children.back(), text("after"));
    EXPECT_EQ(blocks[3], para({text("end")}));

    EXPECT_EQ(result->skipped_nested, 3u);
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].kind, "conteudo_aninhado_descartado");
    EXPECT_EQ(report[0].detail,
              "3 tabela(s) ou controle(s) de conteúdo aninhados além de 32 níveis não puderam ser lidos e foram "
              "descartados ao abrir o documento — eles não estarão no arquivo salvo.");
}

TEST(WmlReader, ResolvesRelationshipTargets) {
    struct Case {
        std::string source, target, expected;
    };
    const std::vector<Case> cases = {
        {"word/document.xml", "styles.xml", "word/styles.xml"},
        {"word/document.xml", "/word/media/a.png", "word/media/a.png"},
        {"word/document.xml", "../customXml/item1.xml", "customXml/item1.xml"},
        {"word/document.xml", "./media/../media/b%20c.png", "word/media/b c.png"},
        {"", "word/document.xml", "word/document.xml"},
        {"", "/word/document2.xml", "word/document2.xml"},
        {"word/sub/x.xml", "../../../../a.xml", "a.xml"},
        {"word/document.xml", "media/%zz.png", "word/media/%zz.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_target(c.source, c.target), c.expected) << c.source << " + " << c.target;
}

}  // namespace
}  // namespace ondrel::docs::wml
