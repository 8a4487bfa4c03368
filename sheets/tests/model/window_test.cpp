#include "sheets/api/cell_window.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/api/memory_estimate.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ondrel::sheets {
namespace {

Sheet sheet_with_grid(std::uint32_t rows, std::uint32_t cols, const FormatHandle& format = nullptr) {
    Sheet s = new_sheet("Dados");
    auto& list = s.rows.make_mut();
    for (std::uint32_t r = 0; r < rows; ++r) {
        Row row;
        for (std::uint32_t c = 0; c < cols; ++c) {
            Cell cell(CellValue::number(r * 1000.0 + c));
            cell.format = format;
            row.cells.push_back(std::move(cell));
        }
        list.push_back(std::move(row));
    }
    s.max_col = cols;
    return s;
}

template <class F>
CellFormat with(F set) {
    CellFormat f;
    set(f);
    return f;
}

DataTable table(const char* sheet, const char* range, const char* r1) {
    DataTable t;
    t.sheet = sheet;
    t.range = range;
    t.r1 = r1;
    return t;
}

NamedRange named(const char* name, const char* range, std::optional<std::uint32_t> local, bool hidden,
                 const char* extra) {
    NamedRange n;
    n.name = name;
    n.range = range;
    n.local_sheet_id = local;
    n.hidden = hidden;
    n.extra_attrs_xml = extra;
    return n;
}

class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : name_(name) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvGuard() { unsetenv(name_); }

private:
    const char* name_;
};

TEST(CellWindow, CutsRowsAndKeepsColumnPositions) {
    Sheet s = sheet_with_grid(100, 12);
    s.rows.make_mut()[15].cells.resize(4);
    s.column_widths = {{2, 12.0}, {3, 12.0}, {4, 12.0}, {6, 12.0}, {7, 9.5}, {9, 1.0}};
    s.column_hidden = {{1, true}, {9, true}};
    s.row_heights = {{10, 20.0}, {11, 20.0}, {50, 30.0}};
    s.row_hidden = {{29, true}, {30, true}};

    const SheetWindow w = read_cell_window(s, 10, 5, 20, 3);
    EXPECT_EQ(w.row0, 10u);
    EXPECT_EQ(w.total_rows, 100u);
    EXPECT_EQ(w.max_col, 12u);
    ASSERT_EQ(w.rows.size(), 20u);
    EXPECT_EQ(w.rows[0].cells.size(), 8u);
    EXPECT_EQ(w.rows[5].cells.size(), 4u);  // row 15 is shorter
    EXPECT_EQ(w.rows[19].cells[7].value, CellValue::number(29007));
    EXPECT_EQ(w.column_width_ranges,
              (std::vector<SizeRange>{{2, 4, 12.0}, {6, 6, 12.0}, {7, 7, 9.5}}));
    EXPECT_EQ(w.hidden_column_ranges, (std::vector<HiddenRange>{{1, 1}}));
    EXPECT_EQ(w.row_height_ranges, (std::vector<SizeRange>{{10, 11, 20.0}}));
    EXPECT_EQ(w.hidden_row_ranges, (std::vector<HiddenRange>{{29, 29}}));
    EXPECT_TRUE(w.cell_formats.empty());
    EXPECT_FALSE(w.data_tables || w.sheet_structures);
}

TEST(CellWindow, BeyondTheLastRowAndSaturation) {
    Sheet s = sheet_with_grid(5, 3);
    s.column_widths = {{0, 8.0}};
    s.row_heights = {{1, 3.0}};
    SheetWindow w = read_cell_window(s, 40, 0, 10, 2);
    EXPECT_EQ(w.row0, 5u);
    EXPECT_TRUE(w.rows.empty());
    EXPECT_TRUE(w.row_height_ranges.empty());
    EXPECT_EQ(w.column_width_ranges, (std::vector<SizeRange>{{0, 0, 8.0}}));

    w = read_cell_window(s, 4294967290u, 4294967290u, 100, 100);
    EXPECT_EQ(w.row0, 5u);
    EXPECT_TRUE(w.rows.empty());
    EXPECT_EQ(w.column_width_ranges.size(), 1u);
}

