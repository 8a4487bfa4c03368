#include "sheets/xml_postprocess/outline.hpp"

#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"

#include <algorithm>
#include <charconv>
#include <set>
#include <vector>
#include <fmt/format.h>

namespace ondrel::sheets::xml_postprocess {

namespace {

std::string outline_attrs(const OutlineInfo& info) {
    std::string out;
    if (info.level) out += fmt::format(" outlineLevel=\"{}\"", *info.level);
    if (info.collapsed) out += " collapsed=\"1\"";
    return out;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::vector<std::uint32_t> model_columns(const Sheet& sheet) {
    std::set<std::uint32_t> out;
    for (const auto& [c, level] : sheet.column_outline_levels) out.insert(c);
    for (const auto& [c, flag] : sheet.column_collapsed) out.insert(c);
    return {out.begin(), out.end()};
}

}  // namespace

std::optional<std::uint32_t> attr_u32(std::string_view tag, std::string_view name) {
    const std::string opening = fmt::format(" {}=\"", name);
    const auto at = tag.find(opening);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t start = at + opening.size();
    const auto close = tag.find('"', start);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view v = tag.substr(start, close - start);
    if (v.starts_with('+')) v.remove_prefix(1);
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (v.empty() || ec != std::errc{} || end != v.data() + v.size()) return std::nullopt;
    return value;
}

OutlineInfo column_outline_info(const IndexMap<std::uint8_t>& levels, const IndexMap<bool>& collapsed,
                                std::uint32_t column) {
    OutlineInfo info;
    if (const auto it = levels.find(column); it != levels.end()) info.level = it->second;
    if (const auto it = collapsed.find(column); it != collapsed.end()) info.collapsed = it->second;
    return info;
}

std::string rebuild_outline_col(std::string_view element, std::uint32_t first, std::uint32_t last,
                                const OutlineInfo& info) {
    while (element.starts_with("<col")) element.remove_prefix(4);
    while (element.ends_with("/>")) element.remove_suffix(2);
    while (!element.empty() && blank(element.front())) element.remove_prefix(1);
    while (!element.empty() && blank(element.back())) element.remove_suffix(1);
    std::string out = fmt::format("<col min=\"{}\" max=\"{}\"", first, last);
    std::size_t pos = 0;
    while (true) {
        while (pos < element.size() && blank(element[pos])) ++pos;
        if (pos >= element.size()) break;
        std::size_t name_end = pos;
        while (name_end < element.size() && !blank(element[name_end]) && element[name_end] != '=') ++name_end;
        if (name_end + 1 >= element.size() || element[name_end] != '=' || element[name_end + 1] != '"') break;
        const std::string_view name = element.substr(pos, name_end - pos);
        const std::size_t value_start = name_end + 2;
        const auto close = element.find('"', value_start);
        const std::size_t value_end = close == std::string_view::npos ? element.size() : close;
        if (name != "min" && name != "max" && name != "outlineLevel" && name != "collapsed")
            out += fmt::format(" {}=\"{}\"", name, element.substr(value_start, value_end - value_start));
        pos = value_end + 1;
    }
    return out + outline_attrs(info) + "/>";
}

std::string new_outline_col(std::uint32_t column, const OutlineInfo& info) {
    return fmt::format("<col min=\"{0}\" max=\"{0}\" width=\"8.43\" customWidth=\"1\"", column + 1) + outline_attrs(info) +
           "/>";
}

std::string outline_columns(std::string_view text, const Sheet& sheet) {
    const auto& levels = sheet.column_outline_levels;
    const auto& flags = sheet.column_collapsed;
    const auto open = text.find("<cols");
    const auto gt = open == std::string_view::npos ? open : text.find('>', open);
    const auto close = open == std::string_view::npos ? open : text.find("</cols>", open);
    if (gt == std::string_view::npos || close == std::string_view::npos || close < gt) {
        std::string block = "<cols>";
        for (const std::uint32_t c : model_columns(sheet)) block += new_outline_col(c, column_outline_info(levels, flags, c));
        block += "</cols>";
        auto at = text.find("<sheetData");
        if (at == std::string_view::npos) at = text.find("</worksheet>");
        if (at == std::string_view::npos) return std::string(text);
        return std::string(text.substr(0, at)) + block + std::string(text.substr(at));
    }
    const std::string_view content = text.substr(gt + 1, close - gt - 1);
    std::string out;
    std::set<std::uint32_t> covered;
    std::size_t pos = 0;
    while (true) {
        const auto col = content.find("<col ", pos);
        const auto end = col == std::string_view::npos ? col : content.find("/>", col);
        if (end == std::string_view::npos) {
            out.append(content.substr(pos));
            break;
        }
        const std::string_view element = content.substr(col, end + 2 - col);
        pos = end + 2;
        const auto min = attr_u32(element, "min");
        const auto max = attr_u32(element, "max");
        if (!min || !max || *min < 1 || *max < *min || *max - *min > 16383) {
            out.append(element);
            continue;
        }
        std::uint32_t first = *min;
        OutlineInfo run;
        for (std::uint32_t c = *min; c <= *max; ++c) {
            const OutlineInfo info = column_outline_info(levels, flags, c - 1);
            covered.insert(c - 1);
            if (info == run) continue;
            if (!run.plain() || c > first) out += rebuild_outline_col(element, first, c - 1, run);
            first = c;
            run = info;
        }
        out += rebuild_outline_col(element, first, *max, run);
    }
    for (const std::uint32_t c : model_columns(sheet))
        if (!covered.contains(c)) out += new_outline_col(c, column_outline_info(levels, flags, c));
    return std::string(text.substr(0, gt + 1)) + out + std::string(text.substr(close));
}

std::string outline_rows(std::string_view text, const Sheet& sheet) {
    std::string out;
    out.reserve(text.size() + 64);
    std::size_t pos = 0;
    while (true) {
        const auto at = text.find("<row ", pos);
        const auto gt = at == std::string_view::npos ? at : text.find('>', at);
        if (gt == std::string_view::npos) break;
        out.append(text.substr(pos, at - pos));
        const std::string_view tag = text.substr(at, gt + 1 - at);
        pos = gt + 1;
        const auto r = attr_u32(tag, "r");
        if (!r) {
            out.append(tag);
            continue;
        }
        const std::uint32_t row = *r == 0 ? 0 : *r - 1;
        std::string added;
        if (const auto it = sheet.row_outline_levels.find(row);
            it != sheet.row_outline_levels.end() && tag.find(" outlineLevel=") == std::string_view::npos)
            added += fmt::format(" outlineLevel=\"{}\"", it->second);
        if (const auto it = sheet.row_collapsed.find(row);
            it != sheet.row_collapsed.end() && it->second && tag.find(" collapsed=") == std::string_view::npos)
            added += " collapsed=\"1\"";
        if (added.empty()) {
            out.append(tag);
            continue;
        }
        const std::size_t ending = tag.ends_with("/>") ? 2 : 1;
        out.append(tag.substr(0, tag.size() - ending));
        out += added;
        out.append(tag.substr(tag.size() - ending));
    }
    out.append(text.substr(pos));
    return out;
}

std::expected<void, PostProcessError> inject_outline_into_sheet_xml(writer::PackageEntries& entries,
                                                                    const Workbook& workbook) {
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const Sheet& sheet = workbook.sheets[i];
        const bool columns = !sheet.column_outline_levels.empty() || !sheet.column_collapsed.empty();
        const bool rows = !sheet.row_outline_levels.empty() || !sheet.row_collapsed.empty();
        if (!columns && !rows) continue;
        auto ok = edit_sheet_part(entries, i, "sheet XML nao encontrada para injetar outline — pulando",
                                  [&](std::string& text) {
                                      if (columns) text = outline_columns(text, sheet);
                                      if (rows) text = outline_rows(text, sheet);
                                  });
        if (!ok) return ok;
    }
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess
