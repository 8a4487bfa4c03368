#pragma once
// Chart placeholders ("__chart_rid:<id>") of a part's shapes resolved against the package: the
// chart part's name, its data, its raw XML and relationships, and the style and colour parts
// beside it, so that a save can write the chart back unchanged. Every problem is logged and
// local to its chart; the shape always stays.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/zip/archive.hpp"
#include "slides/model/shape.hpp"
#include "slides/reader/relationships.hpp"

namespace ondrel::slides {

inline constexpr std::string_view chart_rid_prefix = "__chart_rid:";

// Charts are looked for at the top level and inside groups (the reader keeps a grouped chart in
// its group).
void resolve_chart_parts(const zip::Archive& archive, const RelationshipMap& part_rels, std::string_view part_name,
                         std::vector<Shape>& shapes);

// The content type of a chart's sidecar part by its relationship type, else by its name.
std::optional<std::string> chart_sidecar_content_type(std::string_view rel_type, std::string_view sidecar_name);

}  // namespace ondrel::slides
