#include "sheets/writer/cell_value_rewrites.hpp"

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "sheets/consulta/formulas.hpp"
#include "sheets/model/a1.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_entities.hpp"
#include "sheets/xml_postprocess/xml_edit.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <fmt/format.h>

namespace ondrel::sheets::writer {

namespace {

namespace xe = xml_postprocess;
constexpr std::string_view kPostprocessTarget = "ondrel_sheets::xml_postprocess";

std::string error_text(const std::string& stored) {
    const std::string trimmed(text::trim(stored));
    if (!trimmed.empty() && trimmed.front() == '#') return trimmed;
    return "#" + trimmed;
}

std::string sheet_part(std::size_t index) { return fmt::format("xl/worksheets/sheet{}.xml", index + 1); }

// The sheet part's text, or none (with the warning) when the package lacks it.
std::expected<std::string*, PostProcessError> sheet_text(PackageEntries& entries, std::size_t index) {
    const std::string name = sheet_part(index);
    auto text = entries.text(name);
    if (text && *text == nullptr)
        log::warn(kPostprocessTarget, "sheet XML nao encontrada para rewrite — pulando", {{"expected", name}, {"sheet_idx", index}});
    return text;
}

struct CellSpan {
    std::size_t start, head_end, end;  // '<', just after the start tag, just after the cell
    bool self_closed;
};

std::optional<CellSpan> next_cell(std::string_view xml, std::size_t from) {
    const auto start = xml.find("<c ", from);
    if (start == std::string_view::npos) return std::nullopt;
    const auto gt = xml.find('>', start);
    if (gt == std::string_view::npos) return std::nullopt;
    const bool self_closed = xml[gt - 1] == '/';
    std::size_t end = gt + 1;
    if (!self_closed) {
        const auto close = xml.find("</c>", gt);
        if (close != std::string_view::npos) end = close + 4;
    }
    return CellSpan{start, gt + 1, end, self_closed};
}

void write_error_cell(std::string& out, std::string_view ref, std::optional<std::string_view> style, std::string_view text) {
    out += "<c r=\"";
    out += ref;
    out += '"';
    if (style) {
        out += " s=\"";
        out += *style;
        out += '"';
    }
    out += " t=\"e\"><v>";
    xe::push_escaped_text(out, text);
    out += "</v></c>";
}

// The cell with its cached result typed, or none when it has no t="str" or no value.
std::optional<std::string> typed_result(std::string_view cell, std::size_t head_len, const TypedResult& fix) {
    const std::string_view head = cell.substr(0, head_len);
    const std::string_view body = cell.substr(head_len);
    const auto v = body.find("<v>");
    const auto v_end = body.find("</v>");
    if (head.find(" t=\"str\"") == std::string_view::npos || v == std::string_view::npos ||
        v_end == std::string_view::npos || v_end < v)
        return std::nullopt;
    std::string out;
    std::size_t pos = 0;
    for (auto at = head.find(" t=\"str\""); at != std::string_view::npos; at = head.find(" t=\"str\"", pos)) {
        out.append(head.substr(pos, at - pos));
        out += " t=\"";
        out += fix.type;
        out += '"';
        pos = at + 8;
    }
    out.append(head.substr(pos));
    out.append(body.substr(0, v + 3));
    xe::push_escaped_text(out, fix.value);
    out.append(body.substr(v_end));
    return out;
}

bool font_incomplete(const CellFormat& f) {
    const bool detail = f.bold || f.italic || f.strike || f.underline || f.vert_align || f.font_charset;
    const bool complete = f.font_family && f.font_size && f.color && f.font_family_id && f.font_scheme;
    return detail && !complete;
}

}  // namespace

std::optional<CellValueFix> cell_value_fix(const Cell& cell) {
    if (cell.formula) {
        if (consulta::formula_uses_consulta(*cell.formula)) {
            if (cell.value.is_error()) return ErrorCell{error_text(cell.value.text())};
            return std::nullopt;
        }
        if (cell.value.is_bool()) return TypedResult{cell.value.as_bool() ? "1" : "0", 'b'};
        if (cell.value.is_error()) return TypedResult{error_text(cell.value.text()), 'e'};
        return std::nullopt;
    }
    if (cell.value.is_error()) return ErrorCell{error_text(cell.value.text())};
    return std::nullopt;
}

bool has_cell_value_fixes(const Workbook& workbook) {
    for (const Sheet& sheet : workbook.sheets)
        for (const Row& row : sheet.rows.get())
            for (const Cell& cell : row.cells)
                if (cell.value.is_error() || (cell.formula && cell.value.is_bool())) {
                    if (cell_value_fix(cell)) return true;
                }
    return false;
}

std::string apply_cell_value_fixes(std::string_view xml, const std::map<std::string, CellValueFix>& fixes) {
    std::string out;
    out.reserve(xml.size() + 64);
    std::size_t pos = 0;
    while (const auto cell = next_cell(xml, pos)) {
        out.append(xml.substr(pos, cell->start - pos));
        const std::string_view text = xml.substr(cell->start, cell->end - cell->start);
        const std::string_view head = xml.substr(cell->start, cell->head_end - cell->start);
        const auto ref = xe::attr_value(head, "r");
        const auto fix = ref ? fixes.find(std::string(*ref)) : fixes.end();
        if (fix == fixes.end()) {
            out.append(text);
        } else if (const auto* error = std::get_if<ErrorCell>(&fix->second)) {
            write_error_cell(out, *ref, xe::attr_value(head, "s"), error->text);
        } else if (auto typed = typed_result(text, head.size(), std::get<TypedResult>(fix->second))) {
            out += *typed;
        } else {
            out.append(text);
        }
        pos = cell->end;
    }
    out.append(xml.substr(pos));
    return out;
}

std::string data_table_formula(const DataTable& t) {
    std::string out = "<f t=\"dataTable\" ref=\"" + escape_xml_string(t.range) + "\" dt2D=\"" + (t.dt2d ? "1" : "0") +
                      "\" dtr=\"" + (t.dtr ? "1" : "0") + "\"";
    if (t.del1) out += " del1=\"1\"";
    if (t.del2) out += " del2=\"1\"";
    out += " r1=\"" + escape_xml_string(t.r1) + "\"";
    if (t.r2) out += " r2=\"" + escape_xml_string(*t.r2) + "\"";
    return out + "/>";
}

std::string apply_data_table_formulas(std::string_view xml, const std::map<std::string, std::string>& formulas) {
    std::string out;
    out.reserve(xml.size() + 128);
    std::size_t pos = 0;
    while (true) {
        const auto start = xml.find("<c ", pos);
        if (start == std::string_view::npos) break;
        const auto gt = xml.find('>', start);
        if (gt == std::string_view::npos) break;
        out.append(xml.substr(pos, start - pos));
        const std::string_view head = xml.substr(start, gt + 1 - start);
        pos = gt + 1;
        const auto ref = xe::attr_value(head, "r");
        const auto formula = ref ? formulas.find(std::string(*ref)) : formulas.end();
        if (formula == formulas.end()) {
            out.append(head);
            continue;
        }
        if (xml[gt - 1] == '/') {
            out.append(head.substr(0, head.size() - 2));
            out += '>';
            out += formula->second;
            out += "</c>";
            continue;
        }
        out.append(head);
        const auto close = xml.find("</c>", pos);
        const std::string_view body = xml.substr(pos, close == std::string_view::npos ? std::string_view::npos : close - pos);
        if (!xe::find_tag_start(body, "f")) out += formula->second;
    }
    out.append(xml.substr(pos));
    return out;
}

std::expected<void, PostProcessError> rewrite_cell_value_types(PackageEntries& entries, const Workbook& workbook) {
    if (!has_cell_value_fixes(workbook)) return {};
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        std::map<std::string, CellValueFix> fixes;
        const auto& rows = workbook.sheets[i].rows.get();
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].cells.size(); ++c)
                if (auto fix = cell_value_fix(rows[r].cells[c]))
                    fixes.emplace(format_cell_ref(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)), *fix);
        if (fixes.empty()) continue;
        auto text = sheet_text(entries, i);
        if (!text) return std::unexpected(text.error());
        if (*text != nullptr) **text = apply_cell_value_fixes(**text, fixes);
    }
    return {};
}

std::expected<void, PostProcessError> inject_data_table_formulas(PackageEntries& entries, const Workbook& workbook) {
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        std::map<std::string, std::string> formulas;
        for (const DataTable& t : workbook.data_tables) {
            if (t.sheet != workbook.sheets[i].name) continue;
            std::string key;
            for (const char ch : std::string_view(t.range).substr(0, t.range.find(':')))
                if (ch != '$') key += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
            formulas[key] = data_table_formula(t);
        }
        if (formulas.empty()) continue;
        auto text = sheet_text(entries, i);
        if (!text) return std::unexpected(text.error());
        if (*text != nullptr) **text = apply_data_table_formulas(**text, formulas);
    }
    return {};
}

bool needs_font_pass(const Workbook& workbook) {
    for (const Sheet& sheet : workbook.sheets) {
        for (const Row& row : sheet.rows.get())
            for (const Cell& cell : row.cells)
                if (cell.format && font_incomplete(cell.format->format)) return true;
        for (const ColumnFormatRange& range : sheet.column_formats)
            if (font_incomplete(range.format)) return true;
        for (const auto& [row, format] : sheet.row_formats)
            if (font_incomplete(format)) return true;
    }
    return false;
}

}  // namespace ondrel::sheets::writer
