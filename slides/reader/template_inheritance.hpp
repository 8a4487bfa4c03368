#pragma once
// What a slide shows of its layout and master: their decoration shapes (everything but placeholder
// text shapes), master first, read through the same shape steps as a slide and parsed once per
// read. Problems are logged and narrow the result; none aborts the read of the package.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "core/zip/archive.hpp"
#include "slides/error.hpp"
#include "slides/model/shape.hpp"
#include "slides/reader/read_state.hpp"
#include "slides/reader/relationships.hpp"
#include "slides/theme/theme_colors.hpp"

namespace ondrel::slides {

// The shapes of one layout or master part with its pictures, links and charts resolved; absent
// (and logged) when the part cannot be read or its shape tree is malformed.
std::optional<std::vector<Shape>> read_template_inheritance(const zip::Archive& archive, std::string_view part_name,
                                                            const RelationshipMap& rels, const ThemeColors& colors,
                                                            PackageReadState& state);

struct InheritedShapes {
    std::vector<Shape> shapes;  // master decorations, then layout decorations
    std::size_t master_shape_count = 0;
    std::optional<std::string> master_path;  // the master the layout names, present or not

    bool operator==(const InheritedShapes&) const = default;
};

// `show_master_shapes` is the slide's showMasterSp (true when absent): false drops the master's
// share, though the master is still read and cached for later slides.
InheritedShapes resolve_slide_inheritance(const zip::Archive& archive, const RelationshipMap& slide_rels,
                                          std::string_view slide_path, const ThemeColors& colors,
                                          PackageReadState& state, bool show_master_shapes);

// slideLayout2 for a target ../slideLayouts/slideLayout2.xml; empty without a layout relationship.
std::string layout_id_from_rels(const RelationshipMap& rels);

// Layout id to (its inherited decorations as a slide on it holds them, the layout's own tail of
// that list). Every layout a slide reaches, and every slideLayoutN.xml no slide reaches.
using LayoutInheritance = std::map<std::string, std::pair<std::vector<Shape>, std::vector<Shape>>>;
Result<LayoutInheritance, PackageEntryError> read_layout_inheritance(std::shared_ptr<const std::string> package_bytes);

}  // namespace ondrel::slides