TEST(CellWindow, RangesOfSizesAndHiddenIndices) {
    const IndexMap<double> widths{{2, 12.0}, {3, 12.0}, {4, 12.0}, {6, 12.0}, {7, 9.5}};
    EXPECT_EQ(size_ranges(widths, 0, 11), (std::vector<SizeRange>{{2, 4, 12.0}, {6, 6, 12.0}, {7, 7, 9.5}}));
    EXPECT_EQ(size_ranges(widths, 3, 7), (std::vector<SizeRange>{{3, 4, 12.0}, {6, 6, 12.0}}));
    const IndexMap<double> signed_zero{{0, 0.0}, {1, -0.0}};
    EXPECT_EQ(size_ranges(signed_zero, 0, 2).size(), 2u);  // equal sizes merge only bit for bit
    const IndexMap<double> top{{4294967294u, 1.0}};
    EXPECT_EQ(size_ranges(top, 0, 4294967295u), (std::vector<SizeRange>{{4294967294u, 4294967294u, 1.0}}));

    const IndexMap<bool> hidden{{5, true}, {6, false}, {7, true}, {8, true}};
    EXPECT_EQ(hidden_ranges(hidden, 0, 20), (std::vector<HiddenRange>{{5, 5}, {7, 8}}));
    EXPECT_TRUE(hidden_ranges(hidden, 9, 20).empty());
}

TEST(CellWindow, FormatTableSendsEachRecordOnce) {
    const FormatHandle shared = make_format(with([](CellFormat& f) { f.bold = true; f.num_format = "0.00"; }));
    Sheet s = sheet_with_grid(100, 10, shared);
    SheetWindow w = read_cell_window(s, 0, 0, 100, 10);
    ASSERT_EQ(build_window_wire_cell_formats(w), 1u);
    EXPECT_EQ(w.cell_formats[0], shared->format);
    for (const Row& row : w.rows) {
        for (const Cell& c : row.cells) {
            ASSERT_TRUE(c.format);
            EXPECT_EQ(c.format->format_id, 0u);
            EXPECT_EQ(c.format->format, CellFormat{});
        }
    }
    // The sheet itself keeps full formats, and a second build changes nothing.
    EXPECT_EQ(s.rows->at(0).cells[0].format, shared);
    const FormatHandle first = w.rows[0].cells[0].format;
    EXPECT_EQ(build_window_wire_cell_formats(w), 1u);
    EXPECT_EQ(w.rows[0].cells[0].format, first);

    // Equal formats held in two records are two entries; unformatted and indexed cells stay.
    Sheet t = sheet_with_grid(1, 4);
    auto& cells = t.rows.make_mut()[0].cells;
    cells[0].format = make_format(with([](CellFormat& f) { f.italic = true; }));
    cells[1].format = make_format(with([](CellFormat& f) { f.italic = true; }));
    cells[2].format = make_format_index(9);
    SheetWindow v = read_cell_window(t, 0, 0, 1, 4);
    EXPECT_EQ(build_window_wire_cell_formats(v), 2u);
    EXPECT_EQ(v.rows[0].cells[1].format->format_id, 1u);
    EXPECT_EQ(v.rows[0].cells[2].format->format_id, 9u);
    EXPECT_FALSE(v.rows[0].cells[3].format);
}

TEST(CellWindow, FormatTableSwitch) {
    const struct {
        const char* value;
        bool on;
    } cases[] = {{nullptr, true}, {"", true},     {"  ", true},      {"1", true},  {"sim", true},
                 {"0", false},    {" OFF ", false}, {"False", false}, {"\tfalse\n", false}};
    for (const auto& c : cases) {
        EnvGuard env("ONDREL_XLSX_FORMAT_TABLE", c.value);
        EXPECT_EQ(format_table_enabled(), c.on) << (c.value ? c.value : "(unset)");
    }
}

