// The text transforms of the marker stages (borders and shading, run extras, tab stops, drop
// caps, page fields), the border and shading XML, the schema order of w:pPr and the revision ids.
#include <gtest/gtest.h>

#include "docs/passes/borders_shading.hpp"
#include "docs/passes/drop_cap_frames.hpp"
#include "docs/passes/page_fields.hpp"
#include "docs/passes/ppr_sequence.hpp"
#include "docs/passes/revision_ids.hpp"
#include "docs/passes/run_rpr_extras.hpp"
#include "docs/passes/tab_stops_writer.hpp"
#include "docs/sections/sections_reader.hpp"
#include "docs/tests/wml_test_support.hpp"

namespace ondrel::docs::passes {
namespace {

struct TextCase {
    std::string name;
    std::string input;
    std::string expected;
};

const BorderProperties kTop{.style = BorderStyle(BorderStyleKind::Single), .width_eighths_pt = 4, .space_pt = 1};
const Shading kYellow{.fill = "FFFF00", .pattern = ShadingPattern(ShadingPatternKind::Clear), .color = ""};

TEST(BordersShadingPass, MarkersBecomePropertiesInPlace) {
    const std::vector<writer::ParagraphPropertyEntry> paragraphs = {
        {.shading = kYellow, .borders = ParagraphBorders{.top = kTop}},
        {.extras_xml = "<w:keepNext/><w:rPr><w:b/></w:rPr>"},
        {.extras_xml = "<w:keepNext/>"},
        {},
        {.extras_xml = R"(<w:pStyle w:val="Old"/><w:jc w:val="left"/>)"},
    };
    const std::vector<Shading> runs = {kYellow};
    const std::string top = R"(<w:pBdr><w:top w:val="single" w:sz="4" w:space="1" w:color="auto"/></w:pBdr>)";
    const std::string shd = R"(<w:shd w:val="clear" w:color="auto" w:fill="FFFF00"/>)";
    const std::vector<TextCase> cases = {
        {"borders and shading before the writer's children",
         R"(<w:p><w:pPr><w:pStyle w:val="T"/><w:jc w:val="center"/></w:pPr><w:r><w:t>__PSHD:0__</w:t></w:r><w:r><w:t>x</w:t></w:r></w:p>)",
         R"(<w:p><w:pPr>)" + top + shd + R"(<w:pStyle w:val="T"/><w:jc w:val="center"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>)"},
        {"no w:pPr: one after the start tag",
         R"(<w:p w:rsidR="1"><w:r><w:t>__PSHD:0__</w:t></w:r></w:p>)",
         R"(<w:p w:rsidR="1"><w:pPr>)" + top + shd + "</w:pPr></w:p>"},
        {"self-closing w:pPr opened around the children",
         R"(<w:p><w:pPr/><w:r><w:t>__PSHD:0__</w:t></w:r></w:p>)", "<w:p><w:pPr>" + top + shd + "</w:pPr></w:p>"},
        {"extras with a mark w:rPr replace the empty one, before the late children",
         R"(<w:p><w:pPr><w:pStyle w:val="T"/><w:jc w:val="left"/><w:rPr/></w:pPr><w:r><w:t>__PSHD:1__</w:t></w:r></w:p>)",
         R"(<w:p><w:pPr><w:pStyle w:val="T"/><w:keepNext/><w:rPr><w:b/></w:rPr><w:jc w:val="left"/></w:pPr></w:p>)"},
        {"extras after early children go before the closing tag",
         R"(<w:p><w:pPr><w:pStyle w:val="T"/></w:pPr><w:r><w:t>__PSHD:2__</w:t></w:r></w:p>)",
         R"(<w:p><w:pPr><w:pStyle w:val="T"/><w:keepNext/></w:pPr></w:p>)"},
        {"an element the writer wrote already keeps the writer's value",
         R"(<w:p><w:pPr><w:pStyle w:val="New"/><w:numPr/></w:pPr><w:r><w:t>__PSHD:4__</w:t></w:r></w:p>)",
         R"(<w:p><w:pPr><w:pStyle w:val="New"/><w:numPr/><w:jc w:val="left"/></w:pPr></w:p>)"},
        {"an empty entry only removes the marker run", R"(<w:p><w:r><w:t>__PSHD:3__</w:t></w:r></w:p>)", "<w:p></w:p>"},
        {"an index past the list removes the run and inserts nothing",
         R"(<w:p><w:r><w:t>__PSHD:9__</w:t></w:r></w:p>)", "<w:p></w:p>"},
        {"a malformed index stays", R"(<w:p><w:r><w:t>__PSHD:x1__</w:t></w:r></w:p>)",
         R"(<w:p><w:r><w:t>__PSHD:x1__</w:t></w:r></w:p>)"},
        {"a marker in no run loses its text only", R"(<w:p>__PSHD:3__</w:p>)", "<w:p></w:p>"},
        {"run shading into a run without w:rPr; the run-extras marker stays",
         R"(<w:r><w:t>__RSHD:0____RPRX:0__a</w:t></w:r>)", "<w:r><w:rPr>" + shd + "</w:rPr><w:t>__RPRX:0__a</w:t></w:r>"},
        {"run shading first among the run properties", R"(<w:r><w:rPr><w:b/></w:rPr><w:t>__RSHD:+0__a</w:t></w:r>)",
         "<w:r><w:rPr>" + shd + "<w:b/></w:rPr><w:t>a</w:t></w:r>"},
        {"a run start followed by a line feed is no run", "<w:r\n><w:t>__RSHD:0__</w:t></w:r>",
         "<w:r\n><w:t>__RSHD:0__</w:t></w:r>"},
        {"a paragraph start followed by a line feed is one", "<w:p\n><w:r><w:t>__PSHD:3__</w:t></w:r></w:p>", "<w:p\n></w:p>"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(replace_shading_markers(c.input, paragraphs, runs), c.expected) << c.name;
}

TEST(BordersShadingXml, WritesAndReads) {
    const BorderProperties full{.style = BorderStyle::from_text("Single"), .width_eighths_pt = 12, .color = "",
                                .space_pt = 3, .shadow = true, .frame = true, .theme_color = "accent1"};
    EXPECT_EQ(border_side_xml("left", full),
              R"(<w:left w:val="Single" w:sz="12" w:space="3" w:color="auto" w:shadow="1" w:frame="1" w:themeColor="accent1"/>)");
    EXPECT_EQ(paragraph_borders_xml(ParagraphBorders{.top = kTop, .between = kTop}),
              R"(<w:pBdr><w:top w:val="single" w:sz="4" w:space="1" w:color="auto"/>)"
              R"(<w:between w:val="single" w:sz="4" w:space="1" w:color="auto"/></w:pBdr>)");
    EXPECT_EQ(paragraph_borders_xml(ParagraphBorders{}), "");
    EXPECT_EQ(shading_xml(Shading{}), R"(<w:shd w:val="clear" w:color="auto" w:fill="auto"/>)");

    struct BorderCase {
        std::string tag;
        std::optional<BorderProperties> expected;
    };
    const std::vector<BorderCase> borders = {
        {"<w:top/>", BorderProperties{.style = BorderStyle(BorderStyleKind::Single), .width_eighths_pt = 4, .color = "auto"}},
        {R"(<w:top w:val="double" w:sz="-4" w:space="300" w:shadow="On" w:frame="0" w:color="A&amp;B"/>)",
         BorderProperties{.style = BorderStyle(BorderStyleKind::Double), .width_eighths_pt = 4, .color = "A&amp;B",
                          .shadow = true}},
        {R"(<w:top w:sz="+8" w:space="+2" w:themeTint="99"/>)",
         BorderProperties{.style = BorderStyle(BorderStyleKind::Single), .width_eighths_pt = 8, .color = "auto",
                          .space_pt = 2, .theme_tint = "99"}},
        {"<w:bottom/>", std::nullopt},
    };
    for (const BorderCase& c : borders) EXPECT_EQ(parse_border_element(c.tag, "top"), c.expected) << c.tag;

    const std::vector<std::pair<std::string, std::optional<Shading>>> shadings = {
        {R"(<w:shd w:val="nil"/>)", Shading{.fill = "auto", .pattern = ShadingPattern(ShadingPatternKind::Nil), .color = "auto"}},
        {R"(<w:shd w:val="pct25" w:fill="auto" w:color='000000'/>)",
         Shading{.fill = "auto", .pattern = ShadingPattern::from_text("pct25"), .color = "000000"}},
        {"<w:b/>", std::nullopt},
    };
    for (const auto& [tag, expected] : shadings) EXPECT_EQ(parse_shading_element(tag), expected) << tag;
    EXPECT_EQ(run_shading_in_rpr(R"(<w:r><w:rPr><w:b/></w:rPr><w:t/></w:r>)"), std::nullopt);
    EXPECT_EQ(run_shading_in_rpr(R"(<w:r><w:t/></w:r>)"), std::nullopt);
}

TEST(RunExtrasPass, ExtrasBecomeTheFirstRunProperties) {
    const std::vector<std::string> extras = {"<w:smallCaps/>", ""};
    const std::vector<TextCase> cases = {
        {"first among the writer's", R"(<w:r><w:rPr><w:b/></w:rPr><w:t>__RPRX:0__a</w:t></w:r>)",
         R"(<w:r><w:rPr><w:smallCaps/><w:b/></w:rPr><w:t>a</w:t></w:r>)"},
        {"self-closing w:rPr opened", R"(<w:r><w:rPr/><w:t>__RPRX:0__</w:t></w:r>)",
         R"(<w:r><w:rPr><w:smallCaps/></w:rPr><w:t></w:t></w:r>)"},
        {"no w:rPr", R"(<w:r w:rsidR="1"><w:t>__RPRX:+0__</w:t></w:r>)",
         R"(<w:r w:rsidR="1"><w:rPr><w:smallCaps/></w:rPr><w:t></w:t></w:r>)"},
        {"an empty entry or an index at the list's length inserts nothing",
         R"(<w:r><w:t>__RPRX:1____RPRX:2__</w:t></w:r>)", R"(<w:r><w:t>__RPRX:2__</w:t></w:r>)"},
        {"a signed or overflowing index stays", R"(<w:r><w:t>__RPRX:-1__ __RPRX:99999999999999999999__</w:t></w:r>)",
         R"(<w:r><w:t>__RPRX:-1__ __RPRX:99999999999999999999__</w:t></w:r>)"},
        {"outside a run", R"(<w:p>__RPRX:0__</w:p>)", R"(<w:p>__RPRX:0__</w:p>)"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(replace_rpr_extras_markers(c.input, extras), c.expected) << c.name;
}

TEST(RunExtrasExtraction, TakesTheListedChildrenAsTheyStand) {
    const NameList run_list{kRunExtraNames};
    const NameList list_a{kParagraphExtraNamesA};
    const NameList runs[] = {run_list};
    const NameList paragraphs[] = {list_a};
    EXPECT_EQ(extra_children_xml(R"(<w:r><w:rPr><w:b/><w:lang w:val="pt-BR"/><w:rStyle w:val="X"/></w:rPr></w:r>)", "w:rPr", runs),
              R"(<w:lang w:val="pt-BR"/><w:rStyle w:val="X"/>)");
    EXPECT_EQ(extra_children_xml("<w:r><w:rPr><w:b/><w:i/></w:rPr></w:r>", "w:rPr", runs), std::nullopt);
    EXPECT_EQ(extra_children_xml("<w:pPr><w:rPr></w:rPr><w:rPr/><w:rPr> </w:rPr></w:pPr>", "w:pPr", paragraphs), std::nullopt);
    EXPECT_EQ(extra_children_xml("<w:pPr><w:rPr><w:b/></w:rPr></w:pPr>", "w:pPr", paragraphs), "<w:rPr><w:b/></w:rPr>");
    EXPECT_EQ(extra_children_xml("<w:pPr/>", "w:pPr", paragraphs), std::nullopt);
    EXPECT_EQ(extra_children_xml("<w:pPr><w:keepNext/>", "w:pPr", paragraphs), std::nullopt);
    EXPECT_EQ(extra_children_xml("<w:pPr><w:pPrChange><w:pPr><w:keepLines/></w:pPr></w:pPrChange><w:keepNext/></w:pPr>",
                                 "w:pPr", paragraphs),
              "<w:keepNext/>");
}

TEST(TabStopsPass, MarkersBecomeTabsElements) {
    const std::vector<std::vector<TabStop>> entries = {
        {TabStop{.position_twips = 720}},
        {TabStop{.position_twips = 9360, .alignment = TabAlignment::End, .leader = TabLeader::Dot, .legacy_alias = true},
         TabStop{.position_twips = 100, .alignment = TabAlignment::Decimal, .leader = TabLeader::MiddleDot}},
        {},
    };
    const std::vector<TextCase> cases = {
        {"self-closing w:pPr", R"(<w:p><w:pPr/><w:r><w:t>__TABSTOP:0__</w:t></w:r></w:p>)",
         R"(<w:p><w:pPr><w:tabs><w:tab w:val="start" w:pos="720"/></w:tabs></w:pPr></w:p>)"},
        {"no w:pPr; the start tag's attributes stay", R"(<w:p w:rsidR="1"><w:r><w:t>__TABSTOP:+1__</w:t></w:r><w:r><w:t>a</w:t></w:r></w:p>)",
         R"(<w:p w:rsidR="1"><w:pPr><w:tabs><w:tab w:val="right" w:pos="9360" w:leader="dot"/><w:tab w:val="decimal" w:pos="100" w:leader="middleDot"/></w:tabs></w:pPr><w:r><w:t>a</w:t></w:r></w:p>)"},
        {"first child of an existing w:pPr", R"(<w:p><w:pPr w:x="1"><w:pStyle w:val="T"/></w:pPr><w:r><w:t>__TABSTOP:0__</w:t></w:r></w:p>)",
         R"(<w:p><w:pPr w:x="1"><w:tabs><w:tab w:val="start" w:pos="720"/></w:tabs><w:pStyle w:val="T"/></w:pPr></w:p>)"},
        {"an empty entry or an index past the list only removes the run",
         R"(<w:p><w:r><w:t>__TABSTOP:2__</w:t></w:r></w:p><w:p><w:r><w:t>__TABSTOP:7__</w:t></w:r></w:p>)", "<w:p></w:p><w:p></w:p>"},
        {"malformed numbers stay", R"(<w:p><w:r><w:t>__TABSTOP:1a__</w:t></w:r></w:p><w:p><w:r><w:t>__TABSTOP:-1__</w:t></w:r></w:p>)",
         R"(<w:p><w:r><w:t>__TABSTOP:1a__</w:t></w:r></w:p><w:p><w:r><w:t>__TABSTOP:-1__</w:t></w:r></w:p>)"},
        {"text outside paragraphs passes", R"(<w:sectPr>__TABSTOP:0__</w:sectPr>)", R"(<w:sectPr>__TABSTOP:0__</w:sectPr>)"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(replace_tab_stop_markers(c.input, entries), c.expected) << c.name;
    EXPECT_EQ(tab_stops_xml({}), "");
}

TEST(DropCapPass, MarkerRunsBecomeFrameProperties) {
    const auto frame = [](std::string_view lines) {
        return R"(<w:framePr w:dropCap="drop" w:lines=")" + std::string(lines) +
               R"(" w:wrap="around" w:vAnchor="text" w:hAnchor="margin"/>)";
    };
    const std::vector<TextCase> cases = {
        {"first child of non-empty properties", R"(<w:p><w:pPr><w:jc w:val="both"/></w:pPr><w:r><w:t>__DROPCAP:3__</w:t></w:r><w:r><w:t>a</w:t></w:r></w:p>)",
         "<w:p><w:pPr>" + frame("3") + R"(<w:jc w:val="both"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>)"},
        {"self-closing properties", R"(<w:p><w:pPr/><w:r><w:t>__DROPCAP:+2__</w:t></w:r></w:p>)", "<w:p><w:pPr>" + frame("2") + "</w:pPr></w:p>"},
        {"no properties; a count of 0", R"(<w:p><w:r><w:t>__DROPCAP:0__</w:t></w:r></w:p>)", "<w:p><w:pPr>" + frame("0") + "</w:pPr></w:p>"},
        {"a marker in no run loses its text only", R"(<w:p>x__DROPCAP:4__</w:p>)", "<w:p><w:pPr>" + frame("4") + "</w:pPr>x</w:p>"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(replace_drop_cap_markers(c.input), c.expected) << c.name;
    for (const std::string_view bad : {"256", "", "+", "-", "-1"}) {
        const std::string paragraph = "<w:p><w:r><w:t>__DROPCAP:" + std::string(bad) + "__</w:t></w:r></w:p>";
        EXPECT_EQ(replace_drop_cap_markers(paragraph), paragraph) << bad;
    }
}

TEST(PageFieldsPass, TokensInTextBecomeFieldsBetweenRuns) {
    const std::string page = R"(</w:t></w:r><w:fldSimple w:instr="PAGE"><w:r><w:t>1</w:t></w:r></w:fldSimple><w:r><w:t xml:space="preserve">)";
    const std::vector<TextCase> cases = {
        {"a token alone", "<w:r><w:t>{PAGE}</w:t></w:r>", "<w:r><w:t>" + page + "</w:t></w:r>"},
        {"text around tokens; the run's look carried over",
         R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">p. {PAGE} de {NUMPAGES}</w:t></w:r>)",
         R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">p. </w:t></w:r><w:fldSimple w:instr="PAGE"><w:r><w:rPr><w:b/></w:rPr><w:t>1</w:t></w:r></w:fldSimple><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve"> de </w:t></w:r><w:fldSimple w:instr="NUMPAGES"><w:r><w:rPr><w:b/></w:rPr><w:t>1</w:t></w:r></w:fldSimple><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve"></w:t></w:r>)"},
        {"tokens outside text elements stay",
         R"(<w:bookmarkStart w:name="{PAGE}"/><w:r><w:instrText>{NUMPAGES}</w:instrText><w:tab/></w:r>)",
         R"(<w:bookmarkStart w:name="{PAGE}"/><w:r><w:instrText>{NUMPAGES}</w:instrText><w:tab/></w:r>)"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(replace_page_tokens(c.input), c.expected) << c.name;
}

TEST(PprSequence, ChildrenMoveIntoSchemaOrder) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {R"(<w:pPr><w:jc w:val="c"/><w:pStyle w:val="T"/><w:spacing w:after="0"/></w:pPr>)",
         R"(<w:pPr><w:pStyle w:val="T"/><w:spacing w:after="0"/><w:jc w:val="c"/></w:pPr>)"},
        {R"(<w:pPr><w:spacing/><w14:x/><w:pStyle w:val="T"/></w:pPr>)", R"(<w:pPr><w:pStyle w:val="T"/><w:spacing/><w14:x/></w:pPr>)"},
        {R"(<w:pPr><w14:x/><w:pStyle w:val="T"/></w:pPr>)", std::nullopt},
        {"<w:pPr>\n<w:jc/>\n<w:pStyle/></w:pPr>", std::nullopt},
        {"<w:pPr><w:pStyle/><w:jc/></w:pPr>", std::nullopt},
        {"<w:pPr><w:pStyle/><w:pPrChange w:id=\"1\"><w:pPr><w:jc/><w:keepNext/></w:pPr></w:pPrChange></w:pPr>",
         "<w:pPr><w:pStyle/><w:pPrChange w:id=\"1\"><w:pPr><w:keepNext/><w:jc/></w:pPr></w:pPrChange></w:pPr>"},
        {R"(<w:pPr><w:jc w:val="a>b"/><w:pStyle/></w:pPr>)", R"(<w:pPr><w:pStyle/><w:jc w:val="a>b"/></w:pPr>)"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(reorder_ppr_children(input), expected) << input;
}

TEST(PprSequence, NumPrTcPrAndSectPrChildrenMoveIntoSchemaOrder) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {R"(<w:numPr><w:numId w:val="3"/><w:ilvl w:val="1"/></w:numPr>)",
         R"(<w:numPr><w:ilvl w:val="1"/><w:numId w:val="3"/></w:numPr>)"},
        {R"(<w:tcPr><w:vAlign w:val="top"/><w:shd w:fill="FF0000"/><w:tcW w:w="10"/></w:tcPr>)",
         R"(<w:tcPr><w:tcW w:w="10"/><w:shd w:fill="FF0000"/><w:vAlign w:val="top"/></w:tcPr>)"},
        // The references share one key and keep their written order.
        {R"(<w:sectPr><w:pgSz w:w="1"/><w:footerReference r:id="f"/><w:headerReference r:id="h"/></w:sectPr>)",
         R"(<w:sectPr><w:footerReference r:id="f"/><w:headerReference r:id="h"/><w:pgSz w:w="1"/></w:sectPr>)"},
        // A w:sectPrChange is not taken for a w:sectPr and moves as one child, its recorded
        // properties as they were.
        {R"(<w:sectPr><w:sectPrChange w:id="1"><w:sectPr><w:cols/><w:type/></w:sectPr></w:sectPrChange><w:pgMar/><w:pgSz/></w:sectPr>)",
         R"(<w:sectPr><w:pgSz/><w:pgMar/><w:sectPrChange w:id="1"><w:sectPr><w:cols/><w:type/></w:sectPr></w:sectPrChange></w:sectPr>)"},
        // Both the w:pPr and the w:numPr inside it, in one text.
        {R"(<w:pPr><w:jc/><w:numPr><w:numId/><w:ilvl/></w:numPr></w:pPr>)",
         R"(<w:pPr><w:numPr><w:ilvl/><w:numId/></w:numPr><w:jc/></w:pPr>)"},
        {R"(<w:sectPr><w:type/><w:pgSz/></w:sectPr><w:tcPr/>)", std::nullopt},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(reorder_story_properties(input), expected) << input;
}

TEST(NumberingSequence, LevelsComeInSchemaOrderWithoutEmptyRunProperties) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {R"(<w:lvl w:ilvl="0"><w:pPr><w:ind/></w:pPr><w:lvlText w:val="%1."/><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlJc w:val="left"/><w:rPr><w:b/></w:rPr></w:lvl>)",
         R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/><w:lvlJc w:val="left"/><w:pPr><w:ind/></w:pPr><w:rPr><w:b/></w:rPr></w:lvl>)"},
        {R"(<w:lvl w:ilvl="0"><w:pPr><w:ind/><w:rPr/><w:tabs/></w:pPr></w:lvl>)",
         R"(<w:lvl w:ilvl="0"><w:pPr><w:tabs/><w:ind/></w:pPr></w:lvl>)"},
        // An empty w:rPr goes even from a w:pPr in order; one with content stays and sorts.
        {R"(<w:pPr><w:ind/><w:rPr></w:rPr></w:pPr>)", R"(<w:pPr><w:ind/></w:pPr>)"},
        {R"(<w:pPr><w:rPr><w:b/></w:rPr><w:jc/></w:pPr>)", R"(<w:pPr><w:jc/><w:rPr><w:b/></w:rPr></w:pPr>)"},
        // w:lvlOverride and w:lvlText are not levels; a level inside an override is one.
        {R"(<w:lvlOverride w:ilvl="0"><w:lvl w:ilvl="0"><w:numFmt/><w:start/></w:lvl></w:lvlOverride>)",
         R"(<w:lvlOverride w:ilvl="0"><w:lvl w:ilvl="0"><w:start/><w:numFmt/></w:lvl></w:lvlOverride>)"},
        {R"(<w:lvl w:ilvl="0"><w:start/><w:numFmt/><w:pPr><w:ind/></w:pPr></w:lvl>)", std::nullopt},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(reorder_numbering_levels(input), expected) << input;

    const std::string in_order = wml::testing::package("", "", {{"word/numbering.xml", "<w:numbering><w:lvl><w:start/></w:lvl></w:numbering>"}});
    EXPECT_EQ(numbering_sequence_pass(in_order).value(), in_order);
    const std::string without = wml::testing::package("");
    EXPECT_EQ(numbering_sequence_pass(without).value(), without);
    const std::string out_of_order =
        wml::testing::package("", "", {{"word/numbering.xml", "<w:numbering><w:lvl><w:numFmt/><w:start/></w:lvl></w:numbering>"}});
    const auto fixed = numbering_sequence_pass(out_of_order);
    ASSERT_TRUE(fixed) << fixed.error();
    EXPECT_EQ(sections::read_entry_text(*fixed, "word/numbering.xml"),
              "<w:numbering><w:lvl><w:start/><w:numFmt/></w:lvl></w:numbering>");
}

TEST(RevisionIds, RepeatsAndNonNumbersGetFreshIdsAcrossParts) {
    struct Case {
        std::string name;
        std::vector<std::string> texts;
        std::vector<std::pair<std::size_t, std::string>> expected;
    };
    const std::vector<Case> cases = {
        {"a repeat gets the largest plus one",
         {R"(<w:ins w:id="1" w:author="a"/><w:del w:id="1" w:author="a"/><w:ins w:id="3" w:author="a"/>)"},
         {{0, R"(<w:ins w:id="1" w:author="a"/><w:del w:id="4" w:author="a"/><w:ins w:id="3" w:author="a"/>)"}}},
        {"the first part keeps its id",
         {R"(<w:ins w:id="5" w:author="a">)", R"(<w:rPrChange w:id="5" w:author="a">)"},
         {{1, R"(<w:rPrChange w:id="6" w:author="a">)"}}},
        {"non-numbers replaced; +7 kept as written",
         {R"(<w:ins w:id="abc" w:x="1"/><w:del w:id="-2" w:x="1"/><w:ins w:id="" w:x="1"/><w:pPrChange w:id="+7" w:x="1"/>)"},
         {{0, R"(<w:ins w:id="8" w:x="1"/><w:del w:id="9" w:x="1"/><w:ins w:id="10" w:x="1"/><w:pPrChange w:id="+7" w:x="1"/>)"}}},
        {"single quotes, no attributes and line breaks are not counted",
         {R"(<w:ins w:id='1' w:x="1"/><w:ins/><w:ins)" "\n" R"(w:id="1"/><w:ins w:id="1" w:x="1"/><w:ins w:id="1" w:x="1"/>)"},
         {{0, R"(<w:ins w:id='1' w:x="1"/><w:ins/><w:ins)" "\n" R"(w:id="1"/><w:ins w:id="1" w:x="1"/><w:ins w:id="2" w:x="1"/>)"}}},
        {"unique ids change nothing", {R"(<w:ins w:id="1" w:x="1"/>)", R"(<w:del w:id="2" w:x="1"/>)"}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dedupe_revision_ids(std::vector<std::string_view>(c.texts.begin(), c.texts.end())), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace ondrel::docs::passes
