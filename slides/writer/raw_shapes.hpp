#pragma once
// Shapes the model keeps as raw XML from the opened file, finished for the written part: OLE and
// SmartArt blocks with their relationship references renamed, connectors and custom geometry
// (built from the model when they were created in the editor), and the connector anchors of a
// written shape tree pointed at the ids the shapes were written with.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "slides/model/shape.hpp"
#include "slides/writer/relationship_remap.hpp"
#include "slides/writer/sp_tree_origin.hpp"

namespace ondrel::slides {

// Appends the block with every r:NAME reference renamed to the written part's id. A reference the
// written part does not carry would point at the wrong target: the block is then left out and
// (code, message) recorded as a fidelity warning.
void write_preserved_block(std::string& out, std::string_view block, const RelationshipRemap& remap,
                           std::string_view code, std::string_view message);

// Re-points the a:stCxn / a:endCxn anchors of everything appended since `tree_start` at the
// written ids and removes anchors to shapes that were not written (one warning each).
void repair_connector_anchors(std::string& out, std::size_t tree_start, const ShapeIdMap& id_remap);

// The p:cxnSp element: the prepared raw XML as it is, or one built from the model.
std::string write_connector(std::uint32_t id, std::string_view xml, const Position& position,
                            const std::optional<std::string>& prst, const std::optional<ConnectionEnd>& start,
                            const std::optional<ConnectionEnd>& end);

// The custom geometry's p:sp with its picture fill pointing at the written image and SVG
// relationships (or at none), or a blank freeform when the shape has no raw XML.
std::string finish_custom_geometry(std::uint32_t id, std::string_view xml, const Position& position,
                                   const std::optional<std::string>& image_rid,
                                   const std::optional<std::string>& svg_rid);

}  // namespace ondrel::slides
