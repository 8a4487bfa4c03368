// The JSON and MessagePack form of a worksheet: one descriptor line per key, in key order.
//
// Lists and maps are written only when they hold something, optional members only when present,
// the visibility only when the sheet is not visible and `rows_loaded` only as true. The five raw
// XML blocks stay in the back end: never written, and empty in a sheet read back.
#include "serde/dsl.hpp"
#include "sheets/model/sheet.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

namespace {

// The shared row list travels as a plain array of rows; a sheet being read owns its fresh list,
// so appending never copies.
class RowListCodec final : public serde::ListCodec {
public:
    RowListCodec() : ListCodec(&serde::CodecOf<Row>::get, sizeof(Row)) {}
    std::size_t size(const void* l) const override { return rows(l).size(); }
    const void* at(const void* l, std::size_t i) const override { return &rows(l).get()[i]; }
    void* append(void* l) const override { return &static_cast<RowList*>(l)->make_mut().emplace_back(); }
    void reserve(void* l, std::size_t n) const override { static_cast<RowList*>(l)->make_mut().reserve(n); }

private:
    static const RowList& rows(const void* l) { return *static_cast<const RowList*>(l); }
};

const serde::Codec& row_list_codec() {
    static const RowListCodec codec;
    return codec;
}

}  // namespace

const serde::Codec& serde_codec(const SheetVisibility*) {
    static const auto codec = unit_enum<SheetVisibility>("SheetVisibility", wire_names<SheetVisibility>());
    return codec;
}

const serde::Codec& serde_codec(const Sheet*) {
    static const auto codec = record<Sheet>("Sheet")
                                  .field("name", &Sheet::name)
                                  .field("rows", &Sheet::rows, &row_list_codec)
                                  .field("max_col", &Sheet::max_col, usize)
                                  .field("merges", &Sheet::merges, if_not_empty)
                                  .field("conditional_formats", &Sheet::conditional_formats, if_not_empty)
                                  .field("auto_filter", &Sheet::auto_filter, if_set)
                                  .field("sort_state", &Sheet::sort_state, if_set)
                                  .field("charts", &Sheet::charts, if_not_empty)
                                  .field("data_validations", &Sheet::data_validations, if_not_empty)
                                  .field("protection", &Sheet::protection, if_set)
                                  .field("page_setup", &Sheet::page_setup, if_set)
                                  .field("frozen_pane", &Sheet::frozen_pane, if_set)
                                  .field("show_gridlines", &Sheet::show_gridlines, if_set)
                                  .field("active_cell", &Sheet::active_cell, if_set)
                                  .field("column_widths", &Sheet::column_widths, if_not_empty)
                                  .field("row_heights", &Sheet::row_heights, if_not_empty)
                                  .field("default_row_height", &Sheet::default_row_height, if_set)
                                  .field("cell_comments", &Sheet::cell_comments, if_not_empty)
                                  .field("threaded_comments", &Sheet::threaded_comments, if_not_empty)
                                  .field("sparklines", &Sheet::sparklines, if_not_empty)
                                  .field("column_outline_levels", &Sheet::column_outline_levels, if_not_empty)
                                  .field("row_outline_levels", &Sheet::row_outline_levels, if_not_empty)
                                  .field("column_collapsed", &Sheet::column_collapsed, if_not_empty)
                                  .field("row_collapsed", &Sheet::row_collapsed, if_not_empty)
                                  .field("column_hidden", &Sheet::column_hidden, if_not_empty)
                                  .field("row_hidden", &Sheet::row_hidden, if_not_empty)
                                  .field("column_formats", &Sheet::column_formats, if_not_empty)
                                  .field("row_formats", &Sheet::row_formats, if_not_empty)
                                  .field("pivot_tables", &Sheet::pivot_tables, if_not_empty)
                                  .field("tables", &Sheet::tables, if_not_empty)
                                  .field("visibility", &Sheet::visibility, defaulted | skip_if_default)
                                  .field("tab_color", &Sheet::tab_color, if_set)
                                  .field("zoom", &Sheet::zoom, if_set)
                                  .field("drawing_objects", &Sheet::drawing_objects, if_not_empty)
                                  .field("rows_loaded", &Sheet::rows_loaded, if_true)
                                  .field("source_name", &Sheet::source_name, if_set);
    return codec;
}

}  // namespace ondrel::sheets
