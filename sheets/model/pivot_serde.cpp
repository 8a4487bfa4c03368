// The JSON and MessagePack form of pivot tables, their field models, refresh layouts and layout
// snapshots, the source data and update request that the front end sends to compute a pivot,
// and the computed answer: one descriptor line per key, in key order.
//
// The source comes in two shapes, column-wise (tried first) and row-wise, told apart only by
// reading; the column-wise shape is refused past the rows of a sheet, since every record is
// built from it at once. Captions start from their Portuguese defaults and take what is given.
#include "serde/dsl.hpp"
#include "sheets/model/pivot.hpp"

#include <string>

namespace ondrel::sheets {

using namespace serde::dsl;

namespace {

bool rows_within_a_sheet(const PivotSourceColumns& source, std::string& message) {
    if (source.rows <= kMaxPivotSourceRows) return true;
    message = "origem da tabela dinâmica com " + std::to_string(source.rows) + " linhas; o máximo é " +
              std::to_string(kMaxPivotSourceRows);
    return false;
}

}  // namespace

const serde::Codec& serde_codec(const PivotAgg*) {
    static const auto codec = unit_enum<PivotAgg>("PivotAgg", wire_names<PivotAgg>());
    return codec;
}

const serde::Codec& serde_codec(const PivotSlot*) {
    static const auto codec = unit_enum<PivotSlot>("PivotSlot", wire_names<PivotSlot>());
    return codec;
}

const serde::Codec& serde_codec(const PivotRefreshBlocker*) {
    static const auto codec = unit_enum<PivotRefreshBlocker>("PivotRefreshBlocker", wire_names<PivotRefreshBlocker>());
    return codec;
}

const serde::Codec& serde_codec(const PivotRefreshDataField*) {
    static const auto codec = record<PivotRefreshDataField>("PivotRefreshDataField")
                                  .field("field", &PivotRefreshDataField::field)
                                  .field("agg", &PivotRefreshDataField::agg);
    return codec;
}

const serde::Codec& serde_codec(const PivotColSlot*) {
    static const auto codec =
        record<PivotColSlot>("PivotColSlot").field("slot", &PivotColSlot::slot).field("data", &PivotColSlot::data);
    return codec;
}

const serde::Codec& serde_codec(const PivotRefreshLayout*) {
    static const auto codec = record<PivotRefreshLayout>("PivotRefreshLayout")
                                  .field("location", &PivotRefreshLayout::location)
                                  .field("first_data_row", &PivotRefreshLayout::first_data_row)
                                  .field("first_data_col", &PivotRefreshLayout::first_data_col)
                                  .field("source_sheet", &PivotRefreshLayout::source_sheet)
                                  .field("source_ref", &PivotRefreshLayout::source_ref)
                                  .field("row_field", &PivotRefreshLayout::row_field)
                                  .field("col_field", &PivotRefreshLayout::col_field, skip_if_none)
                                  .field("data_fields", &PivotRefreshLayout::data_fields)
                                  .field("rows", &PivotRefreshLayout::rows)
                                  .field("cols", &PivotRefreshLayout::cols);
    return codec;
}

const serde::Codec& serde_codec(const PivotDataFieldModel*) {
    static const auto codec = record<PivotDataFieldModel>("PivotDataFieldModel")
                                  .field("field", &PivotDataFieldModel::field)
                                  .field("agg", &PivotDataFieldModel::agg, defaulted)
                                  .field("name", &PivotDataFieldModel::name);
    return codec;
}

const serde::Codec& serde_codec(const PivotPageFieldModel*) {
    static const auto codec = record<PivotPageFieldModel>("PivotPageFieldModel")
                                  .field("field", &PivotPageFieldModel::field)
                                  .field("selected", &PivotPageFieldModel::selected, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const PivotHiddenItemsModel*) {
    static const auto codec = record<PivotHiddenItemsModel>("PivotHiddenItemsModel")
                                  .field("field", &PivotHiddenItemsModel::field)
                                  .field("items", &PivotHiddenItemsModel::items);
    return codec;
}

const serde::Codec& serde_codec(const PivotModel*) {
    static const auto codec = record<PivotModel>("PivotModel")
                                  .field("fields", &PivotModel::fields)
                                  .field("rows", &PivotModel::rows, if_not_empty)
                                  .field("cols", &PivotModel::cols, if_not_empty)
                                  .field("data", &PivotModel::data, if_not_empty)
                                  .field("pages", &PivotModel::pages, if_not_empty)
                                  .field("hidden", &PivotModel::hidden, if_not_empty)
                                  .field("compact", &PivotModel::compact, if_true)
                                  .field("outline", &PivotModel::outline, if_true)
                                  .field("no_subtotals", &PivotModel::no_subtotals, if_not_empty)
                                  .field("order", &PivotModel::order, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const PivotAxisItemSnapshot*) {
    static const auto codec = record<PivotAxisItemSnapshot>("PivotAxisItemSnapshot")
                                  .field("t", &PivotAxisItemSnapshot::t, if_not_empty)
                                  .field("r", &PivotAxisItemSnapshot::r, defaulted | skip_if_default)
                                  .field("i", &PivotAxisItemSnapshot::i, defaulted | skip_if_default)
                                  .field("x", &PivotAxisItemSnapshot::x, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const PivotLayoutSnapshot*) {
    static const auto codec = record<PivotLayoutSnapshot>("PivotLayoutSnapshot")
                                  .field("location", &PivotLayoutSnapshot::location)
                                  .field("first_header_row", &PivotLayoutSnapshot::first_header_row)
                                  .field("first_data_row", &PivotLayoutSnapshot::first_data_row)
                                  .field("first_data_col", &PivotLayoutSnapshot::first_data_col)
                                  .field("page_rows", &PivotLayoutSnapshot::page_rows, defaulted)
                                  .field("row_items", &PivotLayoutSnapshot::row_items)
                                  .field("col_items", &PivotLayoutSnapshot::col_items)
                                  .field("field_items", &PivotLayoutSnapshot::field_items);
    return codec;
}

// The parts read from a package and the flag of a pivot kept unread stay in the back end.
const serde::Codec& serde_codec(const PivotTable*) {
    static const auto codec = record<PivotTable>("PivotTable")
                                  .field("id", &PivotTable::id)
                                  .field("name", &PivotTable::name, skip_if_none)
                                  .field("source_range", &PivotTable::source_range)
                                  .field("target_cell", &PivotTable::target_cell)
                                  .field("rows", &PivotTable::rows, if_not_empty)
                                  .field("cols", &PivotTable::cols, if_not_empty)
                                  .field("values", &PivotTable::values, if_not_empty)
                                  .field("value_aggs", &PivotTable::value_aggs, if_not_empty)
                                  .field("created_in_app", &PivotTable::created_in_app, if_true)
                                  .field("refresh_layout", &PivotTable::refresh_layout, if_set)
                                  .field("refresh_blocker", &PivotTable::refresh_blocker, if_set)
                                  .field("model", &PivotTable::model, if_set)
                                  .field("layout", &PivotTable::layout, if_set)
                                  .field("area", &PivotTable::area, if_set);
    return codec;
}

const serde::Codec& serde_codec(const PivotSource*) {
    static const auto codec = record<PivotSource>("PivotSource")
                                  .field("headers", &PivotSource::headers)
                                  .field("records", &PivotSource::records);
    return codec;
}

const serde::Codec& serde_codec(const PivotSourceColumn*) {
    static const auto codec = record<PivotSourceColumn>("PivotSourceColumn")
                                  .field("values", &PivotSourceColumn::values)
                                  .field("idx", &PivotSourceColumn::idx);
    return codec;
}

const serde::Codec& serde_codec(const PivotSourceColumns*) {
    static const auto codec = record<PivotSourceColumns>("PivotSourceColumns")
                                  .field("headers", &PivotSourceColumns::headers)
                                  .field("rows", &PivotSourceColumns::rows)
                                  .field("columns", &PivotSourceColumns::columns)
                                  .check<&rows_within_a_sheet>();
    return codec;
}

const serde::Codec& serde_codec(const OrigemNoFio*) {
    static const auto codec = enum_of<OrigemNoFio>("OrigemNoFio", untagged()).variant("columns").variant("rows");
    return codec;
}

const serde::Codec& serde_codec(const PivotCaptions*) {
    static const auto codec = record<PivotCaptions>("PivotCaptions")
                                  .field("grand_total", &PivotCaptions::grand_total, defaulted)
                                  .field("row_labels", &PivotCaptions::row_labels, defaulted)
                                  .field("col_labels", &PivotCaptions::col_labels, defaulted)
                                  .field("values", &PivotCaptions::values, defaulted)
                                  .field("blank", &PivotCaptions::blank, defaulted)
                                  .field("all", &PivotCaptions::all, defaulted)
                                  .field("multiple", &PivotCaptions::multiple, defaulted)
                                  .field("total", &PivotCaptions::total, defaulted)
                                  .field("subtotal", &PivotCaptions::subtotal, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const PivotUpdateRequest*) {
    static const auto codec = record<PivotUpdateRequest>("PivotUpdateRequest")
                                  .field("source", &PivotUpdateRequest::source)
                                  .field("model", &PivotUpdateRequest::model)
                                  .field("captions", &PivotUpdateRequest::captions, skip_if_none)
                                  .field("anchor_row", &PivotUpdateRequest::anchor_row)
                                  .field("anchor_col", &PivotUpdateRequest::anchor_col);
    return codec;
}

const serde::Codec& serde_codec(const PivotOutputCell*) {
    static const auto codec = record<PivotOutputCell>("PivotOutputCell")
                                  .field("row", &PivotOutputCell::row)
                                  .field("col", &PivotOutputCell::col)
                                  .field("value", &PivotOutputCell::value)
                                  .field("bold", &PivotOutputCell::bold, if_true);
    return codec;
}

const serde::Codec& serde_codec(const PivotUpdateResult*) {
    static const auto codec = record<PivotUpdateResult>("PivotUpdateResult")
                                  .field("cells", &PivotUpdateResult::cells)
                                  .field("height", &PivotUpdateResult::height)
                                  .field("width", &PivotUpdateResult::width)
                                  .field("layout", &PivotUpdateResult::layout)
                                  .field("target_cell", &PivotUpdateResult::target_cell);
    return codec;
}

}  // namespace ondrel::sheets
