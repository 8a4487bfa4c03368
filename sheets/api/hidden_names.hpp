#pragma once
// Named ranges that come back from the front end without the hidden ones it never saw (filter
// databases and the like): the hidden names are merged back from a reference list, following
// sheet renames and moves, without undoing the user's own changes.
#include "sheets/model/workbook.hpp"
#include "sheets/xml_postprocess/sheet_renames.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ondrel::sheets {

// The current list with the hidden names of the reference that it lacks put back, in the
// reference's order, their ranges following the renames. Names keyed by (name, scope); the
// current version of a name wins; a visible name missing from the current list stays deleted.
// Returns the current list itself when nothing is missing.
NamedRangeList merge_hidden_named_ranges(const NamedRangeList& current, const NamedRangeList& reference,
                                         const xml_postprocess::RenameMap& renames);

// Walks the reference's named ranges with their sheet scopes moved to the current sheet
// positions: `positions[j]` is the current position of reference sheet j, none when it is gone.
// A name scoped to a gone sheet is skipped; a workbook-wide name, or one scoped past the
// reference's sheets, comes unchanged.
struct RemappedNamedRanges {
    const std::vector<NamedRange>& names;
    const std::vector<std::optional<std::uint32_t>>& positions;
    std::size_t next = 0;
};
std::optional<NamedRange> next_remapped_named_range(RemappedNamedRanges& walk);

}  // namespace ondrel::sheets
