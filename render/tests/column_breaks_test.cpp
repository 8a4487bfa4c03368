// Page and column breaking on block heights alone: the half-pixel tolerance, blocks taller than
// the body, keep-with-next chains, forced page and column breaks, blank pages for odd and even
// starts, balancing before a continuous section, and the extent of column separators.
#include <gtest/gtest.h>

#include "render/layout/column_breaks.hpp"

namespace ondrel::render {
namespace {

struct Case {
    const char* name;
    std::vector<double> heights;
    std::vector<std::uint8_t> keep;
    std::vector<std::uint64_t> page_breaks;
    std::vector<std::uint64_t> column_breaks;
    std::vector<PageGroup> groups;
    std::vector<std::uint64_t> section_firsts;
    std::vector<ColumnSection> sections;
    // Expected:
    std::vector<std::uint64_t> page_firsts;
    std::vector<std::uint64_t> page_sections;
    std::vector<BlockPlacement> placements;
};

PagePlan plan_of(const Case& c) {
    PaginationInput in;
    in.block_heights = c.heights;
    in.page_breaks = c.page_breaks;
    in.column_breaks = c.column_breaks;
    in.page_groups = c.groups;
    in.section_count = c.sections.size();
    in.section_first_blocks = c.section_firsts;
    in.sections = c.sections;
    in.keep_with_next = c.keep;
    return paginate_blocks(in);
}

const ColumnSection one{1, true, false};
const ColumnSection two{2, true, true};

TEST(ColumnBreaks, BlocksFillColumnsAndPages) {
    const Case cases[] = {
        {"sem grupos", {10, 20}, {}, {}, {}, {}, {}, {one}, {0}, {0}, {{0, 0}, {0, 0}}},
        {"tolerância de meio pixel", {60, 40.4, 10}, {}, {}, {}, {{0, 0, 100, 2}}, {0}, {one},
         {0, 2}, {0, 0}, {{0, 0}, {0, 60}, {0, 0}}},
        {"bloco maior que o corpo", {300, 10}, {}, {}, {}, {{0, 0, 100, 2}}, {0}, {one},
         {0, 1}, {0, 0}, {{0, 0}, {0, 0}}},
        {"manter com o próximo", {30, 30, 60}, {0, 1, 0}, {}, {}, {{0, 0, 100, 2}}, {0}, {one},
         {0, 1}, {0, 0}, {{0, 0}, {0, 0}, {0, 30}}},
        {"a coluna guarda o primeiro bloco", {30, 30, 60}, {1, 1, 0}, {}, {}, {{0, 0, 100, 2}}, {0}, {one},
         {0, 1}, {0, 0}, {{0, 0}, {0, 0}, {0, 30}}},
        {"cadeia de três", {20, 20, 20, 20, 20, 50}, {0, 0, 0, 1, 1, 0}, {}, {}, {{0, 0, 100, 2}}, {0}, {one},
         {0, 3}, {0, 0}, {{0, 0}, {0, 20}, {0, 40}, {0, 0}, {0, 20}, {0, 40}}},
        {"quebras forçadas no início", {10, 10}, {}, {0}, {0}, {{0, 0, 100, 2}}, {0}, {one},
         {0}, {0}, {{0, 0}, {0, 10}}},
        {"duas colunas", {60, 60, 60}, {}, {}, {}, {{0, 0, 100, 2}}, {0}, {two},
         {0, 2}, {0, 0}, {{0, 0}, {1, 0}, {0, 0}}},
        {"quebra de coluna", {10, 10, 10}, {}, {}, {1, 2}, {{0, 0, 100, 2}}, {0}, {two},
         {0, 2}, {0, 0}, {{0, 0}, {1, 0}, {0, 0}}},
        {"início em página ímpar", {10, 10, 10, 10}, {}, {1, 2}, {}, {{0, 0, 100, 2}, {3, 1, 100, 0}}, {0, 3},
         {one, one}, {0, 1, 2, 3, 3}, {0, 0, 0, 0, 1}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {"grupo vazio no início", {}, {}, {}, {}, {{0, 0, 100, 2}}, {0}, {one}, {0}, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PagePlan plan = plan_of(c);
        EXPECT_EQ(plan.page_first_blocks, c.page_firsts);
        EXPECT_EQ(plan.page_sections, c.page_sections);
        EXPECT_EQ(plan.placements, c.placements);
        EXPECT_EQ(plan.separators.size(), plan.page_first_blocks.size());
    }
}

TEST(ColumnBreaks, ColumnsBalanceBeforeAContinuousSection) {
    Case c{"equilíbrio", {10, 10, 10, 10, 5}, {}, {}, {}, {{0, 0, 100, 2}}, {0, 4}, {two, one}, {}, {}, {}};
    PagePlan plan = plan_of(c);
    EXPECT_EQ(plan.placements,
              (std::vector<BlockPlacement>{{0, 0}, {0, 10}, {1, 0}, {1, 10}, {0, 20}}));
    EXPECT_EQ(plan.separators, (std::vector<std::vector<ColumnSeparator>>{{{0, 0, 20}}}));

    // A forced column break inside the section, or no section after it, leaves it unbalanced.
    c.column_breaks = {1};
    plan = plan_of(c);
    EXPECT_EQ(plan.placements[1], (BlockPlacement{1, 0}));
    EXPECT_EQ(plan.placements[3], (BlockPlacement{1, 20}));
    c.column_breaks = {};
    c.section_firsts = {0};
    c.sections = {two};
    plan = plan_of(c);
    EXPECT_EQ(plan.placements[3], (BlockPlacement{0, 30}));

    // Uneven blocks: the target grows until the third column is not needed.
    Case uneven{"alvo", {30, 10, 25}, {}, {}, {}, {{0, 0, 100, 2}}, {0, 3}, {two, one}, {}, {}, {}};
    plan = plan_of(uneven);
    EXPECT_EQ(plan.placements, (std::vector<BlockPlacement>{{0, 0}, {1, 0}, {1, 10}}));
}

TEST(ColumnBreaks, SeparatorsRunToTheBodyFootOnFullPages) {
    std::vector<double> heights(7, 30);
    Case c{"separadores", heights, {}, {}, {}, {{0, 0, 100, 2}}, {0}, {two}, {}, {}, {}};
    const PagePlan plan = plan_of(c);
    EXPECT_EQ(plan.page_first_blocks, (std::vector<std::uint64_t>{0, 6}));
    EXPECT_EQ(plan.separators, (std::vector<std::vector<ColumnSeparator>>{{{0, 0, 100}}, {{0, 0, 30}}}));
}

TEST(ColumnBreaks, PerColumnHeightsDecideTheFit) {
    const std::unordered_map<std::uint64_t, std::vector<double>> heights{{1, {80, 40}}};
    const std::vector<double> blocks{30, 80, 50};
    const std::vector<PageGroup> groups{{0, 0, 100, 2}};
    const std::vector<std::uint64_t> firsts{0};
    const std::vector<ColumnSection> sections{{2, false, false}};
    PaginationInput in;
    in.block_heights = blocks;
    in.page_groups = groups;
    in.section_count = 1;
    in.section_first_blocks = firsts;
    in.sections = sections;
    in.column_heights = &heights;
    const PagePlan plan = paginate_blocks(in);
    // Block 1 moves to column 1, where it is 40 high, and block 2 fits under it.
    EXPECT_EQ(plan.placements, (std::vector<BlockPlacement>{{0, 0}, {1, 0}, {1, 40}}));
}

}  // namespace
}  // namespace ondrel::render