TEST(CellWindow, PreviewCutsOneSheetAndMarksAllUnloaded) {
    EnvGuard env("ONDREL_XLSX_FORMAT_TABLE", nullptr);
    const FormatHandle shared = make_format(with([](CellFormat& f) { f.color = "FF0000"; }));
    Workbook w = default_workbook();
    w.sheets.push_back(sheet_with_grid(3, 3));
    w.sheets.back().name = "A";
    w.sheets.push_back(sheet_with_grid(300, 80, shared));
    w.sheets.back().name = "B";
    w.sheets.push_back(sheet_with_grid(2, 2));
    w.sheets.back().name = "C";
    w.named_ranges = make_named_ranges({named("x", "=A!A1", std::nullopt, false, ""),
                                        named("_xlnm._FilterDatabase", "=B!A1", 1, true, ""),
                                        named("y", "=C!A1", 2, false, "comment=\"z\"")});
    const Workbook original = w;

    auto [preview, dropped] = workbook_preview(std::move(w), 1, 200, 64, true);
    EXPECT_EQ(dropped, 1u);
    ASSERT_EQ(preview.named_ranges->size(), 2u);
    EXPECT_EQ((*preview.named_ranges)[1].extra_attrs_xml, "comment=\"z\"");
    EXPECT_EQ(preview.unread_sheets, (std::vector<std::string>{"A", "C"}));
    for (const Sheet& s : preview.sheets) EXPECT_FALSE(s.rows_loaded);
    const auto& rows = preview.sheets[1].rows.get();
    ASSERT_EQ(rows.size(), 200u);
    EXPECT_EQ(rows[199].cells.size(), 64u);
    EXPECT_EQ(preview.sheets[0].rows->size(), 3u);  // other sheets keep what they hold
    EXPECT_EQ(preview.cell_formats, (std::vector<CellFormat>{shared->format}));
    EXPECT_EQ(rows[0].cells[0].format->format_id, 0u);
    // The source's rows were never touched through the shared list.
    EXPECT_EQ(original.sheets[1].rows->at(0).cells[0].format, shared);

    auto [all_unread, none] = workbook_preview(original, 7, 200, 64, false);
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(all_unread.unread_sheets, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(all_unread.sheets[1].rows->size(), 300u);
}

TEST(CellWindow, PreviewWithoutFormatTable) {
    EnvGuard env("ONDREL_XLSX_FORMAT_TABLE", " off ");
    Workbook w = default_workbook();
    w.sheets.push_back(sheet_with_grid(10, 10, make_format(with([](CellFormat& f) { f.bold = true; }))));
    auto [preview, dropped] = workbook_preview(std::move(w), 0, 200, 64, true);
    EXPECT_EQ(dropped, 0u);
    EXPECT_TRUE(preview.cell_formats.empty());
    EXPECT_TRUE(preview.sheets[0].rows->at(0).cells[0].format->format.bold);
}

TEST(CellWindow, HiddenNamesAndDataTables) {
    NamedRangeList names = make_named_ranges({named("a", "=1", std::nullopt, false, "")});
    const NamedRangeList before = names;
    EXPECT_EQ(drop_hidden_named_ranges(names), 0u);
    EXPECT_EQ(names, before);  // the very same shared list

    Workbook w = default_workbook();
    w.data_tables = {table("Dados", "B2:C5", "A1"),
                     table("dados", "B2:C5", "A1"),
                     table("Dados", "E2:F5", "A2")};
    const auto tables = sheet_data_tables(w, "Dados");
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[1].range, "E2:F5");
}

TEST(CellWindow, FirstSheetOnlyCopy) {
    Workbook w = default_workbook();
    w.sheets.push_back(sheet_with_grid(4, 2));
    w.sheets.push_back(sheet_with_grid(4, 2));
    const Workbook light = first_sheet_only_copy(w);
    EXPECT_EQ(light.sheets[0].rows->size(), 4u);
    EXPECT_TRUE(light.sheets[0].rows_loaded);
    EXPECT_TRUE(light.sheets[1].rows.empty());
    EXPECT_FALSE(light.sheets[1].rows_loaded);
    EXPECT_EQ(w.sheets[1].rows->size(), 4u);
}

TEST(SheetClone, CopiesEverythingButRows) {
    Sheet s = sheet_with_grid(10000, 2);
    s.merges = {MergeRange{0, 0, 1, 1}};
    s.column_widths = {{1, 20.0}};
    s.tab_color = "FF00FF";
    s.print_setup_raw = "<pageSetup/>";
    Sheet copy = clone_sheet(s);
    EXPECT_TRUE(copy.rows.empty());
    EXPECT_FALSE(copy.rows_loaded);
    copy.rows = s.rows;
    copy.rows_loaded = true;
    EXPECT_EQ(copy, s);

    Sheet structures = clone_sheet(s);
    structures.merges.push_back(MergeRange{3, 3, 4, 4});
    structures.column_widths[2] = 5.0;
    EXPECT_EQ(s.merges.size(), 1u);
    EXPECT_EQ(s.column_widths.size(), 1u);

    Sheet fresh = new_sheet("Nova");
    Sheet fresh_copy = clone_sheet(fresh);
    EXPECT_FALSE(fresh_copy.rows_loaded);
    fresh_copy.rows_loaded = true;
    EXPECT_EQ(fresh_copy, fresh);
    fresh.rows_loaded = false;
    EXPECT_FALSE(clone_sheet(fresh).rows_loaded);
}

