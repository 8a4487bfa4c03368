#pragma once
// Raw scans of w:drawing elements: what the structured read does not carry into the model (the
// placement and wrapping of an anchored picture, its extent, crop, outline and shape, its
// alternative text and decorative mark), the drawings of a part that stay raw XML with their
// kind, and the alternative text of each picture relationship of a part. On save,
// reinject_image_alt_text writes a picture's alternative text and decorative mark back into its
// wp:docPr.
//
// Plain, case-sensitive substring searches; attribute values are read raw between double quotes
// and unescaped only where said. Nothing fails: missing markup gives none, false or fewer items.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "docs/model/block.hpp"

namespace ondrel::docs::preservation {

struct DocPrAltText {
    std::optional<std::string> alt;
    bool decorative = false;
    bool operator==(const DocPrAltText&) const = default;
};

struct AnchorPlacement {
    std::optional<std::int64_t> pos_h_offset_emu;
    std::optional<std::int64_t> pos_v_offset_emu;
    std::optional<std::string> rel_from_h;
    std::optional<std::string> rel_from_v;
    std::optional<std::string> align_h;
    std::optional<std::string> align_v;
    std::optional<bool> behind_doc;
    std::optional<std::int64_t> dist_l_emu;
    std::optional<std::int64_t> dist_r_emu;
    std::optional<std::int64_t> dist_t_emu;
    std::optional<std::int64_t> dist_b_emu;
    bool operator==(const AnchorPlacement&) const = default;
};

struct RunPosition {
    std::uint64_t run_index = 0;
    std::uint64_t run_count = 0;
    bool operator==(const RunPosition&) const = default;
};

struct RawDrawing {
    std::string xml;
    std::uint64_t paragraph_index = 0;
    RawXmlKind kind = RawXmlKind::Unknown;
    std::optional<RunPosition> run_position;
    bool operator==(const RawDrawing&) const = default;
};

using RelIdSet = std::set<std::string, std::less<>>;
using AltTextsByRelId = std::unordered_map<std::string, DocPrAltText>;

std::optional<std::string_view> tag_attr_value(std::string_view text, std::string_view tag_prefix,
                                               std::string_view name);
std::optional<std::string_view> element_block(std::string_view text, std::string_view name);
std::optional<std::string_view> element_text(std::string_view text, std::string_view name);
std::vector<std::string_view> drawing_elements(std::string_view text);
std::optional<std::pair<std::size_t, std::size_t>> docpr_span(std::string_view text);
std::vector<std::string> embed_rel_ids(std::string_view text);
// "&quot;", "&gt;", "&lt;" and "&amp;" to their characters, in that order.
std::string unescape_docx_xml(std::string_view text);

std::optional<std::string> docpr_attr_text(std::string_view drawing, std::string_view name);
std::optional<std::string> docpr_description(std::string_view drawing);
DocPrAltText read_docpr_alt_text(std::string_view drawing);
std::optional<std::pair<std::uint32_t, std::uint32_t>> read_extent(std::string_view drawing);
AnchorPlacement read_anchor_position(std::string_view drawing);
AnchorWrap read_anchor_wrap(std::string_view drawing);
bool picture_has_crop_outline_or_shape(std::string_view drawing);
bool drawing_has_picture_extras(std::string_view drawing);
RawXmlKind raw_drawing_kind(std::string_view drawing);

// A run cut at its w:br elements: one flag per segment, true while the segment holds no text and
// no tab.
std::vector<bool> run_break_segments(std::string_view run);
// The model run at which each w:r of the paragraph starts, then the paragraph's model run count.
std::vector<std::uint64_t> model_run_offsets(std::string_view paragraph);

// The drawings of the part's top-level paragraphs that stay raw XML. An inline plain picture
// whose relationship id is in `image_rel_ids` is read by the structured read and passed over.
std::vector<RawDrawing> scan_raw_drawings(std::string_view bytes, const RelIdSet& image_rel_ids);
// Each picture id whose drawings (those not in `excluded`) all agree on alt text and decorative mark.
AltTextsByRelId image_alt_texts_by_rel_id(std::string_view bytes, const std::set<std::string, std::less<>>& excluded);

std::string reinject_image_alt_text(std::string_view drawing, const std::optional<std::string>& alt, bool decorative);

}  // namespace ondrel::docs::preservation
