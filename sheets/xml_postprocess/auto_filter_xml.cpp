#include "sheets/xml_postprocess/auto_filter_xml.hpp"

#include "core/log/log.hpp"
#include "sheets/model/cell_ref.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_entities.hpp"
#include "sheets/xml_postprocess/dxfs.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <array>
#include <fmt/format.h>

namespace ondrel::sheets::xml_postprocess {

namespace {


constexpr std::array<std::string_view, 12> kAutoFilterFollowers{
    "<sortState", "<mergeCells", "<conditionalFormatting", "<dataValidations", "<hyperlinks", "<printOptions",
    "<pageMargins", "<pageSetup", "<drawing", "<legacyDrawing", "<tableParts", "<extLst"};

constexpr std::array<std::string_view, 11> kSortStateFollowers{
    "<mergeCells", "<conditionalFormatting", "<dataValidations", "<hyperlinks", "<printOptions", "<pageMargins",
    "<pageSetup", "<headerFooter", "<drawing", "<tableParts", "<extLst"};

std::string custom_filter(const FilterCondition& c) {
    static constexpr std::array<std::string_view, 12> kOperator{
        "", " operator=\"notEqual\"", " operator=\"greaterThan\"", " operator=\"greaterThanOrEqual\"",
        " operator=\"lessThan\"", " operator=\"lessThanOrEqual\"", "", "", "",
        " operator=\"notEqual\"", " operator=\"notEqual\"", " operator=\"notEqual\""};
    std::string value;
    switch (c.op) {
        case FilterOp::contains:
        case FilterOp::not_contains: value = "*" + c.value + "*"; break;
        case FilterOp::starts_with:
        case FilterOp::not_starts_with: value = c.value + "*"; break;
        case FilterOp::ends_with:
        case FilterOp::not_ends_with: value = "*" + c.value; break;
        default: value = c.value;
    }
    return fmt::format("<customFilter{} val=\"{}\"/>", kOperator[static_cast<std::size_t>(c.op)], escape_xml_text(value));
}

// The column's content, empty when it has no criterion.
std::string column_content(const FilterColumn& c, std::uint32_t& next_dxf) {
    std::string out;
    if (c.top10) {
        const Top10Filter& t = *c.top10;
        out = "<top10";
        if (!t.top) out += " top=\"0\"";
        if (t.percent) out += " percent=\"1\"";
        out += fmt::format(" val=\"{}\"", format_xml_number(t.val));
        if (t.filter_val) out += fmt::format(" filterVal=\"{}\"", format_xml_number(*t.filter_val));
        return out + "/>";
    }
    if (c.color) {
        out = fmt::format("<colorFilter dxfId=\"{}\"", next_dxf++);
        if (!c.color->cell_color) out += " cellColor=\"0\"";
        return out + "/>";
    }
    if (c.dynamic) {
        out = fmt::format("<dynamicFilter type=\"{}\"", escape_xml_text(c.dynamic->kind));
        if (c.dynamic->val) out += fmt::format(" val=\"{}\"", format_xml_number(*c.dynamic->val));
        if (c.dynamic->max_val) out += fmt::format(" maxVal=\"{}\"", format_xml_number(*c.dynamic->max_val));
        return out + "/>";
    }
    if (c.icon) {
        out = fmt::format("<iconFilter iconSet=\"{}\"", escape_xml_text(c.icon->icon_set));
        if (c.icon->icon_id) out += fmt::format(" iconId=\"{}\"", *c.icon->icon_id);
        return out + "/>";
    }
    if (!c.conditions.empty()) {
        out = c.conditions.size() > 1 && c.conditions_and ? "<customFilters and=\"1\">" : "<customFilters>";
        for (std::size_t i = 0; i < c.conditions.size() && i < 2; ++i) out += custom_filter(c.conditions[i]);
        return out + "</customFilters>";
    }
    if (!c.allowed_values.empty()) {
        bool blank = false;
        std::string filters;
        for (const std::string& v : c.allowed_values) {
            if (v.empty()) blank = true;
            else filters += fmt::format("<filter val=\"{}\"/>", escape_xml_text(v));
        }
        return (blank ? "<filters blank=\"1\">" : "<filters>") + filters + "</filters>";
    }
    return out;
}

// The first "<autoFilter" followed by a blank, "/" or ">".
std::optional<std::size_t> find_auto_filter(std::string_view text) {
    for (std::size_t pos = 0;;) {
        const auto at = text.find("<autoFilter", pos);
        if (at == std::string_view::npos) return std::nullopt;
        const std::size_t next = at + 11;
        if (next < text.size()) {
            const char c = text[next];
            if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>') return at;
        }
        pos = next;
    }
}

std::uint32_t written_dxf_count(writer::PackageEntries& entries) {
    const auto styles = utf8_entry(entries, kStylesPart);
    return styles ? static_cast<std::uint32_t>(list_dxf_elements(*styles).size()) : 0;
}

std::optional<std::uint32_t> column_letters(std::string_view s, std::size_t& pos) {
    std::uint64_t col = 0;
    const std::size_t start = pos;
    while (pos < s.size() && ((s[pos] >= 'A' && s[pos] <= 'Z') || (s[pos] >= 'a' && s[pos] <= 'z'))) {
        col = col * 26 + static_cast<std::uint64_t>((s[pos] | 0x20) - 'a' + 1);
        if (col > 0xffffffffULL) return std::nullopt;
        ++pos;
    }
    if (pos == start) return std::nullopt;
    return static_cast<std::uint32_t>(col - 1);
}

}  // namespace

std::string write_custom_filters(const AutoFilter& filter, std::uint32_t& next_dxf) {
    std::string out = fmt::format("<autoFilter ref=\"{}\">", escape_xml_text(filter.range));
    for (const FilterColumn* column : sorted_filter_columns(filter.filter_columns)) {
        const std::string content = column_content(*column, next_dxf);
        if (content.empty()) continue;
        out += fmt::format("<filterColumn colId=\"{}\">{}</filterColumn>", column->col_id, content);
    }
    return out + "</autoFilter>";
}

std::optional<std::string> replace_auto_filter_xml(std::string_view text, std::string_view element) {
    if (const auto at = find_auto_filter(text)) {
        const auto gt = text.find('>', *at);
        if (gt == std::string_view::npos) return std::nullopt;
        std::size_t end = gt + 1;
        if (text[gt - 1] != '/') {
            if (const auto close = text.find("</autoFilter>", gt); close != std::string_view::npos) end = close + 13;
        }
        return std::string(text.substr(0, *at)) + std::string(element) + std::string(text.substr(end));
    }
    if (const auto p = find_insertion_point(text, kAutoFilterFollowers)) return insert_str_at(text, *p, element);
    if (const auto p = text.find("</worksheet>"); p != std::string_view::npos) return insert_str_at(text, p, element);
    return std::nullopt;
}

std::optional<UserRange> parse_user_range_ref(std::string_view text) {
    if (const auto bang = text.find('!'); bang != std::string_view::npos) text.remove_prefix(bang + 1);
    const auto colon = text.find(':');
    const std::string_view a = text.substr(0, colon);
    const std::string_view b = colon == std::string_view::npos ? a : text.substr(colon + 1);
    const auto corner = [](std::string_view s) -> std::optional<std::pair<std::uint32_t, std::uint32_t>> {
        std::size_t pos = 0;
        if (pos < s.size() && s[pos] == '$') ++pos;
        const auto col = column_letters(s, pos);
        if (!col) return std::nullopt;
        if (pos < s.size() && s[pos] == '$') ++pos;
        std::uint64_t row = 0;
        const std::size_t digits = pos;
        for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos) {
            row = row * 10 + static_cast<std::uint64_t>(s[pos] - '0');
            if (row > 0xffffffffULL) return std::nullopt;
        }
        if (pos == digits || pos != s.size() || row == 0) return std::nullopt;
        return std::pair{static_cast<std::uint32_t>(row - 1), *col};
    };
    const auto first = corner(a), last = corner(b);
    if (!first || !last || last->first < first->first || last->second < first->second) return std::nullopt;
    return UserRange{first->first, first->second, last->first, last->second};
}

