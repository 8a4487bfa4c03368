// Raw table formatting put back into the body; see table_raw_preserve.hpp.
#include "docs/preservation/table_raw_preserve.hpp"

#include "core/text/utf8.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/sections/sect_pr_splice.hpp"

namespace ondrel::docs::preservation {
namespace {

bool boundary_at(std::string_view xml, std::size_t at) {
    if (at >= xml.size()) return false;
    const char c = xml[at];
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>';
}

bool starts_element(std::string_view xml, std::size_t at, std::string_view tag) {
    return xml.substr(at).starts_with(tag) && boundary_at(xml, at + tag.size());
}

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The end of a row or cell element; none when it is not closed.
std::optional<std::size_t> nested_element_end(std::string_view xml, std::size_t pos, std::string_view name) {
    const auto gt = xml.find('>', pos);
    if (gt == std::string_view::npos) return std::nullopt;
    if (xml[gt - 1] == '/') return gt + 1;
    std::string open("<");
    open += name;
    const std::string close = "</" + std::string(name) + ">";
    int depth = 1;
    std::size_t i = gt + 1;
    while (true) {
        const auto lt = xml.find('<', i);
        if (lt == std::string_view::npos) return std::nullopt;
        if (xml.substr(lt).starts_with(close)) {
            if (--depth == 0) return lt + close.size();
            i = lt + close.size();
        } else if (starts_element(xml, lt, open)) {
            const auto end = xml.find('>', lt);
            if (end == std::string_view::npos) return std::nullopt;
            if (xml[end - 1] != '/') ++depth;
            i = end + 1;
        } else {
            i = lt + 1;
        }
    }
}

bool is_bookmark(std::string_view xml, std::size_t at) {
    return starts_element(xml, at, "<w:bookmarkStart") || starts_element(xml, at, "<w:bookmarkEnd");
}

std::optional<std::string> present(const std::vector<std::optional<std::string>>& list, std::size_t i) {
    return i < list.size() ? list[i] : std::nullopt;
}

}  // namespace

void collect_table_raw_data(const Table& table, RawTableScan& out) {
    out.tbl_pr.push_back(table.raw_tbl_pr_xml);
    out.tbl_grid.push_back(table.raw_tbl_grid_xml);
    for (const TableRow& row : table.rows) {
        out.tr_pr.push_back(row.raw_tr_pr_xml);
        out.row_sdt_wrapper.push_back(row.raw_sdt_wrapper_xml);
        for (const TableCell& cell : row.cells) {
            out.tc_pr_extras.push_back(cell.raw_tc_pr_extras_xml);
            out.cell_sdt_wrapper.push_back(cell.raw_sdt_wrapper_xml);
            for (const Block& block : cell.blocks) {
                if (const auto* nested = std::get_if<Table>(&block.value)) collect_table_raw_data(*nested, out);
            }
        }
    }
}

std::size_t element_end(std::string_view xml, std::size_t pos, std::string_view name) {
    const auto gt = xml.find('>', pos);
    if (gt == std::string_view::npos) return xml.size();
    if (xml[gt - 1] == '/') return gt + 1;
    std::string open("<");
    open += name;
    const std::string close = "</" + std::string(name) + ">";
    int depth = 1;
    std::size_t i = gt + 1;
    while (true) {
        const auto lt = xml.find('<', i);
        if (lt == std::string_view::npos) return gt + 1;
        if (xml.substr(lt).starts_with(close)) {
            if (--depth == 0) return lt + close.size();
            i = lt + close.size();
        } else if (starts_element(xml, lt, open)) {
            const auto end = xml.find('>', lt);
            if (end == std::string_view::npos) return gt + 1;
            if (xml[end - 1] != '/') ++depth;
            i = end + 1;
        } else {
            i = lt + 1;
        }
    }
}

std::optional<SdtWrapper> sdt_row_or_cell_wrapper(std::string_view sdt) {
    int depth = 0;
    std::size_t pos = 0;
    while (true) {
        const auto content = sdt.find("<w:sdtContent", pos);
        if (content == std::string_view::npos) return std::nullopt;
        const auto gt = sdt.find('>', content);
        if (gt == std::string_view::npos || sdt[gt - 1] == '/' || gt + 1 >= sdt.size()) return std::nullopt;
        ++depth;
        pos = gt + 1;
        std::size_t lt = 0;
        while (true) {
            lt = sdt.find('<', pos);
            if (lt == std::string_view::npos) return std::nullopt;
            for (std::size_t k = pos; k < lt; ++k) {
                if (!is_white(sdt[k])) return std::nullopt;
            }
            if (!is_bookmark(sdt, lt)) break;
            pos = element_end(sdt, lt, starts_element(sdt, lt, "<w:bookmarkStart") ? "w:bookmarkStart" : "w:bookmarkEnd");
            if (pos >= sdt.size()) return std::nullopt;
        }
        const bool row = starts_element(sdt, lt, "<w:tr");
        const bool cell = starts_element(sdt, lt, "<w:tc");
        if (!row && !cell) {
            if (starts_element(sdt, lt, "<w:sdt")) {
                pos = lt;
                continue;
            }
            return std::nullopt;
        }
        const auto end = nested_element_end(sdt, lt, row ? "w:tr" : "w:tc");
        if (!end) return std::nullopt;
        std::string rest;
        for (std::size_t i = *end; i < sdt.size();) {
            if (sdt[i] == '<' && is_bookmark(sdt, i)) {
                i = element_end(sdt, i, starts_element(sdt, i, "<w:bookmarkStart") ? "w:bookmarkStart" : "w:bookmarkEnd");
                continue;
            }
            if (!is_white(sdt[i])) rest += sdt[i];
            ++i;
        }
        std::string expected;
        for (int k = 0; k < depth; ++k) expected += "</w:sdtContent></w:sdt>";
        if (rest != expected) return std::nullopt;
        return SdtWrapper{row, std::string(sdt.substr(0, lt)), std::string(sdt.substr(*end))};
    }
}

std::string merge_tc_pr_extras(std::string_view tc_pr, std::string_view extras) {
    if (extras.empty()) return std::string(tc_pr);
    const auto gt = tc_pr.find('>');
    if (gt == std::string_view::npos) return std::string(tc_pr);
    std::string kept(extras);
    if (tc_pr.find("<w:tcW") != std::string_view::npos) kept = sections::remove_element(kept, "<w:tcW", "</w:tcW>");
    if (tc_pr[gt - 1] == '/') {
        std::string_view start = tc_pr.substr(0, gt - 1);
        while (!start.empty() && is_white(start.back())) start.remove_suffix(1);
        return std::string(start) + ">" + kept + "</w:tcPr>";
    }
    return std::string(tc_pr.substr(0, gt + 1)) + kept + std::string(tc_pr.substr(gt + 1));
}

std::string reinject_table_raw(std::string_view xml, const RawTableScan& scan) {
    std::string out;
    out.reserve(xml.size() + 256);
    std::vector<std::size_t> tables;
    std::vector<std::size_t> rows;
    std::vector<std::size_t> cells;
    std::size_t table_count = 0;
    std::size_t row_count = 0;
    std::size_t cell_count = 0;
    std::size_t i = 0;
    const auto pop = [](std::vector<std::size_t>& stack) -> std::optional<std::size_t> {
        if (stack.empty()) return std::nullopt;
        const std::size_t top = stack.back();
        stack.pop_back();
        return top;
    };
    const auto wrapper_of = [](const std::optional<std::string>& text) -> std::optional<SdtWrapper> {
        return text ? sdt_row_or_cell_wrapper(*text) : std::nullopt;
    };
    // An element the writer wrote, replaced by the kept text of the innermost open owner.
    const auto replace_element = [&](std::string_view name, const std::vector<std::size_t>& owners,
                                     const std::vector<std::optional<std::string>>& kept, bool merge) {
        const std::size_t end = element_end(xml, i, name);
        const std::string_view element = xml.substr(i, end - i);
        const auto text = owners.empty() ? std::nullopt : present(kept, owners.back());
        if (!text) {
            out.append(element);
        } else {
            out.append(merge ? merge_tc_pr_extras(element, *text) : *text);
        }
        i = end;
    };
    // A kept row or cell property element the writer had nothing to write for goes right after
    // the start tag (its place in schema order), instead of being lost.
    const auto insert_missing = [&](std::size_t end, std::string_view own, const std::optional<std::string>& kept,
                                    bool cell) {
        if (!kept) return;
        std::size_t next = end;
        while (next < xml.size() && is_white(xml[next])) ++next;
        if (starts_element(xml, next, own) || (!cell && starts_element(xml, next, "<w:tblPrEx"))) return;
        out += cell ? "<w:tcPr>" + *kept + "</w:tcPr>" : *kept;
    };
    const auto open_owner = [&](std::vector<std::size_t>& stack, std::size_t& counter,
                                const std::vector<std::optional<std::string>>* wrappers,
                                const std::vector<std::optional<std::string>>* properties, bool cell) {
        stack.push_back(counter);
        const auto gt = xml.find('>', i);
        const std::size_t end = gt == std::string_view::npos ? xml.size() : gt + 1;
        const bool self_closing = xml.substr(i, end - i).ends_with("/>");
        if (wrappers != nullptr && !self_closing) {
            if (const auto wrapper = wrapper_of(present(*wrappers, counter))) out += wrapper->prefix;
        }
        out.append(xml.substr(i, end - i));
        if (properties != nullptr && !self_closing) {
            insert_missing(end, cell ? "<w:tcPr" : "<w:trPr", present(*properties, counter), cell);
        }
        ++counter;
        i = end;
    };
    while (i < xml.size()) {
        if (xml[i] != '<') {
            const auto lt = xml.find('<', i);
            const std::size_t end = lt == std::string_view::npos ? xml.size() : lt;
            out.append(xml.substr(i, end - i));
            i = end;
            continue;
        }
        const std::string_view rest = xml.substr(i);
        if (rest.starts_with("</w:tbl>")) {
            pop(tables);
            out += "</w:tbl>";
            i += 8;
        } else if (rest.starts_with("</w:tr>") || rest.starts_with("</w:tc>")) {
            const bool row = rest.starts_with("</w:tr>");
            const auto n = pop(row ? rows : cells);
            out.append(rest.substr(0, 7));
            i += 7;
            if (n) {
                if (const auto wrapper = wrapper_of(present(row ? scan.row_sdt_wrapper : scan.cell_sdt_wrapper, *n))) {
                    out += wrapper->suffix;
                }
            }
        } else if (starts_element(xml, i, "<w:tblPr")) {
            replace_element("w:tblPr", tables, scan.tbl_pr, false);
        } else if (starts_element(xml, i, "<w:tblGrid")) {
            replace_element("w:tblGrid", tables, scan.tbl_grid, false);
        } else if (starts_element(xml, i, "<w:trPr")) {
            replace_element("w:trPr", rows, scan.tr_pr, false);
        } else if (starts_element(xml, i, "<w:tcPr")) {
            replace_element("w:tcPr", cells, scan.tc_pr_extras, true);
        } else if (starts_element(xml, i, "<w:tbl")) {
            open_owner(tables, table_count, nullptr, nullptr, false);
        } else if (starts_element(xml, i, "<w:tr")) {
            open_owner(rows, row_count, &scan.row_sdt_wrapper, &scan.tr_pr, false);
        } else if (starts_element(xml, i, "<w:tc")) {
            open_owner(cells, cell_count, &scan.cell_sdt_wrapper, &scan.tc_pr_extras, true);
        } else {
            out += '<';
            ++i;
        }
    }
    return out;
}

bool has_raw_table_formatting(const std::vector<Block>& blocks) {
    for (const Block& block : blocks) {
        const auto* table = std::get_if<Table>(&block.value);
        if (table == nullptr) continue;
        if (table->raw_tbl_pr_xml || table->raw_tbl_grid_xml) return true;
        for (const TableRow& row : table->rows) {
            if (row.raw_tr_pr_xml || row.raw_sdt_wrapper_xml) return true;
            for (const TableCell& cell : row.cells) {
                if (cell.raw_tc_pr_extras_xml || cell.raw_sdt_wrapper_xml || has_raw_table_formatting(cell.blocks)) {
                    return true;
                }
            }
        }
    }
    return false;
}

Result<std::string, std::string> table_raw_preserve(std::string_view package, const Document& document) {
    if (!has_raw_table_formatting(document.blocks)) return std::string(package);
    RawTableScan scan;
    for (const Block& block : document.blocks) {
        if (const auto* table = std::get_if<Table>(&block.value)) collect_table_raw_data(*table, scan);
    }
    auto out = patch_zip_entry(package, exact_entry("word/document.xml"),
                               [&](std::string_view xml) -> std::optional<std::string> {
                                   return reinject_table_raw(xml, scan);
                               });
    if (!out) return std::unexpected(out.error().message());
    return std::move(*out);
}

}  // namespace ondrel::docs::preservation
