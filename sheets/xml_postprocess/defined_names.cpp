#include "sheets/xml_postprocess/defined_names.hpp"

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "sheets/formula/translation.hpp"
#include "sheets/styles/print_names.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/xml_edit.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <charconv>
#include <map>
#include <fmt/format.h>

namespace ondrel::sheets::xml_postprocess {

namespace {

constexpr std::string_view kDefinedNamesPart = "xl/workbook.xml";
constexpr std::string_view kPrintAreaName = "name=\"_xlnm.Print_Area\"";
constexpr std::string_view kPrintTitlesName = "name=\"_xlnm.Print_Titles\"";

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// "T3", "XFD1": letters then digits; "R1C1", "RC", "R", "C": the other reference style.
bool reads_as_cell(std::string_view name) {
    std::size_t i = 0;
    while (i < name.size() && ascii_letter(name[i])) ++i;
    if (i > 0 && i <= 3 && i < name.size() && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(i), name.end(), ascii_digit))
        return true;
    std::size_t p = 0;
    const auto part = [&](char letter) {
        if (p >= name.size() || (name[p] | 0x20) != letter) return false;
        ++p;
        while (p < name.size() && ascii_digit(name[p])) ++p;
        return true;
    };
    const bool r = part('r');
    const bool c = part('c');
    return (r || c) && p == name.size();
}

std::optional<std::uint32_t> scope_of(std::string_view element) {
    const auto at = element.find("localSheetId=");
    if (at == std::string_view::npos) return std::nullopt;
    const auto open = element.find('"', at);
    if (open == std::string_view::npos) return std::nullopt;
    const auto close = element.find('"', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view v = element.substr(open + 1, close - open - 1);
    if (v.starts_with('+')) v.remove_prefix(1);
    std::uint32_t n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (v.empty() || ec != std::errc{} || end != v.data() + v.size()) return std::nullopt;
    return n;
}

// Each definedName element of a block's content, in order.
template <class F>
void each_defined_name(std::string_view content, F&& f) {
    std::size_t pos = 0;
    while (true) {
        const auto at = content.find("<definedName", pos);
        if (at == std::string_view::npos) return;
        const auto gt = content.find('>', at);
        if (gt == std::string_view::npos) return;
        std::size_t end = gt + 1;
        if (content[gt - 1] != '/') {
            const auto close = content.find("</definedName>", gt);
            end = close == std::string_view::npos ? content.size() : close + 14;
        }
        f(at, end);
        pos = end;
    }
}

std::string absolute_range(std::string_view range) {
    if (range.find('$') != std::string_view::npos) return std::string(range);
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const auto colon = range.find(':', pos);
        const std::string_view piece = range.substr(pos, colon == std::string_view::npos ? std::string_view::npos : colon - pos);
        std::size_t i = 0;
        while (i < piece.size() && ascii_letter(piece[i])) ++i;
        const bool ok = i > 0 && i < piece.size() &&
                        std::all_of(piece.begin() + static_cast<std::ptrdiff_t>(i), piece.end(), ascii_digit);
        if (!ok) return std::string(range);
        if (!out.empty()) out += ':';
        out += '$';
        for (std::size_t k = 0; k < i; ++k) out += static_cast<char>(piece[k] >= 'a' && piece[k] <= 'z' ? piece[k] - 32 : piece[k]);
        out += '$';
        out.append(piece.substr(i));
        if (colon == std::string_view::npos) return out;
        pos = colon + 1;
    }
}

std::string escaped_text(std::string_view v) {
    std::string out;
    push_escaped_text(out, v);
    return out;
}

bool not_blank(const std::optional<std::string>& s) { return s && !text::trim(*s).empty(); }

// The print area the reader derived from each kept _xlnm.Print_Area, by sheet.
std::map<std::size_t, std::string> kept_print_areas(const std::optional<std::string>& kept) {
    std::map<std::size_t, std::string> out;
    if (!kept) return out;
    for (const auto& entry : styles::scan_print_names(*kept).areas) out.emplace(entry.sheet, entry.area);
    return out;
}

}  // namespace

