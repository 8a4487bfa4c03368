// The raw table formatting read at open, and table borders and margins from raw properties; see
// table_raw_preserve.hpp.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "docs/package/value_parsers.hpp"
#include "docs/preservation/paragraph_scans.hpp"
#include "docs/preservation/table_raw_preserve.hpp"

namespace ondrel::docs::preservation {
namespace {

constexpr std::string_view kTableLogTarget = "ondrel_docs::table_raw_preserve";
constexpr std::size_t kMaxStyleLookups = 16;

struct TableCursor {
    std::size_t table = 0;
    std::size_t row = 0;
    std::size_t cell = 0;
    bool apply = false;
};

template <class T>
std::optional<T> entry_at(const std::vector<std::optional<T>>& list, std::size_t i) {
    return i < list.size() ? list[i] : std::nullopt;
}

void apply_raw_table_data(Table& table, const RawTableScan& scan, TableCursor& cursor) {
    if (cursor.apply && cursor.table < scan.tbl_pr.size()) {
        table.raw_tbl_pr_xml = scan.tbl_pr[cursor.table];
        table.cell_margins_twips = table.raw_tbl_pr_xml ? parse_tbl_cell_mar(*table.raw_tbl_pr_xml) : std::nullopt;
        table.borders = table.raw_tbl_pr_xml ? parse_tbl_borders(*table.raw_tbl_pr_xml) : std::nullopt;
        table.raw_tbl_grid_xml = entry_at(scan.tbl_grid, cursor.table);
    }
    ++cursor.table;
    for (TableRow& row : table.rows) {
        if (cursor.apply) {
            if (cursor.row < scan.tr_pr.size()) row.raw_tr_pr_xml = scan.tr_pr[cursor.row];
            if (cursor.row < scan.row_sdt_wrapper.size()) row.raw_sdt_wrapper_xml = scan.row_sdt_wrapper[cursor.row];
        }
        ++cursor.row;
        for (TableCell& cell : row.cells) {
            if (cursor.apply) {
                if (cursor.cell < scan.tc_pr_extras.size()) cell.raw_tc_pr_extras_xml = scan.tc_pr_extras[cursor.cell];
                if (cursor.cell < scan.cell_sdt_wrapper.size()) {
                    cell.raw_sdt_wrapper_xml = scan.cell_sdt_wrapper[cursor.cell];
                }
            }
            ++cursor.cell;
            for (Block& block : cell.blocks) {
                if (auto* nested = std::get_if<Table>(&block.value)) apply_raw_table_data(*nested, scan, cursor);
            }
        }
    }
}

bool any_present(const std::vector<std::optional<std::string>>& list) {
    return std::any_of(list.begin(), list.end(), [](const auto& entry) { return entry.has_value(); });
}

// The tag text from "<w:" + name + " " to its first ">".
std::optional<std::string_view> named_tag(std::string_view region, std::string_view name) {
    const std::string open = "<w:" + std::string(name) + " ";
    const auto at = region.find(open);
    if (at == std::string_view::npos) return std::nullopt;
    const auto gt = region.find('>', at);
    if (gt == std::string_view::npos) return std::nullopt;
    return region.substr(at, gt + 1 - at);
}

// The region between an element's start and its closing tag.
std::optional<std::string_view> region_of(std::string_view xml, std::string_view open, std::string_view close) {
    const auto at = xml.find(open);
    if (at == std::string_view::npos) return std::nullopt;
    const auto end = xml.find(close, at);
    if (end == std::string_view::npos) return std::nullopt;
    return xml.substr(at, end - at);
}

struct TableStyle {
    std::optional<std::string> based_on;
    std::string_view raw_children;
};
using TableStyleMap = std::map<std::string, TableStyle, std::less<>>;

void apply_table_style_chain(std::vector<Block>& blocks, const TableStyleMap& styles) {
    for (Block& block : blocks) {
        auto* table = std::get_if<Table>(&block.value);
        if (table == nullptr || (table->borders && table->cell_margins_twips) || !table->raw_tbl_pr_xml) continue;
        const auto tag = named_tag(*table->raw_tbl_pr_xml, "tblStyle");
        if (!tag) continue;
        const auto first = quoted_attr_in_tag(*tag, "w:val");
        if (!first) continue;
        std::string id(*first);
        for (std::size_t lookups = 0; lookups < kMaxStyleLookups; ++lookups) {
            const auto style = styles.find(id);
            if (style == styles.end()) break;
            if (!table->borders) table->borders = parse_tbl_borders(style->second.raw_children);
            if (!table->cell_margins_twips) table->cell_margins_twips = parse_tbl_cell_mar(style->second.raw_children);
            if (table->borders && table->cell_margins_twips) break;
            if (!style->second.based_on) break;
            id = *style->second.based_on;
        }
    }
}

}  // namespace

std::optional<std::string_view> quoted_attr_in_tag(std::string_view tag, std::string_view name) {
    const std::string needle = std::string(name) + "=\"";
    const auto at = tag.find(needle);
    if (at == std::string_view::npos) return std::nullopt;
    const auto quote = tag.find('"', at + needle.size());
    if (quote == std::string_view::npos) return std::nullopt;
    return tag.substr(at + needle.size(), quote - at - needle.size());
}

std::optional<ElementExtent> element_extent_at(std::string_view xml, std::size_t pos) {
    std::size_t name_end = pos + 1;
    while (name_end < xml.size() && !name_boundary_at(xml, name_end)) ++name_end;
    ElementExtent out{std::string(xml.substr(pos + 1, name_end - pos - 1)), 0};
    const auto gt = xml.find('>', pos);
    if (gt == std::string_view::npos) return std::nullopt;
    if (xml[gt - 1] == '/') {
        out.end = gt + 1;
        return out;
    }
    const std::string close = "</" + out.name + ">";
    const auto end = xml.find(close, gt + 1);
    out.end = end == std::string_view::npos ? gt + 1 : end + close.size();
    return out;
}

std::optional<std::string> non_empty_element(std::string_view element) {
    const auto gt = element.find('>');
    if (gt == std::string_view::npos || element[gt - 1] == '/') return std::nullopt;
    const auto close = element.rfind("</");
    if (close == std::string_view::npos || close < gt + 1) return std::nullopt;
    if (text::trim(element.substr(gt + 1, close - gt - 1)).empty()) return std::nullopt;
    return std::string(element);
}

std::optional<std::string> tc_pr_extras(std::string_view tc_pr) {
    const auto gt = tc_pr.find('>');
    if (gt == std::string_view::npos || tc_pr[gt - 1] == '/') return std::nullopt;
    const auto close = tc_pr.rfind("</w:tcPr>");
    if (close == std::string_view::npos || close < gt + 1) return std::nullopt;
    const std::string_view content = tc_pr.substr(gt + 1, close - gt - 1);
    std::string out;
    std::size_t cursor = 0;
    while (true) {
        const auto lt = content.find('<', cursor);
        if (lt == std::string_view::npos) break;
        if (lt + 1 < content.size() && content[lt + 1] == '/') {
            cursor = lt + 1;
            continue;
        }
        const auto child = element_extent_at(content, lt);
        if (!child) {
            cursor = lt + 1;
            continue;
        }
        if (child->name != "w:shd" && child->name != "w:vMerge" && child->name != "w:gridSpan" &&
            child->name != "w:tcBorders") {
            out.append(content.substr(lt, child->end - lt));
        }
        cursor = child->end;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

RawTableScan scan_raw_tables(std::string_view xml) {
    RawTableScan scan;
    if (xml.find("<w:tbl") == std::string_view::npos) return scan;
    std::vector<std::size_t> tables;
    std::vector<std::size_t> rows;
    std::vector<std::size_t> cells;
    std::optional<std::string> pending_row;
    std::optional<std::string> pending_cell;
    // A new table, row or cell: pushed as the innermost open one unless its tag closes itself.
    const auto open = [&](std::size_t lt, std::vector<std::size_t>& stack, std::size_t number) {
        const auto gt = xml.find('>', lt);
        if (gt == std::string_view::npos) return xml.size();
        if (xml[gt - 1] != '/') stack.push_back(number);
        return gt + 1;
    };
    const auto store = [&](std::size_t lt, std::string_view name, const std::vector<std::size_t>& owners,
                           std::vector<std::optional<std::string>>& list, bool extras) {
        const std::size_t end = element_end(xml, lt, name);
        if (!owners.empty()) {
            const std::string_view element = xml.substr(lt, end - lt);
            list[owners.back()] = extras ? tc_pr_extras(element) : non_empty_element(element);
        }
        return end;
    };
    std::size_t cursor = 0;
    while (true) {
        const auto lt = xml.find('<', cursor);
        if (lt == std::string_view::npos) break;
        const std::string_view rest = xml.substr(lt);
        if (rest.starts_with("</w:tbl>")) {
            if (!tables.empty()) tables.pop_back();
            cursor = lt + 8;
        } else if (rest.starts_with("</w:tr>") || rest.starts_with("</w:tc>")) {
            auto& stack = rest.starts_with("</w:tr>") ? rows : cells;
            if (!stack.empty()) stack.pop_back();
            cursor = lt + 7;
        } else if (tag_at(xml, lt, "<w:tblPr")) {
            cursor = store(lt, "w:tblPr", tables, scan.tbl_pr, false);
        } else if (tag_at(xml, lt, "<w:tblGrid")) {
            cursor = store(lt, "w:tblGrid", tables, scan.tbl_grid, false);
        } else if (tag_at(xml, lt, "<w:trPr")) {
            cursor = store(lt, "w:trPr", rows, scan.tr_pr, false);
        } else if (tag_at(xml, lt, "<w:tcPr")) {
            cursor = store(lt, "w:tcPr", cells, scan.tc_pr_extras, true);
        } else if (const auto sdt_end = tag_at(xml, lt, "<w:sdt") ? block_sdt_end_at(xml, lt) : std::nullopt;
                   sdt_end && sdt_row_or_cell_wrapper(xml.substr(lt, *sdt_end - lt))) {
            const std::string_view control = xml.substr(lt, *sdt_end - lt);
            const auto wrapper = sdt_row_or_cell_wrapper(control);
            (wrapper->row ? pending_row : pending_cell) = std::string(control);
            cursor = lt + wrapper->prefix.size();
        } else if (tag_at(xml, lt, "<w:txbxContent")) {
            cursor = element_end(xml, lt, "w:txbxContent");
        } else if (tag_at(xml, lt, "<w:tbl")) {
            scan.tbl_pr.emplace_back();
            scan.tbl_grid.emplace_back();
            cursor = open(lt, tables, scan.tbl_pr.size() - 1);
        } else if (tag_at(xml, lt, "<w:tr")) {
            scan.tr_pr.emplace_back();
            scan.row_sdt_wrapper.push_back(std::exchange(pending_row, std::nullopt));
            cursor = open(lt, rows, scan.tr_pr.size() - 1);
        } else if (tag_at(xml, lt, "<w:tc")) {
            scan.tc_pr_extras.emplace_back();
            scan.cell_sdt_wrapper.push_back(std::exchange(pending_cell, std::nullopt));
            cursor = open(lt, cells, scan.tc_pr_extras.size() - 1);
        } else {
            cursor = lt + 1;
        }
    }
    return scan;
}

void check_raw_table_counts(std::vector<Block>& blocks, const RawTableScan& scan) {
    RawTableScan model;
    for (const Block& block : blocks) {
        if (const auto* table = std::get_if<Table>(&block.value)) collect_table_raw_data(*table, model);
    }
    const bool agree = model.tbl_pr.size() == scan.tbl_pr.size() && model.tr_pr.size() == scan.tr_pr.size() &&
                       model.tc_pr_extras.size() == scan.tc_pr_extras.size();
    if (!agree) {
        log::warn(kTableLogTarget,
                  "contagem de tabelas/linhas/celulas divergente entre o scan raw e o AST — raw-preserve de formatacao "
                  "(tblPr/tblGrid/trPr/tcPr) e wrapper `<w:sdt>` NAO aplicados neste documento (BUG-075/BUG-043); o "
                  "conteudo segue intacto, so as propriedades nao-modeladas ficam de fora",
                  {{"raw_tables", static_cast<std::uint64_t>(scan.tbl_pr.size())},
                   {"ast_tables", static_cast<std::uint64_t>(model.tbl_pr.size())},
                   {"raw_rows", static_cast<std::uint64_t>(scan.tr_pr.size())},
                   {"ast_rows", static_cast<std::uint64_t>(model.tr_pr.size())},
                   {"raw_cells", static_cast<std::uint64_t>(scan.tc_pr_extras.size())},
                   {"ast_cells", static_cast<std::uint64_t>(model.tc_pr_extras.size())}});
    }
    TableCursor cursor;
    cursor.apply = agree;
    for (Block& block : blocks) {
        if (auto* table = std::get_if<Table>(&block.value)) apply_raw_table_data(*table, scan, cursor);
    }
}

bool raw_table_scan_has_text(const RawTableScan& scan) {
    return any_present(scan.tbl_pr) || any_present(scan.tbl_grid) || any_present(scan.tr_pr) ||
           any_present(scan.tc_pr_extras) || any_present(scan.row_sdt_wrapper) || any_present(scan.cell_sdt_wrapper);
}

std::optional<TableBorders> parse_tbl_borders(std::string_view xml) {
    const auto region = region_of(xml, "<w:tblBorders", "</w:tblBorders>");
    if (!region) return std::nullopt;
    TableBorders out;
    out.top = parse_border_edge(*region, "top");
    out.bottom = parse_border_edge(*region, "bottom");
    out.left = parse_border_edge(*region, "left");
    out.right = parse_border_edge(*region, "right");
    out.inside_h = parse_border_edge(*region, "insideH");
    out.inside_v = parse_border_edge(*region, "insideV");
    if (out == TableBorders{}) return std::nullopt;
    return out;
}

std::optional<BorderProperties> parse_border_edge(std::string_view region, std::string_view edge) {
    const auto tag = named_tag(region, edge);
    if (!tag) return std::nullopt;
    const std::string_view value = quoted_attr_in_tag(*tag, "w:val").value_or("single");
    if (value == "none" || value == "nil") return std::nullopt;
    BorderProperties out;
    out.style = parse_border_style(value);
    const auto size = quoted_attr_in_tag(*tag, "w:sz");
    const auto width = size ? parse_plus_decimal(*size, std::numeric_limits<std::uint32_t>::max()) : std::nullopt;
    out.width_eighths_pt = width ? static_cast<std::uint32_t>(*width) : 4;
    out.color = std::string(quoted_attr_in_tag(*tag, "w:color").value_or("auto"));
    const auto space_text = quoted_attr_in_tag(*tag, "w:space");
    const auto space = space_text ? parse_plus_decimal(*space_text, std::numeric_limits<std::uint16_t>::max()) : std::nullopt;
    out.space_pt = space ? static_cast<std::uint8_t>(std::min<std::uint64_t>(*space, 255)) : 0;
    return out;
}

std::optional<CellMarginsTwips> parse_tbl_cell_mar(std::string_view xml) {
    const auto region = region_of(xml, "<w:tblCellMar", "</w:tblCellMar>");
    if (!region) return std::nullopt;
    CellMarginsTwips out;
    out.top = parse_cell_margin_side(*region, "top");
    out.bottom = parse_cell_margin_side(*region, "bottom");
    out.left = parse_cell_margin_side(*region, "left");
    out.right = parse_cell_margin_side(*region, "right");
    if (out == CellMarginsTwips{}) return std::nullopt;
    return out;
}

std::optional<std::uint32_t> parse_cell_margin_side(std::string_view region, std::string_view side) {
    const auto tag = named_tag(region, side);
    if (!tag) return std::nullopt;
    if (const auto type = quoted_attr_in_tag(*tag, "w:type"); type && *type != "dxa") return std::nullopt;
    const auto w = quoted_attr_in_tag(*tag, "w:w");
    if (!w || w->empty()) return std::nullopt;
    // A decimal number, a fraction allowed ("108.9").
    std::string_view digits = *w;
    bool negative = false;
    if (digits.starts_with('+') || digits.starts_with('-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    double value = 0;
    bool seen_digit = false;
    bool seen_point = false;
    double scale = 1;
    for (const char c : digits) {
        if (c == '.' && !seen_point) {
            seen_point = true;
        } else if (c >= '0' && c <= '9') {
            seen_digit = true;
            if (seen_point) {
                scale /= 10;
                value += (c - '0') * scale;
            } else {
                value = value * 10 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    if (!seen_digit) return std::nullopt;
    if (negative && value > 0) return std::nullopt;
    return static_cast<std::uint32_t>(std::min(std::trunc(value), 4294967295.0));
}

void inherit_table_style_formatting(Document& document) {
    TableStyleMap styles;
    for (const StyleDefinition& style : document.styles) {
        if (style.style_type == StyleType::Table) styles[style.style_id] = TableStyle{style.based_on, style.raw_children};
    }
    if (styles.empty()) return;
    apply_table_style_chain(document.blocks, styles);
    apply_table_style_chain(document.headers, styles);
    apply_table_style_chain(document.footers, styles);
}

}  // namespace ondrel::docs::preservation
