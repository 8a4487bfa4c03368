#pragma once
// What a workbook keeps of its source package that the model does not own (themes, media, the
// VBA project, external links, drawings the model does not read, ...), carried from open to save
// so that a saved file loses as little as possible. Never part of the JSON form.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ondrel::sheets {

using Bytes = std::vector<std::uint8_t>;

struct ChartSidePart {
    std::string file_name;  // last "/" segment of the part's path (style1.xml, colors1.xml)
    Bytes bytes;
    std::optional<std::string> content_type;
    bool operator==(const ChartSidePart&) const = default;
};

struct ChartSideParts {
    Bytes rels_xml;
    std::vector<ChartSidePart> side_parts;
    bool operator==(const ChartSideParts&) const = default;
};

// The objects of a drawing that the writer rewrites for its charts: the other anchors, kept as
// XML text to be merged into the new drawing.
struct DrawingRemnant {
    std::vector<std::pair<std::string, std::string>> root_attributes;
    std::vector<std::optional<std::string>> anchors;  // absent: a chart frame the writer supplies
    std::vector<std::string> relationships;
    bool operator==(const DrawingRemnant&) const = default;
};

// Part paths have no leading "/"; Target texts are stored as written in the relationship parts;
// sheet indices are zero-based positions in workbook order.
struct PreservedParts {
    std::vector<std::string> external_link_parts;
    std::optional<Bytes> core_xml;
    std::optional<std::string> styles_xml;
    std::unordered_map<std::string, Bytes> parts;
    std::unordered_map<std::string, std::string> content_types;
    std::unordered_map<std::string, std::vector<std::string>> extra_relationships;
    std::unordered_map<std::uint64_t, std::string> sheet_vml_targets;
    std::unordered_map<std::uint64_t, std::string> sheet_printer_settings_targets;
    std::unordered_map<std::uint64_t, std::string> sheet_drawing_targets;
    std::unordered_map<std::uint64_t, std::string> sheet_comments_targets;
    std::unordered_map<std::uint64_t, std::vector<std::string>> sheet_table_targets;
    std::unordered_map<std::string, ChartSideParts> chart_side_parts;
    std::unordered_map<std::uint64_t, DrawingRemnant> drawing_remnants;
    std::unordered_map<std::uint64_t, std::vector<std::pair<std::int32_t, std::int32_t>>>
        legacy_comment_cells;
    bool operator==(const PreservedParts&) const = default;
};

}  // namespace ondrel::sheets