TEST(OpeningSnapshot, KeepsEverythingButTheRowsAndLeavesTheWorkbookAlone) {
    Workbook wb;
    wb.sheets.push_back(new_sheet("Dados"));
    wb.sheets.push_back(new_sheet("Vazia"));
    wb.sheets[0].rows.make_mut().resize(3);
    wb.sheets[0].rows.make_mut()[2].cells.emplace_back(CellValue::number(4));
    wb.sheets[0].merges.push_back(MergeRange{0, 0, 1, 1});
    wb.named_ranges = make_named_ranges({{"Total", "=Dados!$A$3", std::nullopt, false, ""}});
    const Workbook before = wb;

    Workbook snapshot = opening_snapshot(wb);
    EXPECT_EQ(wb, before);
    ASSERT_EQ(snapshot.sheets.size(), 2u);
    for (std::size_t i = 0; i < snapshot.sheets.size(); ++i) {
        Sheet& sheet = snapshot.sheets[i];
        EXPECT_TRUE(sheet.rows.empty()) << i;
        EXPECT_FALSE(sheet.rows.same_list(wb.sheets[i].rows)) << i;
        EXPECT_FALSE(sheet.rows_loaded) << i;
        sheet.rows = wb.sheets[i].rows;
        sheet.rows_loaded = wb.sheets[i].rows_loaded;
    }
    EXPECT_EQ(snapshot, wb);
}

TEST(MemoryEstimate, GrowsWithContent) {
    Sheet s = new_sheet("Uma aba de nome comprido");
    EXPECT_EQ(estimated_sheet_bytes(s), s.name.capacity());

    auto& rows = s.rows.make_mut();
    rows.emplace_back();
    rows.shrink_to_fit();
    const std::uint64_t one_row = estimated_sheet_bytes(s);
    EXPECT_EQ(one_row, s.name.capacity() + sizeof(Row));

    auto& cells = rows[0].cells;
    cells.reserve(2);
    cells.emplace_back(CellValue::number(1));
    const std::uint64_t with_number = estimated_sheet_bytes(s);
    EXPECT_EQ(with_number, one_row + 2 * sizeof(Cell));

    cells.emplace_back(CellValue::string("abc"));
    EXPECT_EQ(estimated_sheet_bytes(s), with_number + 3);

    const FormatHandle f = make_format(with([](CellFormat& f) {
        f.num_format = "#,##0.00 \"R$\"";
        f.font_family = "Liberation Sans";
    }));
    cells[0].format = f;
    cells[1].format = f;
    const std::uint64_t per_cell = f->format.num_format->capacity() + f->format.font_family->capacity();
    EXPECT_EQ(estimated_sheet_bytes(s), with_number + 3 + 2 * per_cell);

    const std::uint64_t before_hidden = estimated_sheet_bytes(s);
    for (std::uint32_t c = 0; c < 10; ++c) s.column_hidden[c] = true;
    EXPECT_EQ(estimated_sheet_bytes(s), before_hidden);
    s.column_widths[3] = 10.0;
    EXPECT_GT(estimated_sheet_bytes(s), before_hidden);

    Workbook w = default_workbook();
    const std::uint64_t empty_workbook = estimated_workbook_bytes(w);
    EXPECT_EQ(empty_workbook, sizeof(Workbook));
    w.sheets.reserve(1);
    w.sheets.push_back(s);
    EXPECT_EQ(estimated_workbook_bytes(w), empty_workbook + sizeof(Sheet) + estimated_sheet_bytes(s));
    w.preserved_parts.parts["xl/media/image1.png"] = Bytes(5000);
    EXPECT_GE(estimated_workbook_bytes(w), empty_workbook + sizeof(Sheet) + estimated_sheet_bytes(s) + 5000);
}

}  // namespace
}  // namespace ondrel::sheets
