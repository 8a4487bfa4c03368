#include "slides/writer/preserved_blocks.hpp"

#include <algorithm>

#include "core/xml/reader.hpp"
#include "slides/theme/xml_attr.hpp"
#include "slides/writer/raw_shapes.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view ole_dropped_code = "pptx_ole_do_slide_com_rel_descartado";
constexpr std::string_view ole_dropped_message =
    "Um objeto incorporado (OLE) deste slide aponta para um relacionamento que não sobreviveu ao salvamento e foi "
    "descartado — mantê-lo deixaria o arquivo apontando para o destino errado.";
constexpr std::string_view smartart_dropped_code = "pptx_smartart_do_slide_com_rel_descartado";
constexpr std::string_view smartart_dropped_message =
    "Um SmartArt deste slide aponta para um relacionamento que não sobreviveu ao salvamento e foi descartado — "
    "mantê-lo deixaria o arquivo apontando para o destino errado.";

}  // namespace

FragmentOriginKey fragment_origin_key(std::string_view fragment, bool first_list,
                                      const std::map<std::uint32_t, OriginShape>& origin_shapes) {
    FragmentOriginKey key{.parent = std::nullopt, .fragment = fragment, .z = unknown_block_z, .first_list = first_list};
    const std::size_t at = fragment.find("cNvPr ");
    if (at == std::string_view::npos) return key;
    const std::size_t end = tag_end_outside_quotes(fragment, at);
    const auto id = id_attr_u32(fragment.substr(at, end - at));
    if (!id) return key;
    const auto origin = origin_shapes.find(*id);
    if (origin == origin_shapes.end() || !origin->second.z) return key;
    key.parent = origin->second.pai;
    key.z = *origin->second.z;
    return key;
}

PreservedBlock preserved_block_anchor(const std::map<std::uint32_t, OriginShape>& origin_shapes, std::string xml,
                                      bool is_ole) {
    const FragmentOriginKey key = fragment_origin_key(xml, is_ole, origin_shapes);
    PreservedBlock block;
    block.is_ole = is_ole;
    block.z = key.z;
    if (key.parent) {
        block.anchor = PreservedBlock::Anchor::InGroup;
        block.group_id = *key.parent;
    }
    block.xml = std::move(xml);
    return block;
}

std::vector<PreservedBlock> sorted_preserved_blocks(const Slide& slide) {
    std::vector<PreservedBlock> blocks;
    for (const std::string& xml : slide.ole_objects_xml) blocks.push_back(preserved_block_anchor(slide.origin_shapes, xml, true));
    for (const std::string& xml : slide.diagram_frames_xml) {
        blocks.push_back(preserved_block_anchor(slide.origin_shapes, xml, false));
    }
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const PreservedBlock& a, const PreservedBlock& b) { return a.z < b.z; });
    return blocks;
}

std::vector<std::string> relationship_refs(std::string_view fragment) {
    std::vector<std::string> refs;
    xml::Reader reader(fragment);
    for (;;) {
        auto event = reader.next();
        if (!event) return {};
        if (event->kind == xml::EventKind::EndOfInput) return refs;
        if (event->kind != xml::EventKind::StartTag && event->kind != xml::EventKind::EmptyTag) continue;
        auto cursor = event->attributes();
        while (auto attribute = cursor.next()) {
            if (*attribute && (*attribute)->name.starts_with("r:")) refs.push_back(decode_xml_entities((*attribute)->raw_value).value_or(std::string()));
        }
    }
}

RelationshipRemap build_relationship_remap(const Slide& slide, std::uint64_t first_free) {
    RelationshipRemap remap;
    remap.rels_xml = slide.raw_rels_xml.value_or(std::string());
    for (RelationshipEntry& entry : parse_relationship_list(remap.rels_xml)) {
        std::string id = entry.id;
        remap.opened.insert_or_assign(std::move(id), std::move(entry));
    }
    std::uint64_t n = first_free;
    const auto carry = [&](const std::string& block) {
        for (std::string& ref : relationship_refs(block)) {
            if (remap.new_ids.contains(ref)) continue;
            const auto entry = remap.opened.find(ref);
            if (entry == remap.opened.end()) continue;
            RelationshipEntry carried = entry->second;
            carried.id = "rId" + std::to_string(n++);
            remap.new_ids.emplace(std::move(ref), carried.id);
            remap.block_rels.push_back(std::move(carried));
        }
    };
    std::for_each(slide.ole_objects_xml.begin(), slide.ole_objects_xml.end(), carry);
    std::for_each(slide.diagram_frames_xml.begin(), slide.diagram_frames_xml.end(), carry);
    return remap;
}

void write_block_of_kind(std::string& out, const PreservedBlock& block, const RelationshipRemap& remap) {
    write_preserved_block(out, block.xml, remap, block.is_ole ? ole_dropped_code : smartart_dropped_code,
                          block.is_ole ? ole_dropped_message : smartart_dropped_message);
}

void flush_preserved_blocks(std::vector<PreservedBlock>& blocks, std::string& out, BlockScope scope,
                            std::uint32_t z_bound, const RelationshipRemap& remap) {
    for (PreservedBlock& block : blocks) {
        const bool in_scope = scope ? block.anchor == PreservedBlock::Anchor::InGroup && block.group_id == *scope
                                    : block.anchor == PreservedBlock::Anchor::TopLevel;
        if (!in_scope || block.z >= z_bound) continue;
        block.anchor = PreservedBlock::Anchor::Written;
        write_block_of_kind(out, block, remap);
    }
}

}  // namespace ondrel::slides
