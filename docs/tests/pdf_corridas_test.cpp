// Paragraph runs: spaces between fragments, words broken at a line end joined again, superscripts
// kept against their word, the list marker left out and neighbouring pieces of one format merged.
#include <gtest/gtest.h>

#include "docs/pdf/reconstrucao.hpp"
#include "docs/tests/pdf_reconstrucao_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::fragment;

// A line of fragments laid side by side from x = 0, one point apart.
TextLine laid_out(std::vector<std::pair<std::string, float>> pieces) {
    TextLine line;
    float x = 0;
    for (auto& [text, size] : pieces) {
        line.fragments.push_back(fragment(text, x, x + 20, 50, size));
        x += 21;
    }
    return line;
}

std::vector<std::pair<std::string, float>> run_texts_and_sizes(const std::vector<ParagraphRun>& runs) {
    std::vector<std::pair<std::string, float>> out;
    for (const ParagraphRun& run : runs) out.emplace_back(run.text, run.size);
    return out;
}

TEST(PdfParagraphRuns, SpacesHyphensAndMarkers) {
    struct Case {
        std::string name;
        std::vector<TextLine> lines;
        bool skip_marker;
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        {"a word broken at a line end", {laid_out({{"infor-", 10}}), laid_out({{"mação", 10}})}, false, {"informação"}},
        {"a capital after the break keeps the hyphen",
         {laid_out({{"infor-", 10}}), laid_out({{"Mação", 10}})},
         false,
         {"infor- Mação"}},
        {"a soft hyphen joins the same way",
         {laid_out({{"infor\u00AD", 10}}), laid_out({{"mação", 10}})},
         false,
         {"informação"}},
        {"a soft hyphen before a capital shows",
         {laid_out({{"infor\u00AD", 10}}), laid_out({{"Mação", 10}})},
         false,
         {"infor- Mação"}},
        {"a hyphen alone is never joined",
         {laid_out({{"infor", 10}, {"-", 10}}), laid_out({{"mação", 10}})},
         false,
         {"infor - mação"}},
        {"a hyphen after a digit is no break", {laid_out({{"1-", 10}}), laid_out({{"abc", 10}})}, false, {"1- abc"}},
        {"a letter of two bytes before the hyphen",
         {laid_out({{"coraçã-", 10}}), laid_out({{"o", 10}})},
         false,
         {"coração"}},
        {"a hyphen inside a line is kept", {laid_out({{"guarda-", 10}, {"chuva", 10}})}, false, {"guarda- chuva"}},
        {"the last line's hyphen and soft hyphen stay",
         {laid_out({{"a", 10}}), laid_out({{"fim-", 10}, {"b\u00AD", 10}})},
         false,
         {"a fim- b\u00AD"}},
        {"the break lasts one fragment",
         {laid_out({{"infor-", 10}}), laid_out({{"Ma", 10}, {"ção", 10}})},
         false,
         {"infor- Ma ção"}},
        {"a list item without its marker",
         {laid_out({{"\u2022", 10}, {"Primeiro item", 10}})},
         true,
         {"Primeiro item"}},
        {"only the first line's marker goes",
         {laid_out({{"1.", 10}, {"um", 10}}), laid_out({{"2.", 10}})},
         true,
         {"um 2."}},
        {"one empty fragment", {laid_out({{"", 10}})}, false, {""}},
        {"no lines", {}, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> texts;
        for (const ParagraphRun& run : build_paragraph_runs(c.lines, c.skip_marker)) texts.push_back(run.text);
        EXPECT_EQ(texts, c.runs) << c.name;
    }
}

TEST(PdfParagraphRuns, FormatsAndSizes) {
    auto bold = [](TextLine line) {
        for (TextFragment& f : line.fragments) f.bold = true;
        return line;
    };
    // A 6-point mark `gap` points after a 12-point word.
    auto marked = [](float gap) {
        TextLine line;
        line.fragments = {fragment("palavra", 0, 40, 50, 12), fragment("1", 40 + gap, 43 + gap, 46, 6)};
        return line;
    };
    TextLine colored = laid_out({{"preto", 10}, {"vermelho", 10}});
    colored.fragments[1].color = "C00000";
    TextLine fonts = laid_out({{"Arial", 10}, {"Times", 10}});
    fonts.fragments[0].font_name = "Arial";
    fonts.fragments[1].font_name = "Times";
    TextLine italic = laid_out({{"reto", 10}, {"itálico", 10}});
    italic.fragments[1].italic = true;
    struct Case {
        std::string name;
        TextLine line;
        std::vector<std::pair<std::string, float>> runs;
    };
    const Case cases[] = {
        {"sizes 0.4 apart share a run", bold(laid_out({{"Total", 11}, {"geral", 11.4f}})), {{"Total geral", 11}}},
        {"sizes 0.7 apart do not",
         bold(laid_out({{"Total", 11}, {"geral", 11.7f}})),
         {{"Total ", 11}, {"geral", 11.5f}}},
        {"a superscript 0.3 after its word", marked(0.3f), {{"palavra", 12}, {"1", 6}}},
        {"a superscript 1 point after its word", marked(1), {{"palavra ", 12}, {"1", 6}}},
        {"a colour change opens a run", colored, {{"preto ", 10}, {"vermelho", 10}}},
        {"a font change opens a run", fonts, {{"Arial ", 10}, {"Times", 10}}},
        {"a style change opens a run", italic, {{"reto ", 10}, {"itálico", 10}}},
        {"sizes round half away from zero", laid_out({{"a", 10.25f}}), {{"a", 10.5f}}},
    };
    for (const Case& c : cases) {
        const std::vector<TextLine> lines = {c.line};
        EXPECT_EQ(run_texts_and_sizes(build_paragraph_runs(lines, false)), c.runs) << c.name;
    }
    // The run carries its first fragment's format.
    TextLine line = laid_out({{"x", 10}});
    line.fragments[0].font_name = "Liberation Serif";
    line.fragments[0].color = "112233";
    line.fragments[0].italic = true;
    const std::vector<TextLine> one = {line};
    EXPECT_EQ(build_paragraph_runs(one, false),
              (std::vector<ParagraphRun>{{"x", "Liberation Serif", "112233", 10, false, true}}));
}

}  // namespace
}  // namespace ondrel::docs::pdf