std::string sheet_qualified_ref(std::string_view sheet, std::string_view ref) {
    const bool bare = sheet.empty() ||
                      ((ascii_letter(sheet.front()) || sheet.front() == '_') &&
                       std::all_of(sheet.begin() + 1, sheet.end(),
                                   [](char c) { return ascii_letter(c) || ascii_digit(c) || c == '.' || c == '_'; }) &&
                       !reads_as_cell(sheet));
    if (bare) return fmt::format("{}!{}", sheet, ref);
    std::string quoted = "'";
    for (const char c : sheet) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return fmt::format("{}'!{}", quoted, ref);
}

bool defined_name_has_text(std::string_view element) {
    const auto gt = element.find('>');
    if (gt == std::string_view::npos || (gt > 0 && element[gt - 1] == '/')) return false;
    const auto close = element.find("</", gt);
    if (close == std::string_view::npos) return false;
    return !text::trim(element.substr(gt + 1, close - gt - 1)).empty();
}

std::vector<std::string> collect_builtin_defined_names(std::string_view xml,
                                                       const std::function<bool(std::string_view)>& drop_print_area) {
    std::vector<std::string> out;
    const auto range = find_element_range(xml, "definedNames");
    if (!range) return out;
    const std::string_view block = xml.substr(range->first, range->second - range->first);
    const auto gt = block.find('>');
    const std::string_view content = gt == std::string_view::npos ? std::string_view() : block.substr(gt + 1);
    each_defined_name(content, [&](std::size_t from, std::size_t to) {
        const std::string_view element = content.substr(from, to - from);
        if (element.find("name=\"_xlnm.") == std::string_view::npos) return;
        if (element.find(kPrintAreaName) != std::string_view::npos && drop_print_area(element)) return;
        if (element.find(kPrintTitlesName) != std::string_view::npos && defined_name_has_text(element)) return;
        out.emplace_back(element);
    });
    return out;
}

std::string remap_defined_name_scopes(std::string_view block, const std::vector<std::optional<std::uint32_t>>& positions,
                                      const std::function<void(std::string_view)>& dropped) {
    std::string out;
    std::size_t cursor = 0;
    each_defined_name(block, [&](std::size_t from, std::size_t to) {
        out.append(block.substr(cursor, from - cursor));
        cursor = to;
        std::string element(block.substr(from, to - from));
        const auto scope = scope_of(element);
        if (!scope) {
            out += element;
            return;
        }
        if (*scope >= positions.size() || !positions[*scope]) {
            const auto name = attr_value(element, "name");
            dropped(name ? *name : std::string_view());
            return;
        }
        const auto at = element.find("localSheetId=");
        const auto open = element.find('"', at);
        const auto close = element.find('"', open + 1);
        element.replace(open + 1, close - open - 1, std::to_string(*positions[*scope]));
        out += element;
    });
    out.append(block.substr(cursor));
    return out;
}

bool has_defined_names_to_write(const Workbook& wb) {
    if (wb.named_ranges && !wb.named_ranges->empty()) return true;
    if (wb.workbook_xml_raw && !wb.workbook_xml_raw->empty()) return true;
    return std::any_of(wb.sheets.begin(), wb.sheets.end(), [](const Sheet& s) {
        if (s.auto_filter && s.auto_filter->advanced) return true;
        if (!s.page_setup) return false;
        if (s.page_setup->print_area && !s.page_setup->print_area->empty()) return true;
        const auto& t = s.page_setup->print_titles;
        return t && (not_blank(t->rows) || not_blank(t->cols));
    });
}

