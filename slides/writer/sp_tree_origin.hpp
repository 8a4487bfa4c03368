#pragma once
// Shape ids of a written shape tree and what the shapes keep of the file they came from.
//
// Other markup (animations, connectors, comments) refers to shapes by the id of their p:cNvPr,
// so a save keeps each shape's id from the opened file when the same kind of element had it
// there and nobody claimed it before; fresh ids never reuse an id a source shape had, even a
// deleted one, and never one that markup written verbatim carries. A kept shape also gets back
// its source name, description and extension list. Raw fragments that collide are renumbered.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "slides/model/annotations.hpp"
#include "slides/model/slide.hpp"

namespace ondrel::slides {

inline constexpr std::uint32_t exhausted_shape_id = 4294967295u;

// Source id to the id it was written with; the first shape written for a source id wins.
using ShapeIdMap = std::unordered_map<std::uint32_t, std::uint32_t>;

struct ShapeIdAllocator {
    const std::map<std::uint32_t, OriginShape>& origin_shapes;
    std::set<std::uint32_t> reserved_ids;  // ids of markup written verbatim
    std::set<std::uint32_t> used_ids;
    std::set<std::uint32_t> fragment_ids;
    std::uint32_t next_id = 2;
    std::uint32_t root_id = 1;

    // Sets root_id to the smallest id not reserved (the tree's own group shape) and next_id past it.
    ShapeIdAllocator(const std::map<std::uint32_t, OriginShape>& origin, std::set<std::uint32_t> reserved);
};

// The id for the element about to be written: the source id when it is safe, else a fresh one.
std::uint32_t assign_shape_id(ShapeIdAllocator& allocator, std::optional<std::uint32_t> preferred,
                              std::string_view kind);
// Appends the shape, its p:cNvPr rebuilt with the source attributes when the shape kept its id,
// and records source id to written id.
void append_shape_xml(const std::map<std::uint32_t, OriginShape>& origin_shapes, std::string& out,
                      std::string_view shape_xml, std::uint32_t id, std::optional<std::uint32_t> source_id,
                      std::string_view kind, ShapeIdMap& id_map);
// A raw fragment whose id an earlier fragment already carries, renumbered and without its
// creation-id extension; nothing when it can be written unchanged.
std::optional<std::string> renumber_raw_shape(ShapeIdAllocator& allocator, std::string_view fragment,
                                              std::string_view kind);
// The slide's kept transition markup when it still says what the model says.
std::optional<std::string> current_transition_xml(const Slide& slide);

}  // namespace ondrel::slides
