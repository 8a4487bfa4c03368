// Resolving the format indexes that cells received over IPC carry, before a save.
#include "sheets/api/cell_window.hpp"
#include "sheets/api/construction.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets {
namespace {

CellFormat format_with_size(double size) {
    CellFormat f;
    f.font_size = size;
    return f;
}

// One sheet whose first row holds cells naming the given indexes, with a table of `entries`.
Workbook workbook_naming(std::vector<std::uint32_t> indexes, std::size_t entries) {
    Workbook wb = api::new_workbook();
    Row row;
    for (std::uint32_t id : indexes) row.cells.emplace_back().format = make_format_index(id);
    wb.sheets[0].rows.make_mut().push_back(std::move(row));
    for (std::size_t i = 0; i < entries; ++i) wb.cell_formats.push_back(format_with_size(static_cast<double>(i + 10)));
    return wb;
}

struct Mismatch {
    const char* what;
    std::vector<std::uint32_t> indexes;
    std::size_t entries;
    const char* message;
};

class FormatRefMismatch : public testing::TestWithParam<Mismatch> {};

TEST_P(FormatRefMismatch, StopsTheSaveWithTheTableMessageAndChangesNothing) {
    Workbook wb = workbook_naming(GetParam().indexes, GetParam().entries);
    const Workbook before = wb;
    const auto result = resolve_cell_format_refs(wb);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), GetParam().message);
    EXPECT_EQ(wb, before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatRefMismatch,
    testing::Values(
        Mismatch{"index equal to the table length", {0, 5}, 5,
                 "tabela de formatos do fio inconsistente: célula referencia format_id=5, mas `Workbook::cell_formats` "
                 "tem 5 entrada(s) — o payload da IPC perdeu (ou nunca mandou) a tabela de estilos"},
        Mismatch{"any index with an empty table", {0}, 0,
                 "tabela de formatos do fio inconsistente: célula referencia format_id=0, mas `Workbook::cell_formats` "
                 "tem 0 entrada(s) — o payload da IPC perdeu (ou nunca mandou) a tabela de estilos"}));

TEST(FormatRefs, EachIndexBecomesItsEntryAndCellsNamingOneIndexShareIt) {
    Workbook wb = workbook_naming({4, 0, 4}, 5);
    wb.sheets[0].rows.make_mut()[0].cells.emplace_back().format = make_format(format_with_size(99));
    const auto replaced = resolve_cell_format_refs(wb);
    ASSERT_TRUE(replaced.has_value()) << replaced.error().message();
    EXPECT_EQ(*replaced, 3u);
    EXPECT_TRUE(wb.cell_formats.empty());
    const auto& cells = wb.sheets[0].rows.get()[0].cells;
    EXPECT_EQ(cells[0].format->format, format_with_size(14));
    EXPECT_EQ(cells[1].format->format, format_with_size(10));
    EXPECT_FALSE(cells[0].format->format_id);
    EXPECT_EQ(cells[0].format, cells[2].format);
    EXPECT_EQ(cells[3].format->format, format_with_size(99));
}

TEST(FormatRefs, RowsSharedWithAnotherHolderAreCopiedOnlyWhereSomethingChanges) {
    Workbook wb = workbook_naming({1}, 2);
    wb.sheets.push_back(new_sheet("Sem índices"));
    wb.sheets[1].rows.make_mut().emplace_back().cells.emplace_back(CellValue::number(1));
    const Workbook snapshot = wb;
    ASSERT_TRUE(resolve_cell_format_refs(wb).has_value());
    EXPECT_EQ(snapshot.sheets[0].rows.get()[0].cells[0].format->format_id, 1u);
    EXPECT_FALSE(wb.sheets[0].rows.same_list(snapshot.sheets[0].rows));
    EXPECT_TRUE(wb.sheets[1].rows.same_list(snapshot.sheets[1].rows));
}

}  // namespace
}  // namespace ondrel::sheets
