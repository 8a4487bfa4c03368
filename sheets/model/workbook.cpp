#include "sheets/model/workbook.hpp"

#include "sheets/detail/unicode.hpp"

namespace ondrel::sheets {

bool Workbook::operator==(const Workbook& other) const {
    const bool same_names = named_ranges == other.named_ranges || *named_ranges == *other.named_ranges;
    return same_names && sheets == other.sheets && date1904 == other.date1904 &&
           accept_row_truncation == other.accept_row_truncation && scenarios == other.scenarios &&
           protection == other.protection && calc == other.calc && cell_formats == other.cell_formats &&
           default_font == other.default_font && core_properties == other.core_properties &&
           external_links == other.external_links && data_tables == other.data_tables &&
           unread_sheets == other.unread_sheets && consultas == other.consultas &&
           previas_de_dados == other.previas_de_dados && origem_sqlite == other.origem_sqlite &&
           active_sheet == other.active_sheet && cell_styles == other.cell_styles &&
           persons == other.persons && preserved_parts == other.preserved_parts &&
           workbook_xml_raw == other.workbook_xml_raw;
}

std::optional<std::size_t> find_sheet_index(const std::vector<Sheet>& sheets, std::string_view name) {
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i].name == name) return i;
    }
    const std::string wanted = detail::lower_full(name);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (detail::lower_full(sheets[i].name) == wanted) return i;
    }
    return std::nullopt;
}

}  // namespace ondrel::sheets
