#include "sheets/model/cell_ref.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ondrel::sheets {
namespace {

TEST(CellRef, SingleCells) {
    const struct {
        std::string text;
        std::optional<CellPos> want;
    } cases[] = {
        {"A1", CellPos{0, 0}},
        {"$B$3", CellPos{2, 1}},
        {"b3", CellPos{2, 1}},
        {"  C10 \t", CellPos{9, 2}},
        {"$$C$$10", CellPos{9, 2}},
        {"XFD1048576", CellPos{1048575, 16383}},
        {"ZZZZ1", CellPos{0, 475253}},
        {"A4294967295", CellPos{4294967294u, 0}},
        {"A0", std::nullopt},
        {"A", std::nullopt},
        {"1", std::nullopt},
        {"A1B", std::nullopt},
        {"A-1", std::nullopt},
        {"A 1", std::nullopt},
        {"Plan1!A1", std::nullopt},
        {"A4294967296", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_sheet_cell_ref(c.text), c.want) << c.text;
}

TEST(CellRef, SqrefLists) {
    const struct {
        std::string text;
        std::vector<SqrefRange> want;
    } cases[] = {
        {"A1:B2 D4", {{0, 1, 0, 1}, {3, 3, 3, 3}}},
        {"B2:A1", {{0, 1, 0, 1}}},
        {"A1:B2,,C3", {{0, 1, 0, 1}, {2, 2, 2, 2}}},
        {"A1:B2:C3", {}},
        {"x A1", {{0, 0, 0, 0}}},
        {"\tA1\r\nB2 ", {{0, 0, 0, 0}, {1, 1, 1, 1}}},
        {"ZZZZ1:ZZZZ2", {{0, 1, 65535, 65535}}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_sqref_ranges(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace ondrel::sheets
