#pragma once
// Editing a kept p:timing as text. Save keeps what the model does not represent (media nodes,
// interactive sequences, untouched effects, unknown attributes) by splicing the kept markup:
// ranges are replaced or removed, new click groups go at the end of the main sequence, containers
// left with an empty child list go away, the build list loses entries of shapes no longer
// animated, and shape ids follow the shapes the writer renumbered. Nothing is parsed into a tree.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "slides/animation/timing_builder.hpp"

namespace ondrel::slides {

struct TimingEdit {
    std::size_t end = 0;
    std::optional<std::string> replacement;  // absent: the range is removed
};

// Start offset to edit; one edit per start, a later insert for the same start wins.
using TimingEdits = std::map<std::size_t, TimingEdit>;

// Old shape id to the id the shape was written with, for the shapes whose id changed.
using RenumberedIds = std::map<std::uint32_t, std::uint32_t>;

// The offset of the </p:childTnLst> closing the first child list after the first `marker`.
std::optional<std::size_t> find_child_list_end(std::string_view text, std::string_view marker);
// The value range of the first ` name="` (with its blank), up to the next double quote.
std::optional<std::pair<std::size_t, std::size_t>> find_attribute_value(std::string_view text, std::string_view name);
// `groups` appended as the last click groups of the main sequence; a main sequence holding them
// is added as the last child of the timing root when there is none (one id taken then).
std::optional<std::string> insert_into_main_sequence(std::string_view timing, std::string_view groups,
                                                     std::uint32_t& next_id);
// Every spid="N" / spid='N' preceded by white space whose N is renumbered, pointed at the new id.
std::string rewrite_shape_ids(std::string_view text, const RenumberedIds& renumbered);
// The kept timing with the edits applied (overlapping ones skipped), the untouched text's shape
// ids rewritten, the new effects appended as click groups, emptied containers removed and the
// build list pruned. Absent when the result would not be a usable timing.
std::optional<std::string> apply_timing_edits(std::string_view timing, TimingEdits edits,
                                              const std::vector<TimingEffectEntry>& new_effects,
                                              std::uint32_t& next_id, const RenumberedIds& renumbered);
// The build list reduced to the entries whose spid still occurs in the time nodes before it; the
// whole list goes when none stays. Entries without a spid always stay.
std::string prune_build_list(std::string text);

}  // namespace ondrel::slides
