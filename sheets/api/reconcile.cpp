#include "sheets/api/reconcile.hpp"

#include "core/fs/file_robustness.hpp"
#include "core/log/log.hpp"
#include "sheets/api/hidden_names.hpp"
#include "sheets/api/open.hpp"
#include "sheets/api/sheet_copy.hpp"
#include "sheets/xml_postprocess/auto_filter_xml.hpp"
#include "sheets/xml_postprocess/sheet_ref_rename.hpp"
#include "sheets/xml_postprocess/sheet_renames.hpp"
#include "sheets/xml_postprocess/xml_edit.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace ondrel::sheets {

namespace {

constexpr std::string_view kReconcileTarget = "ondrel_sheets::api";

using Positions = std::vector<std::optional<std::uint32_t>>;

std::string joined_sheet_names(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

bool same_source_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.native() == b.native()) return true;
    auto strip = [](const std::filesystem::path& p) {
        std::vector<std::string> parts;
        for (const auto& part : p) {
            if (!part.empty()) parts.push_back(part.string());
        }
        return parts;
    };
    return strip(a) == strip(b);
}

bool names_regular_file(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// An unsigned 32-bit decimal, a leading plus sign accepted.
std::optional<std::uint32_t> parse_scope_number(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The definedName elements of the workbook text with their localSheetId moved to the current
// positions; those of sheets that are gone are left out. None when nothing changed.
std::optional<std::string> remap_scopes_in_workbook_xml(std::string_view xml, const Positions& positions) {
    std::string out;
    bool changed = false;
    std::size_t at = 0;
    while (auto range = xml_postprocess::find_element_range(xml.substr(at), "definedName")) {
        const std::size_t start = at + range->first;
        const std::size_t end = at + range->second;
        out.append(xml.substr(at, start - at));
        const std::string_view element = xml.substr(start, end - start);
        at = end;
        const std::size_t tag_close = xml_postprocess::tag_end(element, 0).value_or(element.size());
        const std::string_view start_tag = element.substr(0, tag_close);
        constexpr std::string_view kAttribute = "localSheetId=\"";
        const std::size_t attribute = start_tag.find(kAttribute);
        const std::size_t value_start = attribute == std::string_view::npos ? attribute : attribute + kAttribute.size();
        const std::size_t value_end =
            value_start == std::string_view::npos ? value_start : start_tag.find('"', value_start);
        std::optional<std::uint32_t> scope;
        if (value_end != std::string_view::npos) scope = parse_scope_number(start_tag.substr(value_start, value_end - value_start));
        if (!scope || *scope >= positions.size() || positions[*scope] == scope) {
            out.append(element);
            continue;
        }
        changed = true;
        if (!positions[*scope]) continue;
        out.append(element.substr(0, value_start));
        out += std::to_string(*positions[*scope]);
        out.append(element.substr(value_end));
    }
    out.append(xml.substr(at));
    if (!changed) return std::nullopt;
    return out;
}

template <class Map>
Map rekeyed_by_position(const Map& map, const Positions& positions) {
    Map out;
    for (std::size_t j = 0; j < positions.size(); ++j) {
        if (!positions[j]) continue;
        if (const auto hit = map.find(j); hit != map.end()) out.emplace(*positions[j], hit->second);
    }
    return out;
}

// "xl/worksheets/_rels/sheetN.xml.rels" keys follow their sheets; other keys stay.
std::unordered_map<std::string, std::vector<std::string>> rekeyed_sheet_rels(
    const std::unordered_map<std::string, std::vector<std::string>>& map, const Positions& positions) {
    constexpr std::string_view kPrefix = "xl/worksheets/_rels/sheet";
    constexpr std::string_view kSuffix = ".xml.rels";
    std::unordered_map<std::string, std::vector<std::string>> out;
    for (const auto& [key, value] : map) {
        std::optional<std::uint32_t> number;
        if (key.starts_with(kPrefix) && key.ends_with(kSuffix) && key.size() > kPrefix.size() + kSuffix.size()) {
            number = parse_scope_number(std::string_view(key).substr(kPrefix.size(), key.size() - kPrefix.size() - kSuffix.size()));
        }
        if (!number || *number == 0) {
            out.emplace(key, value);
            continue;
        }
        const std::uint32_t j = *number - 1;
        if (j >= positions.size() || !positions[j]) continue;
        out.emplace(std::string(kPrefix) + std::to_string(*positions[j] + 1) + std::string(kSuffix), value);
    }
    return out;
}

// The model content of an unread sheet comes whole from its reference sheet.
void take_unread_content(Sheet& s, const Sheet& t) {
    s.merges = t.merges;
    s.conditional_formats = t.conditional_formats;
    s.auto_filter = t.auto_filter;
    s.sort_state = t.sort_state;
    s.charts = t.charts;
    s.data_validations = t.data_validations;
    s.protection = t.protection;
    s.page_setup = t.page_setup;
    s.frozen_pane = t.frozen_pane;
    s.show_gridlines = t.show_gridlines;
    s.zoom = t.zoom;
    s.default_row_height = t.default_row_height;
    s.active_cell = t.active_cell;
    s.column_widths = t.column_widths;
    s.row_heights = t.row_heights;
    s.column_outline_levels = t.column_outline_levels;
    s.row_outline_levels = t.row_outline_levels;
    s.column_collapsed = t.column_collapsed;
    s.row_collapsed = t.row_collapsed;
    s.column_hidden = t.column_hidden;
    s.row_hidden = t.row_hidden;
    s.row_formats = t.row_formats;
    s.column_formats = t.column_formats;
    s.cell_comments = t.cell_comments;
    s.threaded_comments = t.threaded_comments;
    s.sparklines = t.sparklines;
    s.pivot_tables = t.pivot_tables;
    s.tables = t.tables;
    s.drawing_objects = t.drawing_objects;
    s.print_setup_raw = t.print_setup_raw;
    s.scenarios_raw = t.scenarios_raw;
    s.data_validations_raw = t.data_validations_raw;
    s.worksheet_ext_lst_raw = t.worksheet_ext_lst_raw;
    s.ignored_errors_raw = t.ignored_errors_raw;
    if (!s.tab_color) s.tab_color = t.tab_color;
    s.max_col = std::max(s.max_col, t.max_col);
}

// Two data tables on one sheet collide when their rectangles overlap; a range that does not parse
// collides only with the identical text.
bool data_tables_collide(const DataTable& a, const DataTable& b) {
    const auto ra = xml_postprocess::parse_user_range_ref(a.range);
    const auto rb = xml_postprocess::parse_user_range_ref(b.range);
    if (!ra || !rb) return a.range == b.range;
    return ra->row1 <= rb->row2 && rb->row1 <= ra->row2 && ra->col1 <= rb->col2 && rb->col1 <= ra->col2;
}

// The data tables of sheets the front end never read come from the reference, under the
// sheet's current name, unless one of the workbook's own already covers those cells.
void take_unread_data_tables(Workbook& workbook, const Workbook& reference,
                             const std::vector<std::optional<std::size_t>>& matched) {
    if (reference.data_tables.empty() || workbook.unread_sheets.empty()) return;
    const auto& unread = workbook.unread_sheets;
    for (const DataTable& table : reference.data_tables) {
        if (std::find(unread.begin(), unread.end(), table.sheet) == unread.end()) continue;
        std::optional<std::size_t> holder;
        for (std::size_t i = 0; i < workbook.sheets.size() && !holder; ++i) {
            if (matched[i] && reference.sheets[*matched[i]].name == table.sheet) holder = i;
        }
        if (!holder) continue;
        const std::string& name = workbook.sheets[*holder].name;
        const bool collides = std::any_of(workbook.data_tables.begin(), workbook.data_tables.end(),
                                          [&](const DataTable& own) { return own.sheet == name && data_tables_collide(own, table); });
        if (collides) continue;
        DataTable taken = table;
        taken.sheet = name;
        workbook.data_tables.push_back(std::move(taken));
    }
}

void take_missing_blocks(Sheet& s, const Sheet& t) {
    for (auto member : {&Sheet::print_setup_raw, &Sheet::scenarios_raw, &Sheet::worksheet_ext_lst_raw,
                        &Sheet::ignored_errors_raw}) {
        if (!(s.*member)) s.*member = t.*member;
    }
    // Raw validations only describe the model's validations when the two lists still agree.
    if (!s.data_validations_raw && s.data_validations == t.data_validations) s.data_validations_raw = t.data_validations_raw;
    if (!s.default_row_height) s.default_row_height = t.default_row_height;
    take_missing_element_blocks(s, t, PivotFlag::keep);
}

}  // namespace

Result<Workbook, SheetsError> reconcile_with_reference(Workbook workbook, const Workbook& reference) {
    // R1, R2: whole blocks the workbook lacks.
    const bool restored = workbook.preserved_parts == PreservedParts{};
    if (restored) workbook.preserved_parts = reference.preserved_parts;
    const bool xml_was_absent = !workbook.workbook_xml_raw.has_value();
    if (xml_was_absent) workbook.workbook_xml_raw = reference.workbook_xml_raw;

    // R3: by the name each sheet had in the source first, then by its current name.
    const std::size_t ref_count = reference.sheets.size();
    std::vector<std::optional<std::size_t>> matched(workbook.sheets.size());
    std::vector<bool> free(ref_count, true);
    const auto match_by = [&](std::size_t i, const std::string& name) {
        for (std::size_t j = 0; j < ref_count; ++j) {
            if (free[j] && reference.sheets[j].name == name) {
                matched[i] = j;
                free[j] = false;
                return;
            }
        }
    };
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        if (workbook.sheets[i].source_name) match_by(i, *workbook.sheets[i].source_name);
    }
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        if (!matched[i]) match_by(i, workbook.sheets[i].name);
    }

    // Sheets left unmatched that carry the copy marker of a reference sheet.
    std::vector<std::optional<std::size_t>> copy_of(workbook.sheets.size());
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        if (!matched[i]) copy_of[i] = copied_sheet_origin(workbook.sheets[i], reference);
    }

    // R4, R5.
    xml_postprocess::RenameMap renames;
    Positions positions(ref_count);
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        if (!matched[i]) continue;
        xml_postprocess::record_sheet_rename(renames, reference.sheets[*matched[i]].name, workbook.sheets[i].name);
        positions[*matched[i]] = static_cast<std::uint32_t>(i);
    }

    // R6: the reference's names re-scoped to the current positions, hidden ones merged back.
    const bool scopes_moved = std::any_of(reference.named_ranges->begin(), reference.named_ranges->end(),
                                          [&](const NamedRange& r) {
                                              return r.local_sheet_id && *r.local_sheet_id < ref_count &&
                                                     positions[*r.local_sheet_id] != r.local_sheet_id;
                                          });
    NamedRangeList reference_names = reference.named_ranges;
    if (scopes_moved) {
        std::vector<NamedRange> remapped;
        RemappedNamedRanges walk{*reference.named_ranges, positions};
        while (auto next = next_remapped_named_range(walk)) remapped.push_back(std::move(*next));
        reference_names = make_named_ranges(std::move(remapped));
    }
    workbook.named_ranges = merge_hidden_named_ranges(workbook.named_ranges, reference_names, renames);

    // R7: only a workbook XML just taken from the reference carries the reference's positions.
    if (xml_was_absent && workbook.workbook_xml_raw) {
        if (auto remapped = remap_scopes_in_workbook_xml(*workbook.workbook_xml_raw, positions)) {
            workbook.workbook_xml_raw = std::move(*remapped);
        }
    }

    // R8: data tables of the sheets the front end never read.
    take_unread_data_tables(workbook, reference, matched);

    // R10: maps keyed by sheet position, when they came from the reference.
    if (restored) {
        PreservedParts& parts = workbook.preserved_parts;
        parts.sheet_vml_targets = rekeyed_by_position(parts.sheet_vml_targets, positions);
        parts.sheet_printer_settings_targets = rekeyed_by_position(parts.sheet_printer_settings_targets, positions);
        parts.sheet_comments_targets = rekeyed_by_position(parts.sheet_comments_targets, positions);
        parts.sheet_drawing_targets = rekeyed_by_position(parts.sheet_drawing_targets, positions);
        parts.sheet_table_targets = rekeyed_by_position(parts.sheet_table_targets, positions);
        parts.legacy_comment_cells = rekeyed_by_position(parts.legacy_comment_cells, positions);
        parts.drawing_remnants = rekeyed_by_position(parts.drawing_remnants, positions);
        parts.extra_relationships = rekeyed_sheet_rels(parts.extra_relationships, positions);
        give_copies_their_drawings(parts, reference.preserved_parts, copy_of);
    }

    // R11: each reference sheet hands its content to at most one current sheet.
    std::vector<bool> taken(ref_count, false);
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        Sheet& sheet = workbook.sheets[i];
        if (!matched[i] || taken[*matched[i]]) {
            if (!sheet.rows_loaded) {
                return std::unexpected(SheetsError{SheetsError::UnloadedSheetMissingFromSource{sheet.name}});
            }
            if (copy_of[i]) fill_sheet_copy(sheet, reference.sheets[*copy_of[i]], renames);
            continue;
        }
        const Sheet& origin = reference.sheets[*matched[i]];
        taken[*matched[i]] = true;
        const auto& unread = workbook.unread_sheets;
        if (std::find(unread.begin(), unread.end(), origin.name) != unread.end()) {
            take_unread_content(sheet, origin);
            xml_postprocess::rename_sheet_refs_in_sheet(sheet, renames);
        }
        if (!sheet.rows_loaded) {
            if (!origin.rows_loaded) return std::unexpected(SheetsError{SheetsError::SnapshotWithoutCells{sheet.name}});
            sheet.rows = origin.rows;
            sheet.rows_loaded = true;
        }
        take_missing_blocks(sheet, origin);
    }
    return workbook;
}

Result<Workbook, SheetsError> reconcile_with_opening_snapshot(Workbook workbook, const Workbook* snapshot,
                                                              const std::optional<std::filesystem::path>& source_path) {
    std::vector<std::string> unloaded;
    for (const Sheet& sheet : workbook.sheets) {
        if (!sheet.rows_loaded) unloaded.push_back(sheet.name);
    }
    std::optional<std::filesystem::path> source = source_path;
    // A workbook that came from a SQLite database has no package to read again.
    if (source && workbook.origem_sqlite && same_source_path(*source, workbook.origem_sqlite->caminho)) source.reset();

    if (snapshot != nullptr) {
        const bool snapshot_lacks_rows = std::any_of(snapshot->sheets.begin(), snapshot->sheets.end(),
                                                     [](const Sheet& s) { return !s.rows_loaded; });
        if (unloaded.empty() || !snapshot_lacks_rows) return reconcile_with_reference(std::move(workbook), *snapshot);
        log::warn(kReconcileTarget, "snapshot de abertura sem as grades — caindo na releitura da origem",
                  {{"sheets", joined_sheet_names(unloaded)}});
    }
    if (source && names_regular_file(*source)) {
        auto origin = read_workbook_file(*source);
        if (!origin) return std::unexpected(std::move(origin.error()));
        // Rows of a file replaced since the open would mix two versions of the workbook.
        const bool replaced = snapshot != nullptr && snapshot->source_identity &&
                              origin->source_identity != snapshot->source_identity;
        if (replaced && !unloaded.empty()) {
            return std::unexpected(SheetsError{SheetsError::SourceChanged{fs::display_path(*source), std::move(unloaded)}});
        }
        return reconcile_with_reference(std::move(workbook), *origin);
    }
    if (source) {
        if (!unloaded.empty()) {
            return std::unexpected(SheetsError{SheetsError::SourceUnavailable{fs::display_path(*source), std::move(unloaded)}});
        }
        log::warn(kReconcileTarget,
                  "arquivo de origem indisponível e sem snapshot de abertura — salvando sem reconciliar os blocos "
                  "preservados",
                  {{"path", fs::display_path(*source)}});
        return workbook;
    }
    if (!unloaded.empty()) return std::unexpected(SheetsError{SheetsError::UnloadedSheetsWithoutSource{std::move(unloaded)}});
    return workbook;
}

}  // namespace ondrel::sheets
