#include "sheets/writer/pass_table.hpp"

#include "sheets/consulta/formulas.hpp"
#include "sheets/consulta/persistencia.hpp"
#include "sheets/writer/calc_pr.hpp"
#include "sheets/writer/cell_value_rewrites.hpp"
#include "sheets/writer/library_patches.hpp"
#include "sheets/xml_postprocess/auto_filter_xml.hpp"
#include "sheets/xml_postprocess/core_properties.hpp"
#include "sheets/xml_postprocess/data_validations.hpp"
#include "sheets/xml_postprocess/defined_names.hpp"
#include "sheets/xml_postprocess/dxf_alignment.hpp"
#include "sheets/xml_postprocess/dxfs.hpp"
#include "sheets/xml_postprocess/external_references.hpp"
#include "sheets/xml_postprocess/fills.hpp"
#include "sheets/xml_postprocess/fonts.hpp"
#include "sheets/xml_postprocess/legacy_comments.hpp"
#include "sheets/xml_postprocess/outline.hpp"
#include "sheets/xml_postprocess/pivot_parts.hpp"
#include "sheets/xml_postprocess/preserved_parts_pass.hpp"
#include "sheets/xml_postprocess/print_setup.hpp"
#include "sheets/xml_postprocess/protection.hpp"
#include "sheets/xml_postprocess/relink_preserved.hpp"
#include "sheets/xml_postprocess/scenarios_part.hpp"
#include "sheets/xml_postprocess/table_parts.hpp"
#include "sheets/xml_postprocess/vml_comments.hpp"
#include "sheets/xml_postprocess/worksheet_raw.hpp"

#include <algorithm>

