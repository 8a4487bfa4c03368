// What the reader recovers from the raw main part beside the structured read (property extras,
// borders, shading, drop caps, tab stops, tracked formatting changes), and how tracked formatting
// changes go back on save.
#include <gtest/gtest.h>

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "docs/passes/format_change.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docs/reader/raw_paragraph_walk.hpp"
#include "storage/tests/log_capture.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::reader {
namespace {

std::string p(std::string_view ppr, std::string_view runs = "<w:r><w:t>x</w:t></w:r>") {
    return "<w:p><w:pPr>" + std::string(ppr) + "</w:pPr>" + std::string(runs) + "</w:p>";
}

std::string numbering_part() {
    return R"(<w:numbering xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
           R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/></w:lvl></w:abstractNum>)"
           R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>)";
}

Document read(std::string_view body) {
    const std::string package = wml::testing::package(
        body, wml::testing::relationship("rIdN", "numbering", "numbering.xml"), {{"word/numbering.xml", numbering_part()}});
    auto parsed = parse_docx(package);
    EXPECT_TRUE(parsed) << parsed.error();
    return parsed ? parsed->document : Document{};
}

const std::string kListPpr = R"(<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>)";

TEST(RawParagraphWalk, ClassesAndOrdinals) {
    struct Case {
        std::string name;
        std::string body;
        std::size_t body_count, list_count, cell_count;
    };
    const std::string plain = "<w:p><w:r><w:t>a</w:t></w:r></w:p>";
    const std::string table = "<w:tbl><w:tblPr/><w:tr><w:tc>" + plain + "<w:tbl><w:tr><w:tc>" + plain +
                              "</w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>";
    const std::vector<Case> cases = {
        {"self-closing paragraph counts in the body class", "<w:p/>" + plain, 2, 0, 0},
        {"w:tblPr and w:sdtContent at depth 0 change no depth", "<w:tblPr/><w:sdtContent/>" + plain, 1, 0, 0},
        {"a block content control hides its paragraphs; a line feed before its attributes counts",
         "<w:sdt\n><w:sdtContent>" + plain + "</w:sdtContent></w:sdt>" + plain, 1, 0, 0},
        {"nested tables: every cell paragraph counted", table + plain, 1, 0, 2},
        {"a list paragraph is no body paragraph", p(kListPpr) + plain, 1, 1, 0},
        {"image-only paragraphs take no ordinal",
         R"(<w:p><w:proofErr/><w:r><w:drawing><wp:inline><pic:pic/></wp:inline></w:drawing></w:r></w:p>)" + plain, 1, 0, 0},
        {"an empty paragraph that ends a section is no body paragraph; one with text is",
         "<w:p><w:pPr><w:sectPr/></w:pPr></w:p><w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>", 1, 0, 0},
        {"a described picture is not image-only",
         R"(<w:p><w:r><w:drawing><wp:inline><wp:docPr descr="d"/><pic:pic/></wp:inline></w:drawing></w:r></w:p>)", 1, 0, 0},
    };
    for (const Case& c : cases) {
        const RawParagraphIndex index = index_raw_paragraphs(wml::testing::document_xml(c.body));
        EXPECT_EQ(index.body.size(), c.body_count) << c.name;
        EXPECT_EQ(index.list.size(), c.list_count) << c.name;
        EXPECT_EQ(index.cell.size(), c.cell_count) << c.name;
        EXPECT_EQ(count_cell_paragraphs(wml::testing::document_xml(c.body)), c.cell_count) << c.name;
    }
}

