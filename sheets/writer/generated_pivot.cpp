#include "sheets/writer/generated_pivot.hpp"

#include "core/log/log.hpp"
#include "sheets/model/a1.hpp"
#include "sheets/writer/pivot_cache_xml.hpp"
#include "sheets/writer/relationships_xml.hpp"
#include "sheets/xml_entities.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace ondrel::sheets::writer {

namespace {

std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) + 1 - first);
}

// A plain corner: no '$' anywhere, blanks around it ignored.
std::optional<A1Cell> source_corner(std::string_view text) {
    if (text.find('$') != std::string_view::npos) return std::nullopt;
    return parse_a1_cell(trim_blanks(text));
}

std::string_view subtotal_of(PivotAgg agg) { return EnumNames<PivotAgg>::names[static_cast<std::size_t>(agg)]; }

std::vector<std::size_t> field_indexes(const std::vector<std::string>& wanted, const std::vector<std::string>& names) {
    std::vector<std::size_t> out;
    for (const std::string& w : wanted) {
        if (const auto at = std::find(names.begin(), names.end(), w); at != names.end())
            out.push_back(static_cast<std::size_t>(at - names.begin()));
    }
    return out;
}

void append_axis_fields(std::string& out, std::string_view tag, const std::vector<std::size_t>& fields) {
    if (fields.empty()) return;
    out += fmt::format(R"(<{} count="{}">)", tag, fields.size());
    for (const std::size_t f : fields) out += fmt::format(R"(<field x="{}"/>)", f);
    out += fmt::format("</{}>", tag);
}

}  // namespace

std::string cell_text_at(const Sheet& sheet, std::uint64_t row, std::uint64_t col) {
    const std::vector<Row>& rows = sheet.rows.get();
    if (row >= rows.size() || col >= rows[row].cells.size()) return {};
    const CellValue& v = rows[row].cells[col].value;
    if (v.is_number()) return format_xml_number(v.as_number());
    if (v.is_bool()) return v.as_bool() ? "TRUE" : "FALSE";
    return v.text();
}

std::optional<PivotSourceData> prepare_pivot_source(const Workbook& workbook, std::size_t sheet, const PivotTable& pivot) {
    std::string_view range = pivot.source_range;
    std::string_view sheet_text;
    if (const auto bang = range.find('!'); bang != std::string_view::npos) {
        sheet_text = range.substr(0, bang);
        while (sheet_text.starts_with('\'')) sheet_text.remove_prefix(1);
        while (sheet_text.ends_with('\'')) sheet_text.remove_suffix(1);
        range = range.substr(bang + 1);
    }
    const auto colon = range.find(':');
    const auto start = source_corner(range.substr(0, colon));
    const auto end = source_corner(colon == std::string_view::npos ? range : range.substr(colon + 1));
    if (!start || !end || end->row < start->row || end->col < start->col) {
        log::warn(xml_postprocess::kXmlPostprocessTarget, "source_range invalido — pulando pivot", {{"range", pivot.source_range}});
        return std::nullopt;
    }
    PivotSourceData data;
    data.sheet = sheet;
    if (!sheet_text.empty()) {
        const auto found = find_sheet_index(workbook.sheets, sheet_text);
        if (!found) {
            log::warn(xml_postprocess::kXmlPostprocessTarget, "source sheet nao encontrada", {{"sheet", std::string(sheet_text)}});
            return std::nullopt;
        }
        data.sheet = *found;
    }
    if (data.sheet >= workbook.sheets.size()) {
        log::warn(xml_postprocess::kXmlPostprocessTarget, "source sheet nao encontrada", {{"sheet", std::string(sheet_text)}});
        return std::nullopt;
    }
    const Sheet& source = workbook.sheets[data.sheet];
    for (std::uint64_t c = start->col; c <= end->col; ++c) data.field_names.push_back(cell_text_at(source, start->row, c));
    for (std::uint64_t r = std::uint64_t{start->row} + 1; r <= end->row; ++r) {
        std::vector<std::string>& row = data.data_rows.emplace_back();
        for (std::uint64_t c = start->col; c <= end->col; ++c) row.push_back(cell_text_at(source, r, c));
    }
    data.row_fields = field_indexes(pivot.rows, data.field_names);
    data.col_fields = field_indexes(pivot.cols, data.field_names);
    for (std::size_t p = 0; p < pivot.values.size(); ++p) {
        std::string_view field = pivot.values[p];
        if (const auto of = field.find(" of "); of != std::string_view::npos) field = field.substr(of + 4);
        const auto at = std::find(data.field_names.begin(), data.field_names.end(), field);
        if (at != data.field_names.end()) data.data_fields.emplace_back(static_cast<std::size_t>(at - data.field_names.begin()), p);
    }
    data.distinct_items.resize(data.field_names.size());
    for (std::size_t j = 0; j < data.field_names.size(); ++j) {
        std::vector<std::string>& items = data.distinct_items[j];
        for (const auto& row : data.data_rows) {
            if (!row[j].empty()) items.push_back(row[j]);
        }
        std::sort(items.begin(), items.end());
        items.erase(std::unique(items.begin(), items.end()), items.end());
    }
    return data;
}

