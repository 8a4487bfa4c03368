#pragma once
// Content the model cannot represent comes back into the blocks as raw XML, at the place its
// element stood: paragraphs holding complex fields, objects, form fields, math, text boxes or
// smart tags (the body walk read nothing for them), drawings kept raw (anchored pictures,
// charts, SmartArt, shapes) and block content controls. A decorated inline picture alone in an
// empty run of a paragraph with text is attached to that run instead.
//
// Positions come from the raw scans (top-level paragraph ordinals, block counts) and are mapped
// onto the blocks through the body walk's records; where the two disagree the fragments still
// land by these rules, never fail.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docs/model/block.hpp"
#include "docs/preservation/drawing_scans.hpp"
#include "docs/preservation/paragraph_scans.hpp"
#include "docs/reader/block_reader.hpp"
#include "docs/reader/package_tables.hpp"

namespace ondrel::docs::reader {

// The picture an anchored drawing shows and its wrapping, each absent when unknown.
std::pair<std::optional<RawXmlImageRef>, std::optional<AnchorWrap>> read_anchored_image_ref(
    std::string_view drawing, const ImageRels& image_rels);

struct AnchoredImageTables {
    std::map<std::uint64_t, std::set<std::string, std::less<>>> rel_ids_by_paragraph;
    std::set<std::string, std::less<>> anchor_xmls;
};
// The drawings of kind anchored_image of `drawings`, by paragraph.
AnchoredImageTables anchored_image_tables(const std::vector<preservation::RawDrawing>& drawings);

// The paragraphs the body keeps whole: complex fields first, then math, text boxes and smart
// tags of paragraphs not yet kept, each paragraph once.
std::vector<preservation::RawParagraph> preserved_paragraphs(std::string_view main_part);

// Drawings attached to their runs or kept, then every kept fragment inserted (or put in place of
// the empty paragraph a lone drawing leaves). Updates records.child_block_ends.
// `in_body` false (a header or footer): no drawing is attached to a run and no empty paragraph is
// replaced; the pieces only go before or after their paragraph's blocks.
void place_preserved_fragments(std::vector<Block>& blocks, BodyWalkRecords& records,
                               const std::vector<preservation::RawDrawing>& drawings,
                               const std::vector<preservation::RawParagraph>& paragraphs, const ImageRels& image_rels,
                               bool in_body = true);

// Block content controls as raw_xml blocks of kind content_control at their body places, each
// with the blocks read from it when the raw and structured counts agree. Controls found in
// table cells stay with their tables.
void place_content_controls(std::vector<Block>& blocks, const BodyWalkRecords& records,
                            const std::vector<preservation::BlockSdt>& controls);

}  // namespace ondrel::docs::reader