TEST(RawFormattingScans, ParagraphExtrasBordersAndShading) {
    const std::string body =
        p(R"(<w:ind w:left="720"/><w:jc w:val="center"/>)") +                                        // 0
        p(R"(<w:pStyle w:val="Heading1"/><w:ind w:left="720"/><w:bidi w:val="0"/>)") +             // 1
        p(R"(<w:pBdr><w:top/></w:pBdr><w:rPr><w:shd w:fill="FFFF00"/></w:rPr><w:keepNext/>)") +    // 2
        p(R"(<w:pBdr/><w:pBdr><w:bar/></w:pBdr>)") +                                               // 3
        p(R"(<w:pStyle w:val="Heading2"/><w:pBdr><w:top/></w:pBdr>)") +                             // 4
        p(kListPpr + R"(<w:pStyle w:val="NORMAL"/>)") + p(kListPpr + R"(<w:pStyle w:val="Quote"/><w:keepNext/>)");
    const Document document = read(body);
    ASSERT_EQ(document.blocks.size(), 6u);
    const auto& plain = std::get<Paragraph>(document.blocks[0].value);
    EXPECT_EQ(plain.ppr_extras_xml, std::nullopt);
    EXPECT_EQ(plain.rtl, std::nullopt);
    const auto& heading = std::get<Heading>(document.blocks[1].value);
    EXPECT_EQ(heading.ppr_extras_xml, R"(<w:ind w:left="720"/><w:bidi w:val="0"/>)");
    EXPECT_EQ(heading.rtl, false);
    const auto& bordered = std::get<Paragraph>(document.blocks[2].value);
    const BorderProperties top{.style = BorderStyle(BorderStyleKind::Single), .width_eighths_pt = 4, .color = "auto"};
    EXPECT_EQ(bordered.borders, ParagraphBorders{.top = top});
    const Shading yellow{.fill = "FFFF00", .pattern = ShadingPattern(ShadingPatternKind::Clear), .color = "auto"};
    EXPECT_EQ(bordered.shading, yellow);
    EXPECT_EQ(bordered.ppr_extras_xml, R"(<w:rPr><w:shd w:fill="FFFF00"/></w:rPr><w:keepNext/>)");
    EXPECT_EQ(std::get<Paragraph>(document.blocks[3].value).borders, std::nullopt);
    EXPECT_EQ(std::get<Heading>(document.blocks[4].value).ppr_extras_xml, R"(<w:pBdr><w:top/></w:pBdr>)");
    const auto& items = std::get<List>(document.blocks[5].value).items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].style_id, std::nullopt);
    EXPECT_EQ(items[0].ppr_extras_xml, R"(<w:pStyle w:val="NORMAL"/>)");
    EXPECT_EQ(items[1].style_id, "Quote");
}

TEST(RawFormattingScans, RunExtrasAndShadingLandOnTheirModelRuns) {
    const std::string shd = R"(<w:rPr><w:shd w:val="clear" w:fill="00FF00"/><w:rtl w:val="0"/></w:rPr>)";
    const std::string body =
        "<w:p>" "<w:r>" + shd + "<w:t>a</w:t><w:br/><w:t>b</w:t><w:br/><w:t>c</w:t></w:r>" +
        R"(<w:r><w:rPr><w:rtl w:val='0'/><w:b/></w:rPr><w:t>d</w:t></w:r><w:r><w:rPr><w:b/><w:i/></w:rPr><w:t>e</w:t></w:r></w:p>)" +
        p(kListPpr, "<w:r>" + shd + "<w:t>item</w:t></w:r>");
    const Document document = read(body);
    const auto& runs = std::get<Paragraph>(document.blocks.at(0).value).runs;
    ASSERT_EQ(runs.size(), 7u);  // a, break, b, break, c, d, e
    EXPECT_TRUE(runs[0].shading);
    EXPECT_EQ(runs[0].rtl, false);
    EXPECT_FALSE(runs[2].shading);
    EXPECT_EQ(runs[5].rtl, true);
    EXPECT_EQ(runs[5].rpr_extras_xml, R"(<w:rtl w:val='0'/>)");
    EXPECT_EQ(runs[6].rpr_extras_xml, std::nullopt);
    const auto& item = std::get<List>(document.blocks.at(1).value).items.at(0);
    EXPECT_TRUE(item.runs.at(0).shading);
    EXPECT_EQ(item.runs.at(0).rtl, false);
}

