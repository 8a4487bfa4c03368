#pragma once
// OLE objects and SmartArt frames kept as raw XML: the relationships they refer to, carried over
// to the written part under new ids, and the blocks themselves written back at the z place they
// had in the opened shape tree (top level or inside their group).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "slides/model/annotations.hpp"
#include "slides/model/slide.hpp"
#include "slides/writer/relationship_remap.hpp"

namespace ondrel::slides {

inline constexpr std::uint32_t unknown_block_z = 4294967295u;

struct PreservedBlock {
    enum class Anchor { TopLevel, InGroup, Written };
    Anchor anchor = Anchor::TopLevel;
    std::uint32_t group_id = 0;  // source id of the parent group for InGroup
    std::string xml;
    std::uint32_t z = unknown_block_z;
    bool is_ole = true;
};

// The place a raw fragment had in the opened shape tree, from the origin of its first cNvPr:
// its parent group and z when the origin records a z, else no parent and the largest z.
struct FragmentOriginKey {
    std::optional<std::uint32_t> parent;
    std::string_view fragment;
    std::uint32_t z = unknown_block_z;
    bool first_list = true;
};
FragmentOriginKey fragment_origin_key(std::string_view fragment, bool first_list,
                                      const std::map<std::uint32_t, OriginShape>& origin_shapes);

// Where a block stood in the opened tree, from the origin of its first cNvPr: inside its
// recorded group or at the top level, at its recorded z; top level and last when unknown.
PreservedBlock preserved_block_anchor(const std::map<std::uint32_t, OriginShape>& origin_shapes, std::string xml,
                                      bool is_ole);
// The slide's blocks, OLE first, in z order (equal z keeps OLE before SmartArt and list order).
std::vector<PreservedBlock> sorted_preserved_blocks(const Slide& slide);

// The entity-decoded values of every r:* attribute of the fragment, in document order; nothing
// at all when the fragment is not well-formed.
std::vector<std::string> relationship_refs(std::string_view fragment);
// The opened relationships and a new id ("rId" + n from `first_free`) for every one a preserved
// block refers to.
RelationshipRemap build_relationship_remap(const Slide& slide, std::uint64_t first_free);

// The group a flush writes for: the top level when empty.
using BlockScope = std::optional<std::uint32_t>;
// Writes, in list order, every pending block of the scope whose z is below `z_bound`.
void flush_preserved_blocks(std::vector<PreservedBlock>& blocks, std::string& out, BlockScope scope,
                            std::uint32_t z_bound, const RelationshipRemap& remap);
// Writes the block with the drop warning of its kind.
void write_block_of_kind(std::string& out, const PreservedBlock& block, const RelationshipRemap& remap);

}  // namespace ondrel::slides
