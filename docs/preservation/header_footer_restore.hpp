#pragma once
// The default header and footer of an opened file go back into the saved package byte for byte
// when the user did not touch them: the model can only approximate what another program wrote
// there (frames, fields, drawings), so an unchanged side is never regenerated.
//
// Three steps of the save pipeline share this file:
// - header_footer_unchanged compares the document being saved with the snapshot taken at open;
// - relocate_hf (stage "23 relocate_hf") settles a name clash: the writer always emits the
//   default header as word/header1.xml, which in the opened file may have been the first-page or
//   even-page part; the regenerated content then moves to the name the opened file used for its
//   default part, and the opened part of that name comes back under it;
// - restore_hf (stage "30 restore_hf") puts the opened part, its relationships and the media
//   they need in place of the regenerated part.
// Errors are texts; the pipeline keeps the package it had when a step fails.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.hpp"
#include "docs/caches/document_caches.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs::preservation {

// (header unchanged, footer unchanged) against the snapshot of `key`; nothing without a snapshot,
// with a poisoned cache lock, or without preserved entries (absent or empty): the pipeline then
// treats both sides as changed. An empty header (footer) list always counts as changed.
std::optional<std::pair<bool, bool>> header_footer_unchanged(std::string_view key, const Document& document,
                                                             const caches::PreservedEntries* preserved);
// The same rule on a snapshot already copied out of the cache.
std::pair<bool, bool> header_footer_answer(const caches::HeaderFooterSnapshot& snapshot, const Document& document);

// "word/_rels/<name>.rels" for a part under word/, nothing for another name.
std::optional<std::string> word_relationship_part(std::string_view part_name);

struct Relocation {
    std::string package;
    std::optional<std::string> header_moved_to;
    std::optional<std::string> footer_moved_to;
};

Result<Relocation, std::string> relocate_hf(std::string_view package, const caches::PreservedEntries& preserved,
                                            const std::optional<std::string>& chosen_header,
                                            const std::optional<std::string>& chosen_footer);

// `chosen_header` (`chosen_footer`) is given only for a side that is unchanged; the moved-to names
// are relocate_hf's. A side whose opened part or media cannot be found keeps its regenerated part
// (logged; a missing picture also reaches the fidelity report).
Result<std::string, std::string> restore_hf(std::string_view package, const caches::PreservedEntries& preserved,
                                            const std::optional<std::string>& chosen_header,
                                            const std::optional<std::string>& chosen_footer,
                                            const std::optional<std::string>& header_moved_to,
                                            const std::optional<std::string>& footer_moved_to);

}  // namespace ondrel::docs::preservation