TEST(RawFormattingScans, CellScansApplyOnlyWhenTheCountsAgree) {
    const std::string cell_paragraph = p(R"(<w:keepLines/>)", R"(<w:r><w:rPr><w:caps/><w:shd w:fill="AB"/></w:rPr><w:t>c</w:t></w:r>)");
    const auto table = [](std::string_view cell) {
        return "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol/></w:tblGrid><w:tr><w:tc>" + std::string(cell) + "</w:tc></w:tr></w:tbl>";
    };
    const Document agreed = read(table(cell_paragraph));
    const auto& cell = std::get<Paragraph>(std::get<Table>(agreed.blocks.at(0).value).rows.at(0).cells.at(0).blocks.at(0).value);
    EXPECT_EQ(cell.ppr_extras_xml, "<w:keepLines/>");
    EXPECT_EQ(cell.runs.at(0).rpr_extras_xml, "<w:caps/>");
    EXPECT_TRUE(cell.runs.at(0).shading);
    // An empty cell paragraph that ends a section becomes a section break: the counts differ by one.
    const std::string section_end = "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>";
    // Logging is set up once per test process; the shared capture reads what reached its files.
    auto& capture = storage::testing::LogCapture::instance();
    const Document differing = read(table(section_end + cell_paragraph));
    const std::string lines = capture.text();
    for (const std::string_view warning :
         {"WARN ondrel_docs::borders_shading: contagem de paragrafos de celula divergente — formatacao de run em "
          "celula NAO aplicada raw=2 ast=1",
          "WARN ondrel_docs::borders_shading: contagem de paragrafos de celula divergente entre o scan raw e o AST — "
          "sombreamento              de run em celula NAO aplicado neste documento (BUG-547 1a); o conteudo segue "
          "intacto raw=2 ast=1"}) {
        EXPECT_NE(lines.find(warning), std::string::npos) << lines;
    }
    const auto& blocks = std::get<Table>(differing.blocks.at(0).value).rows.at(0).cells.at(0).blocks;
    ASSERT_EQ(blocks.size(), 2u);
    const auto& unformatted = std::get<Paragraph>(blocks[1].value);
    EXPECT_EQ(unformatted.ppr_extras_xml, std::nullopt);
    EXPECT_FALSE(unformatted.runs.at(0).shading);
    // In the body the same paragraph takes no ordinal, so the next one keeps its extras.
    const Document body = read(section_end + cell_paragraph);
    EXPECT_EQ(std::get<Paragraph>(body.blocks.at(1).value).runs.at(0).rpr_extras_xml, "<w:caps/>");
}

TEST(RawFormattingScans, FooterRunShading) {
    const std::string footer = "<w:ftr" + std::string(wml::testing::kNamespaces) + ">" +
                               R"(<w:p><w:r><w:rPr><w:shd w:val="clear" w:fill="CCCCCC"/></w:rPr><w:t>rodapé</w:t></w:r></w:p></w:ftr>)";
    const std::string package = wml::testing::package(
        R"(<w:p><w:r><w:t>corpo</w:t></w:r></w:p><w:sectPr><w:footerReference w:type="default" r:id="rIdF"/></w:sectPr>)",
        wml::testing::relationship("rIdF", "footer", "footer1.xml"), {{"word/footer1.xml", footer}});
    auto parsed = parse_docx(package);
    ASSERT_TRUE(parsed) << parsed.error();
    ASSERT_EQ(parsed->document.footers.size(), 1u);
    const auto& run = std::get<Paragraph>(parsed->document.footers[0].value).runs.at(0);
    EXPECT_EQ(run.shading, (Shading{.fill = "CCCCCC", .pattern = ShadingPattern(ShadingPatternKind::Clear), .color = "auto"}));
}

TEST(RawFormattingScans, DropCapsAndTabStops) {
    const auto frame = [](std::string_view attrs) { return "<w:framePr " + std::string(attrs) + "/>"; };
    const std::string body = p(frame(R"(w:dropCap="drop" w:lines="+3")")) + p(frame(R"(w:dropCap="margin" w:lines="2")")) +
                             p(frame(R"(w:dropCap='drop' w:lines="256")")) + p(kListPpr + frame(R"(w:dropCap="drop" w:lines="2")")) +
                             p(frame(R"(w:dropCap="drop" w:lines='2')") +
                               R"(<w:tabs><w:tab w:val="left" w:pos="-10"/><w:tab w:val="end" w:pos="9360" w:leader="dot"/></w:tabs>)");
    const Document document = read(body);
    ASSERT_EQ(document.blocks.size(), 5u);
    EXPECT_EQ(std::get<Paragraph>(document.blocks[0].value).drop_cap, DropCapConfig{3});
    EXPECT_EQ(std::get<Paragraph>(document.blocks[1].value).drop_cap, std::nullopt);
    EXPECT_EQ(std::get<Paragraph>(document.blocks[2].value).drop_cap, std::nullopt);
    const auto& last = std::get<Paragraph>(document.blocks[4].value);
    EXPECT_EQ(last.drop_cap, DropCapConfig{2});
    EXPECT_EQ(last.tab_stops,
              (std::vector<TabStop>{{.position_twips = 0, .alignment = TabAlignment::Start, .legacy_alias = true},
                                    {.position_twips = 9360, .alignment = TabAlignment::End, .leader = TabLeader::Dot}}));
}

