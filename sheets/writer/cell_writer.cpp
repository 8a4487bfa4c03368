#include "sheets/writer/cell_writer.hpp"
#include "sheets/writer/log_target.hpp"

#include "core/log/log.hpp"
#include "sheets/consulta/formulas.hpp"
#include "sheets/formula/translation.hpp"
#include "sheets/model/cell_ref.hpp"
#include "sheets/writer/iso_datetime.hpp"
#include "sheets/writer/number_text.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <vector>

namespace ondrel::sheets::writer {

namespace {

constexpr std::string_view kDefaultDateFormat = "yyyy-mm-dd";

std::uint16_t lib_col(std::uint32_t col) { return static_cast<std::uint16_t>(std::min<std::uint32_t>(col, 65535)); }

const MergeRange* merge_containing(std::span<const MergeRange> merges, std::uint32_t r, std::uint32_t c) {
    for (const MergeRange& m : merges)
        if (m.start_row <= r && r <= m.end_row && m.start_col <= c && c <= m.end_col) return &m;
    return nullptr;
}

std::string file_formula(std::string_view display) {
    const auto english = formula::formula_to_en(display, false);
    std::string out;
    out.reserve(english.view().size() + 1);
    out += '=';
    out += english.view();
    return out;
}

// The cell's format, with a date number format added to a date value that has none.
std::optional<FormatId> cell_format(CellWriteContext& ctx, const Cell& cell) {
    if (cell.value.is_datetime() && !cell.formula) return ctx.cache.date_format(cell.format, kDefaultDateFormat);
    return ctx.cache.get_if_set(cell.format);
}

struct ArrayRange {
    std::uint32_t first_row, last_row;
    std::uint16_t first_col, last_col;
};

std::optional<ArrayRange> parse_array_range(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    const auto colon = text.find(':');
    const auto a = parse_sheet_cell_ref(text.substr(0, colon));
    const auto b = colon == std::string_view::npos ? a : parse_sheet_cell_ref(text.substr(colon + 1));
    if (!a || !b) return std::nullopt;
    return ArrayRange{std::min(a->row, b->row), std::max(a->row, b->row), lib_col(std::min(a->col, b->col)),
                      lib_col(std::max(a->col, b->col))};
}

std::expected<void, LibraryError> write_formula(CellWriteContext& ctx, std::uint32_t r, std::uint16_t c,
                                                const Cell& cell, std::optional<FormatId> f) {
    const std::string& display = *cell.formula;
    if (consulta::formula_uses_consulta(display)) return write_cell_value(ctx, r, c, cell, f);
    const std::string text = file_formula(display);
    if (const auto& array = cell.array_formula()) {
        if (const auto range = parse_array_range(array->range)) {
            auto ok = ctx.sheet.write_array_formula(range->first_row, range->first_col, range->last_row,
                                                    range->last_col, text, f);
            if (ok) return ok;
            log::warn(kTarget, "falha ao escrever array formula — caindo para fórmula normal",
                      {{"range", array->range}, {"error", ok.error().text}});
        } else {
            log::warn(kTarget, "ref de array formula inválido — caindo para fórmula normal", {{"range", array->range}});
        }
    }
    return ctx.sheet.write_formula(r, c, text, cell_value_text(cell.value), f);
}

}  // namespace

std::string cell_value_text(const CellValue& value) {
    switch (value.kind()) {
        case CellValueKind::number: return number_result_text(value.as_number());
        case CellValueKind::boolean: return value.as_bool() ? "TRUE" : "FALSE";
        case CellValueKind::empty: return {};
        case CellValueKind::string:
        case CellValueKind::error:
        case CellValueKind::datetime: return value.text();
    }
    return {};
}

LibFormat apply_run_font(LibFormat format, const TextRun& run) {
    if (run.bold) format.bold = true;
    if (run.italic) format.italic = true;
    if (run.underline) {
        CellFormat underlined;
        underlined.underline = run.underline;
        format.underline = cell_format_to_writer_format(underlined).underline;
    }
    if (run.strike) format.strike = true;
    if (run.vert_align) {
        if (const Script s = script_from_vert_align(*run.vert_align); s != Script::none) format.script = s;
    }
    if (run.color) {
        if (const auto rgb = parse_color_rgb(*run.color)) format.font_color = *rgb;
    }
    if (run.font_family) format.font_name = *run.font_family;
    if (run.font_size) format.font_size = *run.font_size;
    return format;
}

std::expected<void, LibraryError> write_cell(CellWriteContext& ctx, CellTarget at, const Cell& cell) {
    const std::uint32_t r = at.row;
    const std::uint16_t c = lib_col(at.col);
    if (const MergeRange* m = merge_containing(ctx.merges, r, at.col);
        m != nullptr && !(m->start_row == r && m->start_col == at.col)) {
        const auto format = ctx.cache.get_if_set(cell.format);
        if (!format) return {};
        if (auto ok = ctx.sheet.write_blank(r, c, format); !ok) {
            log::warn(kTarget, "falha ao regravar formato de interior de merge — pulando",
                      {{"row", r}, {"col", at.col}, {"error", ok.error().text}});
        }
        return {};
    }
    std::optional<FormatId> f = cell_format(ctx, cell);
    if (cell.formula) return write_formula(ctx, r, c, cell, f);
    if (const auto& link = cell.hyperlink()) {
        const std::string display = cell_value_text(cell.value);
        const std::string target = link->starts_with('#') ? "internal:" + link->substr(1) : *link;
        if (auto ok = ctx.sheet.write_url(r, c, target, display, f); !ok) {
            log::warn(kTarget, "falha ao escrever hyperlink — pulando",
                      {{"row", r}, {"col", at.col}, {"url", *link}, {"error", ok.error().text}});
        }
        return {};
    }
    if (const auto& runs = cell.rich_text()) {
        if (runs->size() >= 2) {
            std::vector<LibWorksheet::RichSegment> segments;
            segments.reserve(runs->size());
            for (const TextRun& run : *runs)
                segments.push_back({ctx.book.format(apply_run_font(LibFormat{}, run)), run.text});
            if (ctx.sheet.write_rich_string(r, c, segments, f)) return {};
            log::warn(kTarget, "falha ao escrever rich text — caindo para string plana", {{"row", r}, {"col", at.col}});
        } else if (runs->size() == 1) {
            const LibFormat base = f ? ctx.book.format_of(*f) : LibFormat{};
            f = ctx.book.format(apply_run_font(base, runs->front()));
        }
    }
    return write_cell_value(ctx, r, c, cell, f);
}

std::expected<void, LibraryError> write_cell_value(CellWriteContext& ctx, std::uint32_t r, std::uint16_t c,
                                                   const Cell& cell, std::optional<FormatId> f) {
    const CellValue& v = cell.value;
    switch (v.kind()) {
        case CellValueKind::string: return ctx.sheet.write_string(r, c, v.text(), f);
        case CellValueKind::number: return ctx.sheet.write_number(r, c, v.as_number(), f);
        case CellValueKind::boolean: return ctx.sheet.write_boolean(r, c, v.as_bool(), f);
        case CellValueKind::empty:
            if (!f) return {};
            return ctx.sheet.write_blank(r, c, f);
        case CellValueKind::error: {
            const std::string& t = v.text();
            if (t.starts_with('#')) return ctx.sheet.write_string(r, c, t, f);
            std::string marked;
            marked.reserve(t.size() + 1);
            marked += '#';
            marked += t;
            return ctx.sheet.write_string(r, c, marked, f);
        }
        case CellValueKind::datetime: {
            const auto parsed = parse_iso_datetime(v.text());
            if (!parsed) {
                log::warn(kTarget, fmt::format("ISO inválido para {} — escrevendo como string", kDateTimeTypeName),
                          {{"iso", v.text()}, {"error", parsed.error()}});
                return ctx.sheet.write_string(r, c, v.text(), f);
            }
            if (!f) {
                LibFormat dated;
                dated.num_format = std::string(kDefaultDateFormat);
                f = ctx.book.format(dated);
            }
            return ctx.sheet.write_number(r, c, date_serial(*parsed, ctx.date1904), f);
        }
    }
    return {};
}

}  // namespace ondrel::sheets::writer
