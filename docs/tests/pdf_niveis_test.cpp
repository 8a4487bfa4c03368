// Heading and list levels over the whole document, and paragraphs split by a page break joined.
#include <gtest/gtest.h>

#include "docs/pdf/reconstrucao.hpp"
#include "docs/tests/pdf_reconstrucao_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::fragment;
using testing::line_of;

constexpr float kBodySize = 11;

AssembledBlock paragraph_of(std::string text, float size = kBodySize) {
    return {AssembledBlock::Paragraph{{line_of(fragment(std::move(text), 72, 300, 100, size))}}};
}

AssembledBlock item_at(float marker_x, bool ordered = false) {
    TextLine line = line_of(fragment("\u2022", marker_x, marker_x + 5, 100));
    line.fragments.push_back(fragment("item", marker_x + 10, 300, 100));
    return {AssembledBlock::ListItem{{line}, marker_x, ordered}};
}

// "H2" a heading of level 2, "P" a paragraph, "L1" a list item of level 1, "T" a table, "I" an image.
std::vector<std::string> levels(const std::vector<ImportedBlock>& blocks) {
    std::vector<std::string> out;
    for (const ImportedBlock& block : blocks) {
        std::visit(
            [&](const auto& b) {
                using T = std::decay_t<decltype(b)>;
                if constexpr (std::is_same_v<T, ImportedBlock::Heading>) out.push_back("H" + std::to_string(b.level));
                if constexpr (std::is_same_v<T, ImportedBlock::Paragraph>) out.push_back("P");
                if constexpr (std::is_same_v<T, ImportedBlock::ListItem>) out.push_back("L" + std::to_string(b.level));
                if constexpr (std::is_same_v<T, ImportedBlock::Table>) out.push_back("T");
                if constexpr (std::is_same_v<T, ImageBlock>) out.push_back("I");
            },
            block.value);
    }
    return out;
}

TEST(PdfBlockLevels, HeadingAndListLevels) {
    struct Case {
        std::string name;
        std::vector<AssembledBlock> blocks;
        std::vector<std::string> levels;
    };
    const Case cases[] = {
        {"24, 18 and 14 pt headings wherever they stand",
         {paragraph_of("Três", 14), paragraph_of("corpo"), paragraph_of("Um", 24), paragraph_of("Dois", 18)},
         {"H3", "P", "H1", "H2"}},
        {"17.8 pt shares a level with 18, 17.6 pt makes its own",
         {paragraph_of("a", 24), paragraph_of("b", 18), paragraph_of("c", 17.8f), paragraph_of("d", 17.6f),
          paragraph_of("e", 14)},
         {"H1", "H2", "H2", "H3", "H4"}},
        {"the sixth and seventh sizes share level 6",
         {paragraph_of("a", 30), paragraph_of("b", 28), paragraph_of("c", 26), paragraph_of("d", 24),
          paragraph_of("e", 22), paragraph_of("f", 20), paragraph_of("g", 18)},
         {"H1", "H2", "H3", "H4", "H5", "H6", "H6"}},
        {"a heading from the body size: 12.65 pt is one, 12.5 pt is not",
         {paragraph_of("a", 12.7f), paragraph_of("b", 12.5f)},
         {"H1", "P"}},
        {"markers at 72, 75, 90, 108 and 86",
         {item_at(72), item_at(75), item_at(90), item_at(108), item_at(86)},
         {"L0", "L0", "L1", "L2", "L1"}},
        {"two lists apart are levelled apart",
         {item_at(72), item_at(90), paragraph_of("meio"), item_at(90), item_at(108)},
         {"L0", "L1", "P", "L0", "L1"}},
        {"tables and images pass through",
         {{AssembledBlock::Table{}}, {ImageBlock{0, 1, 10, 20}}},
         {"T", "I"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(levels(finish_blocks(c.blocks, kBodySize)), c.levels) << c.name;
    }

    std::vector<AssembledBlock> deep;
    for (int i = 0; i < 10; ++i) deep.push_back(item_at(72.0f + 18.0f * static_cast<float>(i)));
    EXPECT_EQ(levels(finish_blocks(deep, kBodySize)),
              (std::vector<std::string>{"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L8"}));
}

TEST(PdfBlockLevels, ListItemsLoseTheirMarker) {
    const auto blocks = finish_blocks({item_at(72, true)}, kBodySize);
    const auto& item = std::get<ImportedBlock::ListItem>(blocks.at(0).value);
    EXPECT_TRUE(item.ordered);
    ASSERT_EQ(item.runs.size(), 1u);
    EXPECT_EQ(item.runs[0].text, "item");
}

ImportedBlock paragraph_runs(std::vector<std::string> texts) {
    ImportedBlock::Paragraph p;
    for (std::string& text : texts) p.runs.push_back({.text = std::move(text)});
    return {std::move(p)};
}

// Each block's runs joined, with its kind letter.
std::vector<std::string> texts(const std::vector<ImportedBlock>& blocks) {
    std::vector<std::string> out;
    for (const ImportedBlock& block : blocks) {
        std::string text = std::holds_alternative<ImportedBlock::Paragraph>(block.value) ? "P:" : "H:";
        std::visit(
            [&](const auto& b) {
                if constexpr (requires { b.runs; }) {
                    for (const ParagraphRun& run : b.runs) text += run.text;
                }
            },
            block.value);
        out.push_back(text);
    }
    return out;
}

TEST(PdfSplitParagraphs, JoinedWhenTheSentenceContinues) {
    struct Case {
        std::string name;
        std::vector<ImportedBlock> blocks;
        std::vector<std::string> texts;
    };
    const ImportedBlock heading{ImportedBlock::Heading{1, {{.text = "foi positivo"}}}};
    const Case cases[] = {
        {"a word, then a small letter", {paragraph_runs({"o resultado"}), paragraph_runs({"foi positivo"})},
         {"P:o resultado foi positivo"}},
        {"a full stop", {paragraph_runs({"o resultado."}), paragraph_runs({"foi positivo"})},
         {"P:o resultado.", "P:foi positivo"}},
        {"a capital", {paragraph_runs({"o resultado"}), paragraph_runs({"Foi positivo"})},
         {"P:o resultado", "P:Foi positivo"}},
        {"a comma, then a non-ASCII small letter", {paragraph_runs({"o resultado,"}), paragraph_runs({"é bom"})},
         {"P:o resultado, é bom"}},
        {"trailing spaces are not the last character", {paragraph_runs({"2026  "}), paragraph_runs({"depois"})},
         {"P:2026   depois"}},
        {"a leading space is not skipped", {paragraph_runs({"o resultado"}), paragraph_runs({" foi"})},
         {"P:o resultado", "P: foi"}},
        {"a heading beginning with a small letter", {paragraph_runs({"o resultado"}), heading},
         {"P:o resultado", "H:foi positivo"}},
        {"three parts join into one",
         {paragraph_runs({"um"}), paragraph_runs({"dois"}), paragraph_runs({"três"})},
         {"P:um dois três"}},
        {"an empty paragraph takes no join", {paragraph_runs({}), paragraph_runs({"dois"})}, {"P:", "P:dois"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(texts(join_split_paragraphs(c.blocks)), c.texts) << c.name;
    }
}

}  // namespace
}  // namespace ondrel::docs::pdf
