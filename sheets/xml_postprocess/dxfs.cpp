#include "sheets/xml_postprocess/dxfs.hpp"

#include "core/text/utf8.hpp"
#include "sheets/detail/utf8_check.hpp"
#include "sheets/styles/worksheet_extras.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace ondrel::sheets::xml_postprocess {

namespace {


// Colour filters compare by kind only: the kept element names its colour by a dxfId.
std::vector<FilterColumn> comparable_columns(std::vector<FilterColumn> columns) {
    for (FilterColumn& c : columns)
        if (c.color) c.color = ColorFilter{c.color->cell_color, std::nullopt, std::nullopt};
    return columns;
}

}  // namespace

bool raw_filter_current(const AutoFilter& filter) {
    if (!filter.raw_xml) return false;
    const std::string sheet = "<worksheet>" + *filter.raw_xml + "</worksheet>";
    auto read = styles::scan_worksheet_extras(sheet);
    if (!read || !read->auto_filter) return false;
    const AutoFilter& kept = *read->auto_filter;
    return kept.range == filter.range &&
           comparable_columns(kept.filter_columns) == comparable_columns(filter.filter_columns);
}


std::vector<std::string_view> list_dxf_elements(std::string_view styles) {
    std::vector<std::string_view> out;
    if (detail::utf8_error(styles)) return out;
    const auto start = styles.find("<dxfs");
    if (start == std::string_view::npos) return out;
    const auto close = styles.find("</dxfs>", start);
    if (close == std::string_view::npos) return out;
    const std::string_view block = styles.substr(start, close - start);
    std::size_t pos = 0;
    while (true) {
        const auto at = block.find("<dxf", pos);
        if (at == std::string_view::npos) break;
        const char next = at + 4 < block.size() ? block[at + 4] : '\0';
        if (next != ' ' && next != '/' && next != '>' && next != '\t' && next != '\n' && next != '\r') {
            pos = at + 4;
            continue;
        }
        const auto gt = block.find('>', at);
        if (gt == std::string_view::npos) break;
        if (block[gt - 1] == '/') {
            out.push_back(block.substr(at, gt + 1 - at));
            pos = gt + 1;
            continue;
        }
        const auto end = block.find("</dxf>", gt);
        if (end == std::string_view::npos) break;
        out.push_back(block.substr(at, end + 6 - at));
        pos = end + 6;
    }
    return out;
}

std::string normalize_filter_color(std::string_view colour) {
    colour = text::trim(colour);
    while (colour.starts_with('#')) colour.remove_prefix(1);
    std::string out(colour);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out.size() == 8 ? out.substr(2) : out;
}

std::vector<const FilterColumn*> sorted_filter_columns(const std::vector<FilterColumn>& columns) {
    std::vector<const FilterColumn*> out;
    out.reserve(columns.size());
    for (const FilterColumn& c : columns) out.push_back(&c);
    std::stable_sort(out.begin(), out.end(), [](const FilterColumn* a, const FilterColumn* b) { return a->col_id < b->col_id; });
    return out;
}

bool autofilter_needs_rewrite(const AutoFilter& filter) {
    if (filter.raw_xml) return true;
    return std::any_of(filter.filter_columns.begin(), filter.filter_columns.end(), [](const FilterColumn& c) {
        if (c.top10 || c.color || c.dynamic || c.icon) return true;
        if (c.conditions_and && c.conditions.size() > 1) return true;
        return std::any_of(c.conditions.begin(), c.conditions.end(),
                           [](const FilterCondition& x) { return x.op > FilterOp::ends_with; });
    });
}

std::vector<std::string> autofilter_color_dxfs(const Workbook& workbook) {
    std::vector<std::string> out;
    for_each_colour_filter(workbook, [&](const FilterColumn& column) {
        const ColorFilter& color = *column.color;
        if (color.dxf_xml && color.dxf_xml->size() > 3 && color.dxf_xml->starts_with("<dxf")) {
            out.push_back(*color.dxf_xml);
        } else if (color.color) {
            out.push_back(fmt::format("<dxf><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF{}\"/><bgColor "
                                      "rgb=\"FFFFFFFF\"/></patternFill></fill></dxf>",
                                      normalize_filter_color(*color.color)));
        } else {
            out.emplace_back("<dxf><fill><patternFill/></fill></dxf>");
        }
    });
    return out;
}

std::expected<void, PostProcessError> inject_dxfs(writer::PackageEntries& entries, const Workbook& workbook) {
    const auto list = autofilter_color_dxfs(workbook);
    if (list.empty()) return {};
    auto entry = entries.text(kStylesPart);
    if (!entry) return std::unexpected(entry.error());
    if (*entry == nullptr) return {};
    std::string& text = **entry;
    std::string joined;
    for (const std::string& dxf : list) joined += dxf;
    const auto start = text.find("<dxfs");
    if (start != std::string::npos) {
        const auto gt = text.find('>', start);
        if (gt == std::string::npos) return {};
        const std::size_t after = gt + 1;
        const std::size_t count = list.size() + list_dxf_elements(text).size();
        const std::string opening = fmt::format("<dxfs count=\"{}\">", count);
        if (text[gt - 1] == '/') {
            text = text.substr(0, start) + opening + joined + "</dxfs>" + text.substr(after);
            return {};
        }
        const auto close = text.find("</dxfs>", after);
        if (close == std::string::npos) return {};
        text = text.substr(0, start) + opening + text.substr(after, close - after) + joined + text.substr(close);
        return {};
    }
    const std::string block = fmt::format("<dxfs count=\"{}\">{}</dxfs>", list.size(), joined);
    for (const std::string_view anchor : {"<tableStyles", "<colors", "<extLst", "</styleSheet>"}) {
        if (const auto at = text.find(anchor); at != std::string::npos) {
            text.insert(at, block);
            return {};
        }
    }
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess
