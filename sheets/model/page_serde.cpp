// The JSON and MessagePack form of the print settings and the protection records: one descriptor
// line per key, in key order.
//
// A page setup writes only what is set, so a setup with nothing set is {}. A print area that is
// present but empty is still written (""), and a present but empty break list as [], since both
// differ from none. The six margins are always written; a margin that is not finite is written as
// null and reads back as NaN, so the record survives its own round trip. The flags of the print
// options and of the header and footer are written only when true; their attribute texts only
// when not empty (null is refused for them, as for any text with a default).
//
// The verifier texts pass through unchanged. The two selection flags of a sheet default to true
// and are always written with `sheet`; the workbook's locks are written only when set. Each action
// flag keeps three states, so a flags record read and written again keeps exactly its keys, and a
// present record with no flag set is written as {}.
#include "serde/dsl.hpp"
#include "sheets/model/page.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

const serde::Codec& serde_codec(const Orientation*) {
    static const auto codec = unit_enum<Orientation>("Orientation", wire_names<Orientation>());
    return codec;
}

const serde::Codec& serde_codec(const PageMargins*) {
    static const auto codec = record<PageMargins>("PageMargins")
                                  .field("left", &PageMargins::left, null_as_nan)
                                  .field("right", &PageMargins::right, null_as_nan)
                                  .field("top", &PageMargins::top, null_as_nan)
                                  .field("bottom", &PageMargins::bottom, null_as_nan)
                                  .field("header", &PageMargins::header, null_as_nan)
                                  .field("footer", &PageMargins::footer, null_as_nan);
    return codec;
}

const serde::Codec& serde_codec(const PrintTitles*) {
    static const auto codec = record<PrintTitles>("PrintTitles")
                                  .field("rows", &PrintTitles::rows, if_set)
                                  .field("cols", &PrintTitles::cols, if_set)
                                  .field("extra_attrs_xml", &PrintTitles::extra_attrs_xml, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const PrintOptions*) {
    static const auto codec = record<PrintOptions>("PrintOptions")
                                  .field("headings", &PrintOptions::headings, if_true)
                                  .field("grid_lines", &PrintOptions::grid_lines, if_true)
                                  .field("horizontal_centered", &PrintOptions::horizontal_centered, if_true)
                                  .field("vertical_centered", &PrintOptions::vertical_centered, if_true)
                                  .field("extra_attrs_xml", &PrintOptions::extra_attrs_xml, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const HeaderFooter*) {
    static const auto codec = record<HeaderFooter>("HeaderFooter")
                                  .field("different_odd_even", &HeaderFooter::different_odd_even, if_true)
                                  .field("different_first", &HeaderFooter::different_first, if_true)
                                  .field("odd_header", &HeaderFooter::odd_header, if_set)
                                  .field("odd_footer", &HeaderFooter::odd_footer, if_set)
                                  .field("even_header", &HeaderFooter::even_header, if_set)
                                  .field("even_footer", &HeaderFooter::even_footer, if_set)
                                  .field("first_header", &HeaderFooter::first_header, if_set)
                                  .field("first_footer", &HeaderFooter::first_footer, if_set)
                                  .field("extra_attrs_xml", &HeaderFooter::extra_attrs_xml, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const PageBreak*) {
    static const auto codec = record<PageBreak>("PageBreak")
                                  .field("id", &PageBreak::id)
                                  .field("min", &PageBreak::min, if_set)
                                  .field("max", &PageBreak::max, if_set)
                                  .field("man", &PageBreak::man, if_true)
                                  .field("pt", &PageBreak::pt, if_true);
    return codec;
}

const serde::Codec& serde_codec(const PageSetup*) {
    static const auto codec = record<PageSetup>("PageSetup")
                                  .field("orientation", &PageSetup::orientation, if_set)
                                  .field("paper_size", &PageSetup::paper_size, if_set)
                                  .field("scale", &PageSetup::scale, if_set)
                                  .field("fit_to_width", &PageSetup::fit_to_width, if_set)
                                  .field("fit_to_height", &PageSetup::fit_to_height, if_set)
                                  .field("fit_to_page", &PageSetup::fit_to_page, if_set)
                                  .field("margins", &PageSetup::margins, if_set)
                                  .field("print_area", &PageSetup::print_area, if_set)
                                  .field("print_titles", &PageSetup::print_titles, if_set)
                                  .field("print_options", &PageSetup::print_options, if_set)
                                  .field("header_footer", &PageSetup::header_footer, if_set)
                                  .field("row_breaks", &PageSetup::row_breaks, if_set)
                                  .field("col_breaks", &PageSetup::col_breaks, if_set);
    return codec;
}

const serde::Codec& serde_codec(const SheetProtectionFlags*) {
    static const auto codec = record<SheetProtectionFlags>("SheetProtectionFlags")
                                  .field("format_cells", &SheetProtectionFlags::format_cells, if_set)
                                  .field("format_columns", &SheetProtectionFlags::format_columns, if_set)
                                  .field("format_rows", &SheetProtectionFlags::format_rows, if_set)
                                  .field("insert_columns", &SheetProtectionFlags::insert_columns, if_set)
                                  .field("insert_rows", &SheetProtectionFlags::insert_rows, if_set)
                                  .field("insert_hyperlinks", &SheetProtectionFlags::insert_hyperlinks, if_set)
                                  .field("delete_columns", &SheetProtectionFlags::delete_columns, if_set)
                                  .field("delete_rows", &SheetProtectionFlags::delete_rows, if_set)
                                  .field("sort", &SheetProtectionFlags::sort, if_set)
                                  .field("auto_filter", &SheetProtectionFlags::auto_filter, if_set)
                                  .field("pivot_tables", &SheetProtectionFlags::pivot_tables, if_set)
                                  .field("objects", &SheetProtectionFlags::objects, if_set)
                                  .field("scenarios", &SheetProtectionFlags::scenarios, if_set);
    return codec;
}

const serde::Codec& serde_codec(const SheetProtection*) {
    static const auto codec =
        record<SheetProtection>("SheetProtection")
            .field("sheet", &SheetProtection::sheet)
            .field("allow_select_locked_cells", &SheetProtection::allow_select_locked_cells, defaulted)
            .field("allow_select_unlocked_cells", &SheetProtection::allow_select_unlocked_cells, defaulted)
            .field("password_hash", &SheetProtection::password_hash, if_set)
            .field("algorithm_name", &SheetProtection::algorithm_name, if_set)
            .field("salt_value", &SheetProtection::salt_value, if_set)
            .field("hash_value", &SheetProtection::hash_value, if_set)
            .field("spin_count", &SheetProtection::spin_count, if_set)
            .field("flags", &SheetProtection::flags, if_set);
    return codec;
}

const serde::Codec& serde_codec(const WorkbookProtection*) {
    static const auto codec = record<WorkbookProtection>("WorkbookProtection")
                                  .field("lock_structure", &WorkbookProtection::lock_structure, if_true)
                                  .field("lock_windows", &WorkbookProtection::lock_windows, if_true)
                                  .field("lock_revision", &WorkbookProtection::lock_revision, if_true)
                                  .field("password_hash", &WorkbookProtection::password_hash, if_set)
                                  .field("algorithm_name", &WorkbookProtection::algorithm_name, if_set)
                                  .field("salt_value", &WorkbookProtection::salt_value, if_set)
                                  .field("hash_value", &WorkbookProtection::hash_value, if_set)
                                  .field("spin_count", &WorkbookProtection::spin_count, if_set);
    return codec;
}

}  // namespace ondrel::sheets