std::string sort_state_xml(const SortState& state) {
    std::string out = "<sortState ref=\"";
    push_escaped_xml(out, state.range);
    out += "\">";
    for (const SortCondition& c : state.conditions) {
        out += "<sortCondition ref=\"";
        push_escaped_xml(out, c.col_ref);
        out += c.descending ? "\" descending=\"1\"/>" : "\"/>";
    }
    return out + "</sortState>";
}

std::string inject_sort_state_into_sheet_xml(std::string_view sheet_xml, const SortState& state) {
    const std::string element = sort_state_xml(state);
    std::string text(sheet_xml);
    if (const auto s = text.find("<sortState"); s != std::string::npos) {
        if (const auto end = text.find("</sortState>", s); end != std::string::npos) text.erase(s, end + 12 - s);
        else if (const auto self = text.find("/>", s); self != std::string::npos) text.erase(s, self + 2 - s);
    }
    std::optional<std::size_t> p;
    if (const auto close = text.find("</autoFilter>"); close != std::string::npos) {
        p = close + 13;
    } else if (const auto open = text.find("<autoFilter"); open != std::string::npos) {
        if (const auto self = text.find("/>", open); self != std::string::npos) p = self + 2;
        else if (const auto gt = text.find('>', open); gt != std::string::npos) p = gt + 1;
    }
    if (!p) p = find_insertion_point(text, kSortStateFollowers);
    if (!p) {
        if (const auto end = text.rfind("</worksheet>"); end != std::string::npos) p = end;
    }
    if (!p) {
        log::warn(kXmlPostprocessTarget,
                  "inject_sort_state_into_sheet_xml: nenhum ponto de inserção encontrado — preservando original");
        return text;
    }
    return insert_str_at(text, *p, element);
}