std::string upsert_filter_defined_names(std::string_view text, const std::vector<FilterDefinedName>& names) {
    std::string elements;
    for (const FilterDefinedName& n : names) {
        elements += fmt::format("<definedName name=\"{}\" localSheetId=\"{}\"{}>", n.name, n.local_sheet_id,
                                n.hidden ? " hidden=\"1\"" : "");
        push_escaped_text(elements, n.value);
        elements += "</definedName>";
    }
    const auto open = text.find("<definedNames>");
    if (open == std::string_view::npos) {
        const auto sheets = text.find("</sheets>");
        if (sheets == std::string_view::npos) return std::string(text);
        return insert_str_at(text, sheets + 9, "<definedNames>" + elements + "</definedNames>");
    }
    const std::size_t content_start = open + 14;
    const auto close = text.find("</definedNames>", content_start);
    if (close == std::string_view::npos) return std::string(text);
    const std::string_view content = text.substr(content_start, close - content_start);
    std::string kept;
    std::size_t cursor = 0;
    each_defined_name(content, [&](std::size_t from, std::size_t to) {
        kept.append(content.substr(cursor, from - cursor));
        cursor = to;
        const std::string_view element = content.substr(from, to - from);
        const bool filter_name = element.find("name=\"_xlnm._FilterDatabase\"") != std::string_view::npos ||
                                 element.find("name=\"_xlnm.Criteria\"") != std::string_view::npos ||
                                 element.find("name=\"_xlnm.Extract\"") != std::string_view::npos;
        const auto scope = scope_of(element);
        const bool replaced = filter_name && scope &&
                              std::any_of(names.begin(), names.end(),
                                          [&](const FilterDefinedName& n) { return n.local_sheet_id == *scope; });
        if (!replaced) kept.append(element);
    });
    kept.append(content.substr(cursor));
    return std::string(text.substr(0, content_start)) + elements + kept + std::string(text.substr(close));
}

