// The JSON and MessagePack form of a window of cells and of a workbook preview. A run writes every
// key; a run's size that is not finite is written as null and reads back as NaN.
#include "serde/dsl.hpp"
#include "sheets/api/cell_window.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

const serde::Codec& serde_codec(const SizeRange*) {
    static const auto codec = record<SizeRange>("SizeRange")
                                  .field("first", &SizeRange::first)
                                  .field("last", &SizeRange::last)
                                  .field("size", &SizeRange::size, null_as_nan);
    return codec;
}

const serde::Codec& serde_codec(const HiddenRange*) {
    static const auto codec = record<HiddenRange>("HiddenRange")
                                  .field("first", &HiddenRange::first)
                                  .field("last", &HiddenRange::last);
    return codec;
}

const serde::Codec& serde_codec(const SheetWindow*) {
    static const auto codec = record<SheetWindow>("SheetWindow")
                                  .field("row0", &SheetWindow::row0)
                                  .field("rows", &SheetWindow::rows)
                                  .field("total_rows", &SheetWindow::total_rows)
                                  .field("max_col", &SheetWindow::max_col)
                                  .field("column_width_ranges", &SheetWindow::column_width_ranges, if_not_empty)
                                  .field("row_height_ranges", &SheetWindow::row_height_ranges, if_not_empty)
                                  .field("hidden_column_ranges", &SheetWindow::hidden_column_ranges, if_not_empty)
                                  .field("hidden_row_ranges", &SheetWindow::hidden_row_ranges, if_not_empty)
                                  .field("cell_formats", &SheetWindow::cell_formats, if_not_empty)
                                  .field("data_tables", &SheetWindow::data_tables, if_set)
                                  .field("sheet_structures", &SheetWindow::sheet_structures, if_set);
    return codec;
}

const serde::Codec& serde_codec(const WorkbookPreview*) {
    static const auto codec = record<WorkbookPreview>("WorkbookPreview")
                                  .field("workbook", &WorkbookPreview::workbook)
                                  .field("preview_sheet", &WorkbookPreview::preview_sheet, usize)
                                  .field("preview_total_rows", &WorkbookPreview::preview_total_rows)
                                  .field("named_ranges_cortados", &WorkbookPreview::named_ranges_cortados);
    return codec;
}

}  // namespace ondrel::sheets