TEST(FormatChanges, CapturedByBodyParagraphAndRun) {
    const std::string change = R"(<w:pPrChange w:id="1" w:author="A" w14:paraId="9" xml:space="preserve"><w:pPr/></w:pPrChange>)";
    const std::string body =
        p(kListPpr) + p(change) +
        "<w:tbl><w:tr><w:tc>" + p("", R"(<w:r><w:rPr><w:rPrChange w:author="T"/></w:rPr></w:r>)") + "</w:tc></w:tr></w:tbl>" +
        R"(<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:rPrChange w:id="2" w:author='B' w:date="2024-05-01T00:00:00Z"><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr></w:r>)"
        R"(<w:r><w:pPrChange w:author="late"/></w:r></w:p>)"
        R"(<w:tbl w:x=">"><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:tbl/>)" + p(change);
    const auto anchors = passes::scan_format_changes(wml::testing::document_xml(body));
    ASSERT_EQ(anchors.size(), 3u);
    EXPECT_EQ(anchors[0], (FormatChangeAnchor{.paragraph_index = 1, .author = "A",
                                             .raw_xml = R"(<w:pPrChange w:id="1" w:author="A" xml:space="preserve"><w:pPr/></w:pPrChange>)"}));
    EXPECT_EQ(anchors[1].paragraph_index, 2u);
    EXPECT_EQ(anchors[1].run_index, 1u);
    EXPECT_EQ(anchors[1].author, "B");
    EXPECT_EQ(anchors[1].timestamp_utc, "2024-05-01T00:00:00Z");
    EXPECT_EQ(anchors[2].paragraph_index, 3u);
}

TEST(FormatChanges, PutBackAtTheSamePlaces) {
    const auto anchor = [](std::uint64_t paragraph, std::optional<std::uint64_t> run, std::string xml) {
        return FormatChangeAnchor{.paragraph_index = paragraph, .run_index = run, .raw_xml = std::move(xml)};
    };
    const std::string pc = R"(<w:pPrChange w:id="1"/>)";
    const std::string rc = R"(<w:rPrChange w:id="2"/>)";
    const std::vector<FormatChangeAnchor> anchors = {anchor(0, std::nullopt, pc), anchor(1, std::nullopt, pc),
                                                     anchor(2, 0, rc), anchor(2, 0, R"(<w:rPrChange w:id="3"/>)"),
                                                     anchor(3, 1, rc), anchor(3, 5, rc), anchor(4, std::nullopt, pc),
                                                     anchor(5, 0, rc), anchor(9, 0, rc)};
    const std::string body =
        R"(<w:p><w:pPr><w:jc w:val="both"/></w:pPr><w:r><w:t>0</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr/></w:p>)"
        R"(<w:p><w:r><w:t>2</w:t></w:r></w:p>)"
        "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"
        R"(<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>b</w:t></w:r><w:r/></w:p>)"
        "<w:p/>"
        "<w:p><w:r/></w:p>";
    const std::string expected =
        R"(<w:p><w:pPr><w:jc w:val="both"/>)" + pc + R"(</w:pPr><w:r><w:t>0</w:t></w:r></w:p>)" +
        "<w:p><w:pPr>" + pc + "</w:pPr></w:p>" +
        "<w:p><w:r><w:rPr>" + rc + "</w:rPr><w:t>2</w:t></w:r></w:p>" +
        "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>" +
        R"(<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:b/>)" + rc + R"(</w:rPr><w:t>b</w:t></w:r><w:r/></w:p>)" +
        "<w:p><w:pPr>" + pc + "</w:pPr></w:p>" +
        "<w:p><w:r><w:rPr>" + rc + "</w:rPr></w:r></w:p>";
    FidelityScope scope;
    EXPECT_EQ(passes::reinject_format_changes(wml::testing::document_xml(body), anchors),
              wml::testing::document_xml(expected));
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].kind, "revisao_formatacao_nao_reancorada");
    EXPECT_EQ(report[0].location, "parágrafo 4");
}

}  // namespace
}  // namespace ondrel::docs::reader
