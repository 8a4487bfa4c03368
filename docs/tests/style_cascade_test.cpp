// The style cascade over base chains, and the default font of a new document.
#include <gtest/gtest.h>

#include "docs/styles/new_document_font.hpp"
#include "docs/styles/style_cascade.hpp"

namespace ondrel::docs::styles {
namespace {

StyleDefinition style(std::string id, std::optional<std::string> based_on, std::optional<std::string> ppr,
                      std::optional<std::string> rpr) {
    StyleDefinition s;
    s.style_id = std::move(id);
    s.name = s.style_id;
    s.based_on = std::move(based_on);
    s.para_props_xml = std::move(ppr);
    s.run_props_xml = std::move(rpr);
    return s;
}

struct CascadeCase {
    const char* name;
    std::vector<StyleDefinition> styles;
    StyleCascade expected;
};

TEST(StyleCascade, ResolvesChainsFieldByField) {
    const std::vector<CascadeCase> cases = {
        {"lista vazia", {}, {}},
        {"baseado em si mesmo", {style("A", "A", std::nullopt, "<w:b/>")}, {{"A", StyleFormat{.bold = true}}}},
        {"dois em ciclo: cada um vence o outro",
         {style("A", "B", std::nullopt, "<w:sz w:val=\"20\"/>"), style("B", "A", std::nullopt, "<w:sz w:val=\"30\"/>")},
         {{"A", StyleFormat{.size = 20}}, {"B", StyleFormat{.size = 30}}}},
        {"base inexistente", {style("A", "Nada", std::nullopt, "<w:i/>")}, {{"A", StyleFormat{.italic = true}}}},
        {"filho desliga o negrito herdado",
         {style("P", std::nullopt, std::nullopt, "<w:b/>"), style("F", "P", std::nullopt, "<w:b w:val=\"0\"/>"),
          style("G", "P", std::nullopt, "<w:color w:val=\"FF0000\"/>")},
         {{"F", StyleFormat{.bold = false}},
          {"G", StyleFormat{.bold = true, .color = "FF0000"}},
          {"P", StyleFormat{.bold = true}}}},
        {"recuo mesclado com o herdado",
         {style("P", std::nullopt, "<w:ind w:left=\"720\"/>", std::nullopt),
          style("F", "P", "<w:ind w:hanging=\"360\"/>", std::nullopt)},
         {{"F", StyleFormat{.indent = Indent{.left = 720, .hanging = 360}}},
          {"P", StyleFormat{.indent = Indent{.left = 720}}}}},
        {"w:start vale quando w:left não é número",
         {style("A", std::nullopt, "<w:ind w:left=\"x\" w:start=\"-240\"/>", std::nullopt)},
         {{"A", StyleFormat{.indent = Indent{.left = -240}}}}},
        {"jc fora da tabela mantém o herdado",
         {style("P", std::nullopt, "<w:jc w:val=\"both\"/>", std::nullopt),
          style("F", "P", "<w:jc w:val=\"lowKashida\"/>", std::nullopt)},
         {{"F", StyleFormat{.alignment = ParagraphAlignment::Justify}},
          {"P", StyleFormat{.alignment = ParagraphAlignment::Justify}}}},
        {"w:ascii vazio encerra; só w:hAnsi define",
         {style("P", std::nullopt, std::nullopt, "<w:rFonts w:ascii=\"Arial\"/>"),
          style("F", "P", std::nullopt, "<w:rFonts w:ascii=\"\" w:hAnsi=\"Times\"/>"),
          style("G", std::nullopt, std::nullopt, "<w:rFonts w:hAnsi=\"Times\"/>")},
         {{"F", StyleFormat{.font_family = "Arial"}},
          {"G", StyleFormat{.font_family = "Times"}},
          {"P", StyleFormat{.font_family = "Arial"}}}},
        {"w:sz acima de 65535 e w:szCs não contam",
         {style("P", std::nullopt, std::nullopt, "<w:sz w:val=\"24\"/>"),
          style("F", "P", std::nullopt, "<w:szCs w:val=\"30\"/><w:sz w:val=\"65536\"/>")},
         {{"F", StyleFormat{.size = 24}}, {"P", StyleFormat{.size = 24}}}},
        {"estilo sem propriedade não entra",
         {style("Vazio", std::nullopt, "<w:outlineLvl w:val=\"1\"/>", "<w:iCs/>")}, {}},
        {"id repetido: vale o último, também para quem herda",
         {style("X", std::nullopt, std::nullopt, "<w:b/>"), style("X", std::nullopt, std::nullopt, "<w:i/>"),
          style("F", "X", "<w:keepNext/>", std::nullopt)},
         {{"F", StyleFormat{.keep_next = true, .italic = true}}, {"X", StyleFormat{.italic = true}}}},
        {"espaçamento com regra e >\"aspas\"",
         {style("A", std::nullopt, "<w:spacing w:x=\">\" w:before=\"+120\" w:lineRule=\"atLeast\"/><w:contextualSpacing/>",
                std::nullopt)},
         {{"A", StyleFormat{.spacing = ParagraphSpacing{.before_twips = 120, .line_rule = LineRule::AtLeast},
                            .contextual_spacing = true}}}},
    };
    for (const CascadeCase& c : cases) EXPECT_EQ(resolve_style_cascade(c.styles), c.expected) << c.name;
}

TEST(StyleCascade, ChainStopsAtThirtyTwoStyles) {
    // S0 based on S1 ... S39; only S39 sets bold, S31 sets italic.
    std::vector<StyleDefinition> styles;
    for (int i = 0; i < 40; ++i) {
        std::optional<std::string> rpr = i == 39 ? std::optional<std::string>("<w:b/>")
                                         : i == 31 ? std::optional<std::string>("<w:i/>")
                                                   : std::nullopt;
        styles.push_back(style("S" + std::to_string(i), i < 39 ? std::optional("S" + std::to_string(i + 1)) : std::nullopt,
                               std::nullopt, rpr));
    }
    const StyleCascade cascade = resolve_style_cascade(styles);
    EXPECT_EQ(cascade.at("S0"), StyleFormat{.italic = true});
    EXPECT_EQ(cascade.at("S8"), (StyleFormat{.bold = true, .italic = true}));
}

TEST(NewDocumentFont, SetsDefaultsPreambleAndNormalStyleAlike) {
    struct Case {
        const char* name;
        std::optional<std::string_view> font;
        std::optional<std::uint32_t> points;
        std::optional<std::string> font_family;
        std::optional<std::uint32_t> half_points;
        std::string run_props;
    };
    const std::vector<Case> cases = {
        {"fonte e tamanho", "  Arial ", 12, "Arial", 24,
         R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:eastAsia="Arial" w:cs="Arial"/><w:sz w:val="24"/><w:szCs w:val="24"/>)"},
        {"tamanho limitado", std::nullopt, 5000, std::nullopt, 3276, R"(<w:sz w:val="3276"/><w:szCs w:val="3276"/>)"},
        {"nome escapado", "A&B<C", std::nullopt, "A&B<C", std::nullopt,
         R"(<w:rFonts w:ascii="A&amp;B&lt;C" w:hAnsi="A&amp;B&lt;C" w:eastAsia="A&amp;B&lt;C" w:cs="A&amp;B&lt;C"/>)"},
    };
    for (const Case& c : cases) {
        Document document = new_empty_document();
        apply_new_document_font(document, c.font, c.points);
        ASSERT_TRUE(document.doc_defaults) << c.name;
        EXPECT_EQ(document.doc_defaults->font_family, c.font_family) << c.name;
        EXPECT_EQ(document.doc_defaults->size_half_points, c.half_points) << c.name;
        EXPECT_EQ(document.styles_preamble->doc_defaults_xml,
                  "<w:docDefaults><w:rPrDefault><w:rPr>" + c.run_props + "</w:rPr></w:rPrDefault></w:docDefaults>")
            << c.name;
        ASSERT_EQ(document.styles.size(), 1U) << c.name;
        EXPECT_EQ(document.styles[0].style_id, "Normal");
        EXPECT_TRUE(document.styles[0].default_);
        EXPECT_EQ(document.styles[0].run_props_xml, c.run_props) << c.name;
        EXPECT_EQ(document.style_cascade.at("Normal").font_family, c.font_family) << c.name;
    }
}

TEST(NewDocumentFont, NothingGivenChangesNothing) {
    const Document fresh = new_empty_document();
    ASSERT_EQ(fresh.blocks.size(), 1U);
    EXPECT_EQ(fresh.blocks[0], Block{Paragraph{}});
    for (const auto& [font, points] : std::vector<std::pair<std::optional<std::string_view>, std::optional<std::uint32_t>>>{
             {std::nullopt, std::nullopt}, {"   ", 0}, {"", std::nullopt}}) {
        Document document = new_empty_document();
        apply_new_document_font(document, font, points);
        EXPECT_EQ(document, fresh);
    }
}

}  // namespace
}  // namespace ondrel::docs::styles