std::expected<void, PostProcessError> replace_auto_filter_in_sheet_xml(writer::PackageEntries& entries,
                                                                       const Workbook& workbook) {
    std::uint32_t next_dxf = written_dxf_count(entries);
    std::vector<std::optional<std::string>> elements;
    for (const Sheet& sheet : workbook.sheets) {
        if (!sheet.auto_filter || !autofilter_needs_rewrite(*sheet.auto_filter)) {
            elements.emplace_back();
            continue;
        }
        // The kept element only while it still says what the model says: otherwise the user's
        // edit of the filter would be lost.
        elements.push_back(raw_filter_current(*sheet.auto_filter) ? *sheet.auto_filter->raw_xml
                                                                  : write_custom_filters(*sheet.auto_filter, next_dxf));
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!elements[i]) continue;
        auto ok = edit_sheet_part(entries, i, "sheet XML nao encontrada para o autofiltro — pulando", [&](std::string& text) {
            if (auto replaced = replace_auto_filter_xml(text, *elements[i])) {
                text = std::move(*replaced);
            } else if (!find_auto_filter(text)) {
                log::warn(kXmlPostprocessTarget,
                          "replace_auto_filter_in_sheet_xml: sem ponto de insercao — preservando original");
            }
        });
        if (!ok) return ok;
    }
    return {};
}

std::expected<void, PostProcessError> inject_sort_states(writer::PackageEntries& entries, const Workbook& workbook) {
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const Sheet& sheet = workbook.sheets[i];
        if (!sheet.sort_state) continue;
        auto ok = edit_sheet_part(entries, i, "sheet XML não encontrada para injetar sortState — pulando",
                             [&](std::string& text) { text = inject_sort_state_into_sheet_xml(text, *sheet.sort_state); });
        if (!ok) return ok;
    }
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess
