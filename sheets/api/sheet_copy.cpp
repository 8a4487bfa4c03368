#include "sheets/api/sheet_copy.hpp"

#include "sheets/writer/package_rels_text.hpp"
#include "sheets/xml_postprocess/sheet_part_copy.hpp"
#include "sheets/xml_postprocess/sheet_ref_rename.hpp"

#include <string_view>

namespace ondrel::sheets {

namespace {

constexpr std::string_view kCopyMarker = "[copia]";

template <class Element, class Same>
const Element* first_matching(const std::vector<Element>& elements, Same same) {
    for (const Element& element : elements) {
        if (same(element)) return &element;
    }
    return nullptr;
}

}  // namespace

std::optional<std::size_t> copied_sheet_origin(const Sheet& sheet, const Workbook& reference) {
    if (!sheet.source_name || !sheet.source_name->starts_with(kCopyMarker)) return std::nullopt;
    const std::string_view origin = std::string_view(*sheet.source_name).substr(kCopyMarker.size());
    for (std::size_t j = 0; j < reference.sheets.size(); ++j) {
        if (reference.sheets[j].name == origin) return j;
    }
    return std::nullopt;
}

void take_missing_element_blocks(Sheet& sheet, const Sheet& source, PivotFlag pivot_flag) {
    for (SheetsTable& table : sheet.tables) {
        if (!table.raw_xml.empty()) continue;
        const auto* from = first_matching(source.tables, [&](const SheetsTable& t) { return t.name == table.name; });
        if (from == nullptr) continue;
        table.raw_xml = from->raw_xml;
        table.raw_rels_xml = from->raw_rels_xml;
    }
    for (PivotTable& pivot : sheet.pivot_tables) {
        if (pivot.raw_parts) continue;
        const auto* from = first_matching(source.pivot_tables, [&](const PivotTable& p) { return p.name == pivot.name; });
        if (from == nullptr) continue;
        pivot.raw_parts = from->raw_parts;
        if (pivot_flag == PivotFlag::take) pivot.kept_unread = from->kept_unread;
    }
    for (CellComment& comment : sheet.cell_comments) {
        if (comment.rich_text_xml) continue;
        const auto* from = first_matching(source.cell_comments, [&](const CellComment& c) {
            return c.row == comment.row && c.col == comment.col && c.text == comment.text;
        });
        if (from != nullptr) comment.rich_text_xml = from->rich_text_xml;
    }
}

void give_copies_their_drawings(PreservedParts& parts, const PreservedParts& reference,
                                const std::vector<std::optional<std::size_t>>& origins) {
    for (std::size_t i = 0; i < origins.size(); ++i) {
        if (!origins[i]) continue;
        const std::size_t j = *origins[i];
        if (const auto record = reference.drawing_remnants.find(j); record != reference.drawing_remnants.end()) {
            parts.drawing_remnants.insert_or_assign(i, record->second);
        }
        const auto target = reference.sheet_drawing_targets.find(j);
        if (target == reference.sheet_drawing_targets.end()) continue;
        const std::string drawing = writer::join_rel_target("xl/worksheets/", target->second);
        const auto copy = xml_postprocess::duplicate_preserved_part(parts, drawing, 0);
        if (!copy) continue;
        const std::size_t slash = copy->rfind('/');
        parts.sheet_drawing_targets.insert_or_assign(i, "../drawings/" + copy->substr(slash + 1));
    }
}

void fill_sheet_copy(Sheet& copy, const Sheet& source, const xml_postprocess::RenameMap& renames) {
    take_missing_element_blocks(copy, source, PivotFlag::take);
    xml_postprocess::RenameMap copy_renames = renames;
    xml_postprocess::record_sheet_rename(copy_renames, source.name, copy.name);
    // Only the validations and the extension list hold references that must move to the copy.
    Sheet scratch;
    scratch.data_validations = source.data_validations;
    scratch.data_validations_raw = source.data_validations_raw;
    scratch.worksheet_ext_lst_raw = source.worksheet_ext_lst_raw;
    xml_postprocess::rename_sheet_refs_in_sheet(scratch, copy_renames);
    for (auto member : {&Sheet::print_setup_raw, &Sheet::scenarios_raw, &Sheet::ignored_errors_raw}) {
        if (!(copy.*member)) copy.*member = source.*member;
    }
    if (!copy.data_validations_raw && copy.data_validations == scratch.data_validations) {
        copy.data_validations_raw = std::move(scratch.data_validations_raw);
    }
    // An extension list holding a relationship id would point the copy at the source's parts.
    if (!copy.worksheet_ext_lst_raw && scratch.worksheet_ext_lst_raw &&
        scratch.worksheet_ext_lst_raw->find("r:id=") == std::string::npos) {
        copy.worksheet_ext_lst_raw = std::move(scratch.worksheet_ext_lst_raw);
    }
}

}  // namespace ondrel::sheets
