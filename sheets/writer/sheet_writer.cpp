#include "sheets/writer/sheet_writer.hpp"
#include "sheets/writer/log_target.hpp"

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "sheets/writer/cell_format_conversion.hpp"
#include "sheets/writer/auto_filter_writer.hpp"
#include "sheets/writer/cell_writer.hpp"
#include "sheets/writer/conditional_format_writer.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace ondrel::sheets::writer {

namespace {


std::uint16_t lib_col(std::uint32_t col) { return static_cast<std::uint16_t>(std::min<std::uint32_t>(col, 65535)); }

std::string merge_text(const MergeRange& m) {
    return fmt::format("{}:{}-{}:{}", m.start_row, m.start_col, m.end_row, m.end_col);
}

void write_layout(LibWorkbook& book, LibWorksheet& ws, const Sheet& sheet) {
    for (const auto& [col, width] : sheet.column_widths) {
        if (!(width > 0) || col > kMaxCol) continue;
        const double pixels = std::round(width * 7);
        auto ok = pixels == 0 ? ws.hide_column(static_cast<std::uint16_t>(col))
                              : ws.set_column_pixels(static_cast<std::uint16_t>(col), pixels);
        if (!ok) log::warn(kTarget, "falha set_column_width — pulando", {{"col", col}, {"width", width}, {"error", ok.error().text}});
    }
    for (const auto& [row, height] : sheet.row_heights) {
        if (!(height > 0)) continue;
        if (auto ok = ws.set_row_height(row, height); !ok)
            log::warn(kTarget, "falha set_row_height — pulando", {{"row", row}, {"height", height}, {"error", ok.error().text}});
    }
    if (sheet.default_row_height && std::isfinite(*sheet.default_row_height) && *sheet.default_row_height > 0)
        ws.set_default_row_height(*sheet.default_row_height);
    for (const auto& [col, hidden] : sheet.column_hidden) {
        if (!hidden || col > kMaxCol) continue;
        if (auto ok = ws.hide_column(static_cast<std::uint16_t>(col)); !ok)
            log::warn(kTarget, "falha set_column_hidden — pulando", {{"col", col}, {"error", ok.error().text}});
    }
    for (const auto& [row, hidden] : sheet.row_hidden) {
        if (!hidden || row > kMaxRow) continue;
        if (auto ok = ws.hide_row(row); !ok)
            log::warn(kTarget, "falha set_row_hidden — pulando", {{"row", row}, {"error", ok.error().text}});
    }
    for (const ColumnFormatRange& range : sheet.column_formats) {
        const std::uint16_t first = lib_col(range.first);
        if (range.last < first) {
            log::warn(kTarget, "faixa de formato de coluna invertida — pulando", {{"first", range.first}, {"last", range.last}});
            continue;
        }
        const FormatId f = book.format(cell_format_to_writer_format(range.format));
        if (auto ok = ws.set_column_range_format(first, lib_col(range.last), f); !ok)
            log::warn(kTarget, "falha set_column_range_format — pulando",
                      {{"first", range.first}, {"last", range.last}, {"error", ok.error().text}});
    }
    for (const auto& [row, format] : sheet.row_formats) {
        if (row > kMaxRow) {
            log::warn(kTarget, "linha com formato fora dos limites do XLSX — pulando", {{"row", row}});
            continue;
        }
        if (auto ok = ws.set_row_format(row, book.format(cell_format_to_writer_format(format))); !ok)
            log::warn(kTarget, "falha set_row_format — pulando", {{"row", row}, {"error", ok.error().text}});
    }
}

void write_merges_and_view(LibWorksheet& ws, const Sheet& sheet) {
    for (const MergeRange& m : sheet.merges) {
        if (m.start_row == m.end_row && m.start_col == m.end_col) {
            log::warn(kTarget, "merge range single-cell ignorado", {{"m", merge_text(m)}});
            continue;
        }
        if (auto ok = ws.merge_range(m.start_row, lib_col(m.start_col), m.end_row, lib_col(m.end_col)); !ok)
            log::warn(kTarget, "falha ao aplicar merge_range — pulando", {{"m", merge_text(m)}, {"error", ok.error().text}});
    }
    if (sheet.frozen_pane) {
        const FrozenPane& fp = *sheet.frozen_pane;
        if (auto ok = ws.freeze_panes(fp.y_split, fp.x_split); !ok)
            log::warn(kTarget, "falha ao aplicar freeze panes — pulando",
                      {{"fp", fmt::format("x_split={} y_split={}", fp.x_split, fp.y_split)}, {"error", ok.error().text}});
    }
    if (sheet.show_gridlines == false) ws.hide_gridlines();
    if (sheet.visibility != SheetVisibility::visible) ws.hide(sheet.visibility == SheetVisibility::very_hidden);
    if (sheet.tab_color) {
        if (const auto rgb = parse_color_rgb(*sheet.tab_color)) ws.set_tab_color(*rgb);
    }
    if (sheet.zoom && *sheet.zoom != 100 && *sheet.zoom >= 10 && *sheet.zoom <= 400) ws.set_zoom(*sheet.zoom);
}

}  // namespace

std::expected<void, LibraryError> write_sheet(LibWorkbook& book, const Sheet& sheet, bool date1904) {
    auto added = book.add_worksheet(sheet.name.empty() ? std::nullopt : std::optional<std::string_view>(sheet.name));
    LibWorksheet ws = added.sheet;
    if (added.refused_name) {
        log::warn(kTarget, "nome de sheet inválido — usando default", {{"name", sheet.name}, {"error", added.refused_name->text}});
        // Formulas that name the sheet by its old name no longer find it: the user must know.
        record_fidelity_warning("nome_de_aba_trocado",
                                fmt::format("a aba \"{}\" foi gravada como \"{}\": {}", sheet.name, ws.name(),
                                            added.refused_name->text),
                                ws.name());
    }
    write_layout(book, ws, sheet);
    write_merges_and_view(ws, sheet);

    WriterFormatCache cache(book);
    CellWriteContext ctx{book, ws, sheet.merges, cache, date1904};
    const auto& rows = sheet.rows.get();
    const std::size_t row_count = std::min<std::size_t>(rows.size(), std::size_t{kMaxRow} + 1);
    for (std::size_t r = 0; r < row_count; ++r) {
        const auto& cells = rows[r].cells;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const std::uint32_t col = c > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(c);
            if (auto ok = write_cell(ctx, CellTarget{static_cast<std::uint32_t>(r), col}, cells[c]); !ok) return ok;
        }
    }
    if (auto ok = write_conditional_formats(book, ws, ws.name(), sheet.conditional_formats); !ok) return ok;
    if (sheet.auto_filter) {
        if (auto ok = write_auto_filter(ws, sheet); !ok) return ok;
    }
    return {};
}

}  // namespace ondrel::sheets::writer
