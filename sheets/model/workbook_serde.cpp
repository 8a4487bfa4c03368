// The JSON form of the workbook record and the records only the workbook holds: one descriptor
// line per key, in key order.
//
// `sheets` and `calc` are always written; every other key only when it holds something. A
// non-finite `iterate_delta` is written as null and reads back as NaN, so that a workbook the
// back end wrote can always be sent back to it.
#include "ooxml/core_properties_edit.hpp"
#include "serde/dsl.hpp"
#include "sheets/model/workbook.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

const serde::Codec& serde_codec(const NamedRange*) {
    static const auto codec = record<NamedRange>("NamedRange")
                                  .field("name", &NamedRange::name)
                                  .field("range", &NamedRange::range)
                                  .field("local_sheet_id", &NamedRange::local_sheet_id, if_set)
                                  .field("hidden", &NamedRange::hidden, if_true)
                                  .field("extra_attrs_xml", &NamedRange::extra_attrs_xml, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const CalcMode*) {
    static const auto codec = unit_enum<CalcMode>("CalcMode", wire_names<CalcMode>());
    return codec;
}

const serde::Codec& serde_codec(const CalcProperties*) {
    static const auto codec = record<CalcProperties>("CalcProperties")
                                  .field("iterate", &CalcProperties::iterate, defaulted)
                                  .field("iterate_count", &CalcProperties::iterate_count, defaulted)
                                  .field("iterate_delta", &CalcProperties::iterate_delta, defaulted | null_as_nan)
                                  .field("calc_mode", &CalcProperties::calc_mode, if_set)
                                  .field("full_calc_on_load", &CalcProperties::full_calc_on_load, if_set)
                                  .field("calc_on_save", &CalcProperties::calc_on_save, if_set);
    return codec;
}

const serde::Codec& serde_codec(const DefaultFont*) {
    static const auto codec = record<DefaultFont>("DefaultFont")
                                  .field("font_family", &DefaultFont::font_family, if_set)
                                  .field("font_size", &DefaultFont::font_size, if_set);
    return codec;
}

// A named style always carries its format, written as an object even when it sets nothing.
const serde::Codec& serde_codec(const CellStyleDef*) {
    static const auto codec = record<CellStyleDef>("CellStyleDef")
                                  .field("name", &CellStyleDef::name)
                                  .field("xf_id", &CellStyleDef::xf_id)
                                  .field("builtin_id", &CellStyleDef::builtin_id, if_set)
                                  .field("custom_builtin", &CellStyleDef::custom_builtin, if_true)
                                  .field("hidden", &CellStyleDef::hidden, if_true)
                                  .field("format", &CellStyleDef::format, defaulted)
                                  .field("modified", &CellStyleDef::modified, if_true)
                                  .field("deleted", &CellStyleDef::deleted, if_true);
    return codec;
}

const serde::Codec& serde_codec(const Workbook*) {
    static const auto codec = record<Workbook>("Workbook")
                                  .field("sheets", &Workbook::sheets)
                                  .field("date1904", &Workbook::date1904, if_true)
                                  .field("accept_row_truncation", &Workbook::accept_row_truncation, if_true)
                                  .field("named_ranges", &Workbook::named_ranges, if_not_empty)
                                  .field("scenarios", &Workbook::scenarios, if_not_empty)
                                  .field("protection", &Workbook::protection, if_set)
                                  .field("calc", &Workbook::calc, defaulted)
                                  .field("cell_formats", &Workbook::cell_formats, if_not_empty)
                                  .field("default_font", &Workbook::default_font, if_set)
                                  .field("core_properties", &Workbook::core_properties, if_set)
                                  .field("external_links", &Workbook::external_links, if_not_empty)
                                  .field("data_tables", &Workbook::data_tables, if_not_empty)
                                  .field("unread_sheets", &Workbook::unread_sheets, if_not_empty)
                                  .field("consultas", &Workbook::consultas, if_not_empty)
                                  .field("previas_de_dados", &Workbook::previas_de_dados, if_not_empty)
                                  .field("origem_sqlite", &Workbook::origem_sqlite, if_set)
                                  .field("active_sheet", &Workbook::active_sheet, if_set | optional_usize)
                                  .field("cell_styles", &Workbook::cell_styles, if_not_empty)
                                  .field("persons", &Workbook::persons, if_not_empty);
    return codec;
}

}  // namespace ondrel::sheets
