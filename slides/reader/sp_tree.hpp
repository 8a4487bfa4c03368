#pragma once
// The shape tree of one slide, layout or master part, read in a single forward pass of the XML
// pull reader into model shapes, with everything of the part the model keeps only as raw XML
// (transition, timing, background, colour-map override, extension lists) or as a few flags.
//
// A read fails only on malformed XML (the message starts with xml_reader_prefix) or on nesting
// deeper than max_group_depth (group_depth_marker); nothing half-read is returned. Every other
// oddity leaves the affected value absent and the walk goes on.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "slides/error.hpp"
#include "slides/model/shape.hpp"
#include "slides/reader/slide_images.hpp"
#include "slides/theme/theme_colors.hpp"

namespace ondrel::slides {

// The error text of a read that met more than max_group_depth nested levels.
inline constexpr std::string_view group_depth_marker = "__ondrel_group_depth_exceeded__";

struct SpTreeContext {
    ThemeColors colors;
    // Levels of nesting the enclosing reads have used already: groups, AlternateContent branches
    // and table cell bodies all draw on the one budget of max_group_depth, so a crafted file
    // cannot nest recursive reads without bound.
    std::uint32_t nesting_used = 0;
    // The part's resolved pictures. With them, picture placeholders are resolved at the end of
    // the read (and unresolved ones emptied); without them (reads of fragments) they are kept.
    const ResolvedImages* pictures = nullptr;
};

struct SpTreeRead {
    std::vector<Shape> shapes;
    std::vector<std::string> ole_frame_xmls;
    std::vector<std::string> diagram_frame_xmls;
    std::optional<std::string> transition_xml;
    std::optional<std::string> timing_xml;
    std::optional<std::string> background_xml;
    std::optional<std::string> ext_lst_xml;
    std::optional<std::string> csld_ext_lst_xml;
    std::optional<std::string> clr_map_ovr_xml;
    std::map<std::string, std::string> root_ns_decls;
    bool hidden = false;
    bool show_master_shapes = true;
    bool show_master_placeholder_anim = true;

    bool operator==(const SpTreeRead&) const = default;
};

Result<SpTreeRead, std::string> parse_sp_tree(std::string_view part, const SpTreeContext& context);
// Only the shapes; the entry of the recursive reads.
Result<std::vector<Shape>, std::string> parse_sp_tree_shapes(std::string_view part, const SpTreeContext& context);
// The paragraphs of a txBody fragment, read as the body of one shape. A fragment that does not
// read gives no paragraphs; only running out of nesting budget is an error.
Result<std::vector<Paragraph>, std::string> parse_shape_fragment(std::string_view fragment,
                                                                 const SpTreeContext& context);
// The package reader's error for a part whose shape tree failed.
PptxReadError map_shape_tree_error(std::string_view part_name, std::string message);

// Child elements of a:rPr and a:pPr that the model reads into fields; the others travel raw.
bool rpr_child_is_unmodelled(std::string_view local_name);
bool ppr_child_is_unmodelled(std::string_view local_name);
// Bullet formatting children of a:pPr, kept apart from the paragraph's other raw children.
bool is_bullet_ppr_child(std::string_view local_name);

}  // namespace ondrel::slides