namespace ondrel::sheets::writer {

namespace {

template <class F>
bool any_sheet(const Workbook& wb, F&& f) {
    return std::any_of(wb.sheets.begin(), wb.sheets.end(), f);
}

template <class F>
bool any_cell_format(const Workbook& wb, F&& f) {
    for (const Sheet& sheet : wb.sheets)
        for (const Row& row : sheet.rows.get())
            for (const Cell& cell : row.cells)
                if (cell.format && f(cell.format->format)) return true;
    return false;
}

bool autofilter_needs_rewrite(const Workbook& wb, const LibraryPatches&) {
    return any_sheet(wb, [](const Sheet& s) { return s.auto_filter && xml_postprocess::autofilter_needs_rewrite(*s.auto_filter); });
}

bool print_setup(const Workbook& wb, const LibraryPatches&) {
    return any_sheet(wb, [](const Sheet& s) {
        return s.print_setup_raw || xml_postprocess::page_setup_non_empty(s.page_setup);
    });
}

bool comments(const Workbook& wb, const LibraryPatches&) { return xml_postprocess::has_legacy_comments_to_write(wb); }

bool workbook_protection(const Workbook& wb, const LibraryPatches&) {
    return xml_postprocess::workbook_protection_set(wb.protection);
}

bool no_work(const Workbook&, const LibraryPatches&) { return false; }

std::expected<void, PostProcessError> run_library_patches(PackageEntries& e, const Workbook&, const LibraryPatches& p) {
    return apply_library_patches(e, p);
}
std::expected<void, PostProcessError> run_date1904(PackageEntries& e, const Workbook&, const LibraryPatches&) {
    return inject_date1904(e);
}
std::expected<void, PostProcessError> run_value_types(PackageEntries& e, const Workbook& wb, const LibraryPatches&) {
    return rewrite_cell_value_types(e, wb);
}
std::expected<void, PostProcessError> run_data_tables(PackageEntries& e, const Workbook& wb, const LibraryPatches&) {
    return inject_data_table_formulas(e, wb);
}
// The passes that take the package and the workbook only.
template <std::expected<void, PostProcessError> (*Pass)(PackageEntries&, const Workbook&)>
std::expected<void, PostProcessError> run(PackageEntries& e, const Workbook& wb, const LibraryPatches&) {
    return Pass(e, wb);
}

std::expected<void, PostProcessError> run_dxf_alignment(PackageEntries& e, const Workbook&, const LibraryPatches& p) {
    return xml_postprocess::inject_dxf_alignment(e, p);
}

std::expected<void, PostProcessError> run_calc_pr(PackageEntries& e, const Workbook& wb, const LibraryPatches&) {
    return inject_calc_pr(e, wb);
}

}  // namespace

const std::vector<SaveStep>& save_steps() {
    using W = const Workbook&;
    using P = const LibraryPatches&;
    static const std::vector<SaveStep> steps = {
        // What the library could not write comes first: later steps see a complete package.
        {"library_patches", [](W, P p) { return !p.empty(); }, run_library_patches},
        {"inject_fonts", [](W wb, P) { return needs_font_pass(wb); }, run<xml_postprocess::inject_fonts>},
        {"inject_sort_states", [](W wb, P) { return any_sheet(wb, [](const Sheet& s) { return s.sort_state.has_value(); }); },
         run<xml_postprocess::inject_sort_states>},
        {"inject_date1904", [](W wb, P) { return wb.date1904; }, run_date1904},
        {"inject_charts", [](W wb, P) { return any_sheet(wb, [](const Sheet& s) { return !s.charts.empty(); }); }, nullptr},
        {"inject_protection_into_sheet_xml",
         [](W wb, P) { return any_sheet(wb, [](const Sheet& s) { return s.protection.has_value(); }); },
         run<xml_postprocess::inject_protection_into_sheet_xml>},
        {"inject_workbook_protection", workbook_protection, run<xml_postprocess::inject_workbook_protection>},
        {"inject_data_validations_into_sheet_xml",
         [](W wb, P) {
             return any_sheet(wb, [](const Sheet& s) { return !s.data_validations.empty() || s.data_validations_raw; });
         },
         run<xml_postprocess::inject_data_validations_into_sheet_xml>},
        {"replace_auto_filter_in_sheet_xml", autofilter_needs_rewrite, run<xml_postprocess::replace_auto_filter_in_sheet_xml>},
        {"inject_worksheet_ext_lsts",
         [](W wb, P) { return any_sheet(wb, [](const Sheet& s) { return s.worksheet_ext_lst_raw.has_value(); }); },
         run<xml_postprocess::inject_worksheet_ext_lsts>},
        {"inject_worksheet_scenarios",
         [](W wb, P) { return any_sheet(wb, [](const Sheet& s) { return s.scenarios_raw.has_value(); }); },
         run<xml_postprocess::inject_worksheet_scenarios>},
        {"inject_print_setup_into_sheet_xml", print_setup, run<xml_postprocess::inject_print_setup_into_sheet_xml>},
        {"inject_page_setup_pr_into_sheet_xml", print_setup, run<xml_postprocess::inject_page_setup_pr_into_sheet_xml>},
        {"inject_comments", comments, run<xml_postprocess::inject_comments>},
        {"inject_outline_into_sheet_xml",
         [](W wb, P) {
             return any_sheet(wb, [](const Sheet& s) {
                 return !s.column_outline_levels.empty() || !s.row_outline_levels.empty() || !s.column_collapsed.empty() ||
                        !s.row_collapsed.empty();
             });
         },
         run<xml_postprocess::inject_outline_into_sheet_xml>},
        {"inject_scenarios_part", [](W wb, P) { return !wb.scenarios.empty(); }, run<xml_postprocess::inject_scenarios_part>},
        {"inject_queries_part",
         [](W wb, P) { return !wb.consultas.empty() || !consulta::coletar_formulas_de_consulta(wb).empty(); },
         run<consulta::gravar_parte_de_consultas>},
        {"inject_pivot_tables",
         [](W wb, P) {
             return any_sheet(wb, [](const Sheet& s) {
                 return std::any_of(s.pivot_tables.begin(), s.pivot_tables.end(),
                                    [](const PivotTable& p) { return p.created_in_app || p.raw_parts; });
             });
         },
         run<xml_postprocess::inject_pivot_tables>},
        {"inject_named_ranges_into_workbook_xml", [](W wb, P) { return xml_postprocess::has_defined_names_to_write(wb); },
         run<xml_postprocess::inject_named_ranges_into_workbook_xml>},
        {"inject_filter_mode_into_sheet_xml", [](W wb, P) { return xml_postprocess::has_defined_names_to_write(wb); },
         run<xml_postprocess::inject_filter_mode_into_sheet_xml>},
        {"inject_tables", [](W wb, P) { return any_sheet(wb, [](const Sheet& s) { return !s.tables.empty(); }); },
         run<xml_postprocess::inject_tables>},
        {"inject_preserved_parts",
         [](W wb, P) { return !wb.preserved_parts.parts.empty() || !wb.preserved_parts.extra_relationships.empty(); },
         run<xml_postprocess::inject_preserved_parts>},
        // Whether threaded comments or persons changed since the open is the comments track's test.
        {"write_threaded_comments", no_work, nullptr},
        {"update_core_xml",
         [](W wb, P) {
             const auto& c = wb.core_properties;
             return wb.preserved_parts.core_xml ||
                    (c && (c->title || c->creator || c->subject || c->keywords || c->description));
         },
         run<xml_postprocess::update_core_xml>},
        {"inject_external_references", [](W wb, P) { return !wb.preserved_parts.external_link_parts.empty(); },
         run<xml_postprocess::inject_external_references>},
        {"relink_preserved_comments", [](W wb, P) { return !wb.preserved_parts.sheet_comments_targets.empty(); },
         run<xml_postprocess::relink_preserved_comments>},
        {"relink_preserved_vml", [](W wb, P) { return !wb.preserved_parts.sheet_vml_targets.empty(); },
         run<xml_postprocess::relink_preserved_vml>},
        // Also when every note was deleted: their shapes leave the kept drawing.
        {"inject_vml_comments", [](W wb, P) { return xml_postprocess::needs_vml_comments(wb); },
         run<xml_postprocess::inject_vml_comments>},
        {"relink_preserved_printer_settings",
         [](W wb, P) { return !wb.preserved_parts.sheet_printer_settings_targets.empty(); },
         run<xml_postprocess::relink_preserved_printer_settings>},
        {"relink_preserved_drawings", [](W wb, P) { return !wb.preserved_parts.sheet_drawing_targets.empty(); },
         run<xml_postprocess::relink_preserved_drawings>},
        // Whether drawing objects moved since the open is the drawings track's test.
        {"inject_drawing_edits", no_work, nullptr},
        {"relink_preserved_tables", [](W wb, P) { return !wb.preserved_parts.sheet_table_targets.empty(); },
         run<xml_postprocess::relink_preserved_tables>},
        // The library writes each format's pattern with its own fill (see the cell format
        // conversion): finding fills by colour here would restyle every fill of that colour.
        {"inject_pattern_fills",
         [](W wb, P) { return any_cell_format(wb, [](const CellFormat& f) { return f.pattern_type.has_value(); }); },
         nullptr},
        {"inject_gradient_fills",
         [](W wb, P) { return any_cell_format(wb, [](const CellFormat& f) { return f.gradient_fill_xml.has_value(); }); },
         run<xml_postprocess::inject_gradient_fills>},
        // The writer recorded which <dxf> each rule's format got and what it lacks.
        {"inject_dxf_alignment", [](W, P p) { return !p.cf_dxfs.empty() || !p.dxf_conflicts.empty(); }, run_dxf_alignment},
        {"inject_dxfs", autofilter_needs_rewrite, run<xml_postprocess::inject_dxfs>},
        {"rewrite_cell_value_types", [](W wb, P) { return has_cell_value_fixes(wb); }, run_value_types},
        {"inject_data_table_formulas", [](W wb, P) { return !wb.data_tables.empty(); }, run_data_tables},
        {"write_named_cell_styles",
         [](W wb, P) {
             return wb.preserved_parts.styles_xml ||
                    std::any_of(wb.cell_styles.begin(), wb.cell_styles.end(),
                                [](const CellStyleDef& s) { return s.modified || s.deleted; });
         },
         nullptr},
        {"inject_calc_pr", [](W wb, P) { return needs_calc_pr(wb.calc); }, run_calc_pr},
        {"inject_ignored_errors",
         [](W wb, P) { return any_sheet(wb, [](const Sheet& s) { return s.ignored_errors_raw.has_value(); }); },
         run<xml_postprocess::inject_ignored_errors>},
    };
    return steps;
}

std::vector<const SaveStep*> steps_with_work(const Workbook& workbook, const LibraryPatches& patches) {
    std::vector<const SaveStep*> out;
    for (const SaveStep& step : save_steps())
        if (step.edit != nullptr && step.has_work(workbook, patches)) out.push_back(&step);
    return out;
}

}  // namespace ondrel::sheets::writer
