#pragma once
// The copy side of the reconciliation before a save. A sheet copied in the front end since the
// open carries its modelled content but none of the blocks the model does not own; its
// `source_name` holds "[copia]" and the name of the sheet it was copied from. Here such a copy is
// recognised and given its own drawing part (with its charts), the raw fragments of its tables,
// pivots and notes, and its validations and extension list with their sheet references moved from
// the source to the copy.
#include "sheets/model/workbook.hpp"
#include "sheets/xml_postprocess/sheet_renames.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace ondrel::sheets {

// The reference position of the sheet that a sheet left unmatched was copied from: the first
// reference sheet whose name follows the marker. None for any other sheet.
std::optional<std::size_t> copied_sheet_origin(const Sheet& sheet, const Workbook& reference);

// The raw parts of tables, pivots and notes that the sheet lacks, each from the first element of
// the source with the same name (the same cell and text for notes). A copy takes the pivot's
// unread flag too; a matched sheet keeps its own.
enum class PivotFlag : bool { keep, take };
void take_missing_element_blocks(Sheet& sheet, const Sheet& source, PivotFlag pivot_flag);

// Gives each copy (`origins[i]`, the source's reference position) the drawing record of its
// source and a duplicate of its source's drawing part, charts included. `reference` is the
// package as it was taken from the reference, keyed by reference positions.
void give_copies_their_drawings(PreservedParts& parts, const PreservedParts& reference,
                                const std::vector<std::optional<std::size_t>>& origins);

// The blocks a copy lacks, from the source sheet as the reference holds it; references to the
// source in its validations and extension list now name the copy.
void fill_sheet_copy(Sheet& copy, const Sheet& source, const xml_postprocess::RenameMap& renames);

}  // namespace ondrel::sheets