std::expected<void, PostProcessError> inject_named_ranges_into_workbook_xml(writer::PackageEntries& entries,
                                                                            const Workbook& workbook) {
    if (!has_defined_names_to_write(workbook)) return {};
    auto entry = workbook_part_text(entries, "xl/workbook.xml ausente - named_ranges nao injetados");
    if (!entry) return std::unexpected(entry.error());
    if (*entry == nullptr) return {};
    std::string& text = **entry;

    // A print area still equal to what the reader derived from the kept name is written as that
    // kept name: the reader keeps only the last range of an area of several.
    const auto kept_areas = kept_print_areas(workbook.workbook_xml_raw);
    std::vector<bool> new_area(workbook.sheets.size(), false);
    bool any_area = false;
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const auto& setup = workbook.sheets[i].page_setup;
        if (!setup || !setup->print_area || setup->print_area->empty()) continue;
        any_area = true;
        const auto kept = kept_areas.find(i);
        new_area[i] = kept == kept_areas.end() || kept->second != *setup->print_area;
    }
    const auto drop_print_area = [&](std::string_view element) {
        if (!any_area) return false;
        const auto scope = scope_of(element);
        return !scope || *scope >= new_area.size() || new_area[*scope] ||
               !workbook.sheets[*scope].page_setup || !workbook.sheets[*scope].page_setup->print_area;
    };
    const auto kept = collect_builtin_defined_names(workbook.workbook_xml_raw ? *workbook.workbook_xml_raw : text,
                                                    drop_print_area);

    remove_first_whole_element(text, "definedNames");

    std::string block = "<definedNames>";
    for (const std::string& element : kept) block += element;
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        if (!new_area[i]) continue;
        const Sheet& sheet = workbook.sheets[i];
        block += fmt::format("<definedName name=\"_xlnm.Print_Area\" localSheetId=\"{}\">{}</definedName>", i,
                             escaped_text(sheet_qualified_ref(sheet.name, *sheet.page_setup->print_area)));
    }
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const Sheet& sheet = workbook.sheets[i];
        if (!sheet.page_setup || !sheet.page_setup->print_titles) continue;
        const PrintTitles& titles = *sheet.page_setup->print_titles;
        std::string value;
        for (const auto* part : {&titles.rows, &titles.cols}) {
            if (!not_blank(*part)) continue;
            if (!value.empty()) value += ',';
            value += sheet_qualified_ref(sheet.name, text::trim(**part));
        }
        if (value.empty()) continue;
        block += fmt::format("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"{}\"{}>{}</definedName>", i,
                             titles.extra_attrs_xml, escaped_text(value));
    }
    static const std::vector<NamedRange> kNoNames;
    for (const NamedRange& n : workbook.named_ranges ? *workbook.named_ranges : kNoNames) {
        block += "<definedName name=\"";
        push_escaped_xml(block, n.name);
        block += '"';
        if (n.local_sheet_id) block += fmt::format(" localSheetId=\"{}\"", *n.local_sheet_id);
        if (n.hidden) block += " hidden=\"1\"";
        block += n.extra_attrs_xml;
        block += '>';
        // The file holds the formula without its "=": "=SUM(..)" would not read as a formula.
        const std::string file_form = std::move(formula::formula_to_en(n.range, true)).to_string();
        push_escaped_text(block, std::string_view(file_form).substr(file_form.starts_with('=') ? 1 : 0));
        block += "</definedName>";
    }
    block += "</definedNames>";

    std::optional<std::size_t> point;
    if (const auto sheets_end = text.find("</sheets>"); sheets_end != std::string::npos) {
        point = sheets_end + 9;
    } else if (const auto sheets = text.find("<sheets"); sheets != std::string::npos) {
        const auto self = text.find("/>", sheets);
        if (self != std::string::npos && text.find('>', sheets) == self + 1) point = self + 2;
    }
    if (!point) {
        if (const auto end = text.find("</workbook>"); end != std::string::npos) point = end;
    }
    if (point) {
        text.insert(*point, block);
    } else {
        log::warn(kXmlPostprocessTarget, "inject_named_ranges_into_workbook_xml: sem ponto de insercao");
        record_fidelity_warning("intervalos_nomeados_nao_gravados",
                                "Os intervalos nomeados e áreas de impressão não puderam ser gravados (estrutura "
                                "inesperada no xl/workbook.xml) — o arquivo foi salvo sem eles.",
                                std::string(kDefinedNamesPart));
    }

    std::vector<FilterDefinedName> filters;
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const Sheet& sheet = workbook.sheets[i];
        if (!sheet.auto_filter || !sheet.auto_filter->advanced) continue;
        const auto id = static_cast<std::uint32_t>(i);
        filters.push_back({sheet_qualified_ref(sheet.name, absolute_range(sheet.auto_filter->range)),
                           "_xlnm._FilterDatabase", id, true});
        if (sheet.auto_filter->advanced->extract_range)
            filters.push_back({*sheet.auto_filter->advanced->extract_range, "_xlnm.Extract", id, false});
        filters.push_back({sheet.auto_filter->advanced->criteria_range, "_xlnm.Criteria", id, false});
    }
    if (!filters.empty()) text = upsert_filter_defined_names(text, filters);
    return {};
}

std::string add_filter_mode(std::string_view text) {
    if (const auto pr = find_tag_start(text, "sheetPr")) {
        const auto end = tag_end(text, *pr);
        if (!end) return std::string(text);
        if (text.substr(*pr, *end - *pr).find("filterMode=") != std::string_view::npos) return std::string(text);
        return insert_str_at(text, *pr + 8, " filterMode=\"1\"");
    }
    if (const auto root = find_tag_start(text, "worksheet")) {
        if (const auto end = tag_end(text, *root)) return insert_str_at(text, *end, "<sheetPr filterMode=\"1\"/>");
    }
    return std::string(text);
}

std::expected<void, PostProcessError> inject_filter_mode_into_sheet_xml(writer::PackageEntries& entries,
                                                                        const Workbook& workbook) {
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const auto& filter = workbook.sheets[i].auto_filter;
        if (!filter || !filter->advanced || filter->advanced->extract_range) continue;
        auto text = entries.text(sheet_part_name(i));
        if (!text) return std::unexpected(text.error());
        if (*text != nullptr) **text = add_filter_mode(**text);
    }
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess
