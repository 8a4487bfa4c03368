#include "sheets/writer/workbook_writer.hpp"

#include "sheets/writer/library.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/writer/pass_table.hpp"
#include "sheets/writer/sheet_writer.hpp"
#include "sheets/xml_postprocess/defined_names.hpp"

#include "core/fidelity.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace ondrel::sheets::writer {

namespace {

std::unexpected<XlsxWriteError> library_failure(const LibraryError& e) {
    return std::unexpected(XlsxWriteError{XlsxWriteError::Writer{e.text}});
}

std::optional<XlsxWriteError> refusal(const Workbook& wb) {
    for (const Sheet& sheet : wb.sheets)
        if (!sheet.rows_loaded) return XlsxWriteError{XlsxWriteError::SheetNotLoaded{sheet.name}};
    for (const Sheet& sheet : wb.sheets) {
        for (const Row& row : sheet.rows.get()) {
            for (const Cell& cell : row.cells) {
                if (cell.format && cell.format->format_id)
                    return XlsxWriteError{XlsxWriteError::UnexpandedFormat{sheet.name, *cell.format->format_id}};
            }
        }
    }
    return std::nullopt;
}

// Sheet-scoped names follow their sheets to the written positions; a name of a preview sheet,
// which is not written, is dropped and reported rather than left scoped to another sheet.
void remap_name_scopes(const Workbook& wb, Workbook& copy) {
    std::vector<std::optional<std::uint32_t>> positions;
    std::uint32_t next = 0;
    for (const Sheet& sheet : wb.sheets) {
        const bool kept = std::any_of(copy.sheets.begin(), copy.sheets.end(), [&](const Sheet& s) { return s.name == sheet.name; });
        positions.push_back(kept ? std::optional<std::uint32_t>(next++) : std::nullopt);
    }
    const auto report = [](std::string_view name) {
        record_fidelity_warning("nome_definido_descartado",
                                fmt::format("O nome \"{}\" pertencia a uma aba de prévia de dados, que não é gravada no "
                                            "arquivo, e foi descartado.",
                                            name));
    };
    if (wb.named_ranges) {
        std::vector<NamedRange> names;
        for (const NamedRange& n : *wb.named_ranges) {
            if (!n.local_sheet_id) {
                names.push_back(n);
            } else if (*n.local_sheet_id < positions.size() && positions[*n.local_sheet_id]) {
                names.push_back(n);
                names.back().local_sheet_id = positions[*n.local_sheet_id];
            } else {
                report(n.name);
            }
        }
        copy.named_ranges = make_named_ranges(std::move(names));
    }
    if (wb.workbook_xml_raw) copy.workbook_xml_raw = xml_postprocess::remap_defined_name_scopes(*wb.workbook_xml_raw, positions, report);
}

// The workbook without its data-preview sheets, the active sheet following its sheet.
Workbook without_previews(const Workbook& wb) {
    Workbook copy;
    copy = wb;
    copy.sheets.clear();
    copy.previas_de_dados.clear();
    std::optional<std::uint64_t> active;
    std::uint64_t removed_before = 0;
    for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
        const Sheet& sheet = wb.sheets[i];
        const bool preview = std::any_of(wb.previas_de_dados.begin(), wb.previas_de_dados.end(),
                                         [&](const PreviaDeDados& p) { return p.aba == sheet.name; });
        if (preview) {
            if (wb.active_sheet && i < *wb.active_sheet) ++removed_before;
            continue;
        }
        if (wb.active_sheet == i) active = i - removed_before;
        copy.sheets.push_back(sheet);
    }
    copy.active_sheet = active;
    remap_name_scopes(wb, copy);
    return copy;
}

std::expected<std::string, XlsxWriteError> write_checked(const Workbook& wb) {
    auto created = LibWorkbook::create();
    if (!created) return library_failure(created.error());
    LibWorkbook& book = *created;
    for (const Sheet& sheet : wb.sheets) {
        if (auto ok = write_sheet(book, sheet, wb.date1904); !ok) return library_failure(ok.error());
    }
    if (wb.active_sheet && *wb.active_sheet < wb.sheets.size()) {
        if (wb.sheets[*wb.active_sheet].visibility == SheetVisibility::visible) {
            auto ws = book.worksheet(*wb.active_sheet);
            if (!ws) return library_failure(LibraryError{-1, "planilha ativa não encontrada"});
            ws->activate();
        }
    } else if (wb.sheets.empty()) {
        book.add_worksheet(std::nullopt);
    }
    auto saved = book.save();
    if (!saved) return library_failure(saved.error());

    const auto planned = steps_with_work(wb, saved->patches);
    if (planned.empty()) return std::move(saved->bytes);

    auto entries = PackageEntries::read(std::move(saved->bytes));
    if (!entries) return std::unexpected(XlsxWriteError{XlsxWriteError::PostProcess{entries.error()}});
    for (const SaveStep* step : planned) {
        if (auto ok = step->edit(*entries, wb, saved->patches); !ok)
            return std::unexpected(XlsxWriteError{XlsxWriteError::PostProcess{ok.error()}});
    }
    auto bytes = entries->write();
    if (!bytes) return std::unexpected(XlsxWriteError{XlsxWriteError::PostProcess{bytes.error()}});
    return std::move(*bytes);
}

}  // namespace

std::vector<RowLimitExcess> sheets_over_row_limit(const Workbook& workbook) {
    std::vector<RowLimitExcess> out;
    for (const Sheet& sheet : workbook.sheets) {
        const std::uint64_t rows = sheet.rows.size();
        if (rows > kXlsxMaxRows) out.push_back(RowLimitExcess{sheet.name, rows, rows - kXlsxMaxRows});
    }
    return out;
}

std::vector<std::string_view> planned_steps(const Workbook& workbook, bool library_patches) {
    LibraryPatches patches;
    if (library_patches) patches.very_hidden_sheets.push_back(0);
    std::vector<std::string_view> out;
    for (const SaveStep* step : steps_with_work(workbook, patches)) out.push_back(step->name);
    return out;
}

std::expected<std::string, XlsxWriteError> write_workbook(const Workbook& workbook) {
    if (auto refused = refusal(workbook)) return std::unexpected(std::move(*refused));
    if (!workbook.previas_de_dados.empty()) return write_workbook(without_previews(workbook));
    if (!workbook.accept_row_truncation) {
        const auto over = sheets_over_row_limit(workbook);
        if (!over.empty())
            return std::unexpected(
                XlsxWriteError{XlsxWriteError::TooManyRows{over.front().sheet, over.front().rows, over.front().excess}});
    }
    return write_checked(workbook);
}

}  // namespace ondrel::sheets::writer
