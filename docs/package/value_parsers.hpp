#pragma once
// Small pure helpers shared by the reader, the writer and the save pipeline: attribute values to
// model values, drawing fragments, the drop-cap marker, and walks over the model's blocks. None
// fails, logs or keeps state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docs/caches/document_caches.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs {

// The named style of that exact (case-sensitive) text, else the text kept as it is.
BorderStyle parse_border_style(std::string_view value);
// center, right/end, decimal, bar, clear; anything else (left and start included) is the start.
TabAlignment parse_tab_alignment(std::string_view value);
ShadingPattern parse_shading_pattern(std::string_view value);

// <a:srcRect .../> with l, t, r, b for the sides that are not zero.
std::string src_rect_xml(const ImageCrop& crop);
// The first non-empty r:embed value, else the first non-empty r:link value.
std::optional<std::string> drawing_image_rel_id(std::string_view drawing_xml);
// The paragraph without its first "__DROPCAP:...__" marker (unchanged without a whole one).
std::string strip_drop_cap_marker(std::string_view paragraph_xml);
// An unsigned decimal: an optional leading "+", then digits only; none when empty, a lone sign,
// another character, or a value above `limit`.
std::optional<std::uint64_t> parse_plus_decimal(std::string_view text, std::uint64_t limit = UINT64_MAX);
// "jpeg" for "jpg", the extension unchanged otherwise.
std::string canonical_image_extension(std::string_view extension);

// The raw XML blocks' texts with their positions among the raw XML blocks.
std::vector<std::pair<std::size_t, std::string>> raw_xml_block_texts(const std::vector<Block>& blocks);
// (ordinal of the body paragraph, heading or list item, note id) of each note reference; table
// cells are not walked.
std::vector<std::pair<std::uint64_t, std::uint32_t>> collect_footnote_refs(const Document& document);
std::vector<std::pair<std::uint64_t, std::uint32_t>> collect_endnote_refs(const Document& document);

// A first-page or even-page header or footer part of the snapshot taken at open.
struct IntactSnapshotPart {
    std::string variant;
    bool is_header = false;
    std::string part_name;
    bool operator==(const IntactSnapshotPart&) const = default;
};
// The snapshot's parts, in order, whose preserved entry still holds exactly the bytes read at
// open; nothing without preserved entries.
std::vector<IntactSnapshotPart> intact_snapshot_parts(const std::vector<caches::SnapshotPart>& parts,
                                                      const std::optional<caches::PreservedEntries>& preserved);

}  // namespace ondrel::docs