std::string generated_pivot_table_xml(const PivotTable& pivot, const PivotSourceData& data, std::uint32_t cache_id) {
    std::string out(kXmlProlog);
    out += fmt::format(
        R"(<pivotTableDefinition xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" name="{}" cacheId="{}" )"
        R"(dataCaption="Values" applyNumberFormats="0" applyBorderFormats="0" applyFontFormats="0" applyPatternFormats="0" )"
        R"(applyAlignmentFormats="0" applyWidthHeightFormats="1" updatedVersion="6" indent="0" outline="1" outlineData="1" )"
        R"(multipleFieldFilters="0">)",
        escape_xml_text(pivot.id), cache_id);
    out += fmt::format(R"(<location ref="{}" firstHeaderRow="0" firstDataRow="1" firstDataCol="1"/>)",
                       escape_xml_text(pivot.target_cell));
    const auto has = [](const auto& list, std::size_t j) { return std::find(list.begin(), list.end(), j) != list.end(); };
    out += fmt::format(R"(<pivotFields count="{}">)", data.field_names.size());
    for (std::size_t j = 0; j < data.field_names.size(); ++j) {
        const bool row = has(data.row_fields, j);
        if (row || has(data.col_fields, j)) {
            out += fmt::format(R"(<pivotField axis="{}" showAll="0"><items count="1"><item t="default"/></items></pivotField>)",
                               row ? "axisRow" : "axisCol");
        } else if (std::any_of(data.data_fields.begin(), data.data_fields.end(), [&](const auto& d) { return d.first == j; })) {
            out += R"(<pivotField dataField="1" showAll="0"/>)";
        } else {
            out += R"(<pivotField showAll="0"/>)";
        }
    }
    out += "</pivotFields>";
    append_axis_fields(out, "rowFields", data.row_fields);
    append_axis_fields(out, "colFields", data.col_fields);
    if (!data.data_fields.empty()) {
        out += fmt::format(R"(<dataFields count="{}">)", data.data_fields.size());
        for (const auto& [field, position] : data.data_fields) {
            const std::string_view subtotal = position < pivot.value_aggs.size() ? subtotal_of(pivot.value_aggs[position]) : "sum";
            out += fmt::format(R"(<dataField name="{}" fld="{}" subtotal="{}" baseField="0" baseItem="0"/>)",
                               escape_xml_text(pivot.values[position]), field, subtotal);
        }
        out += "</dataFields>";
    }
    out += R"(<pivotTableStyleInfo name="PivotStyleLight16" showRowHeaders="1" showColHeaders="1" showRowStripes="0" )"
           R"(showColStripes="0" showLastColumn="1"/></pivotTableDefinition>)";
    return out;
}

GeneratedPivotCache generated_pivot_cache(const Workbook& workbook, const PivotTable& pivot, const PivotSourceData& data) {
    return {write_pivot_cache_definition_xml(workbook.sheets[data.sheet].name, pivot.source_range, data.field_names,
                                             data.distinct_items, data.data_rows.size()),
            write_pivot_cache_records_xml(data.data_rows, data.field_names, data.distinct_items)};
}

}  // namespace ondrel::sheets::writer
