// Preserved XML, anchored drawings and content controls put back into the blocks; see
// preserved_xml.hpp.
#include "docs/reader/preserved_xml.hpp"

#include <algorithm>

#include "core/log/log.hpp"

namespace ondrel::docs::reader {
namespace {

constexpr std::string_view kPreservedLogTarget = "ondrel_docs::reader";
constexpr std::string_view kPictureObjectChar = "\xEF\xBF\xBC";  // U+FFFC

struct Fragment {
    std::string xml;
    std::uint64_t paragraph_index = 0;
    RawXmlKind kind = RawXmlKind::Unknown;
    bool drawing = false;
};

bool run_is_empty(const Run& run) {
    return run.text.empty() && !run.inline_image && !run.inline_drawing_xml && !run.field_instr && !run.form_field &&
           !run.footnote_ref && !run.endnote_ref && !run.line_break && !run.page_break && !run.column_break;
}

bool is_empty_paragraph(const Block& block) {
    const auto* p = std::get_if<Paragraph>(&block.value);
    return p != nullptr && p->bookmarks.empty() && !p->caption_label && !p->drop_cap &&
           std::all_of(p->runs.begin(), p->runs.end(), run_is_empty);
}

std::vector<Run>* runs_of(Block& block) {
    if (auto* p = std::get_if<Paragraph>(&block.value)) return &p->runs;
    if (auto* h = std::get_if<Heading>(&block.value)) return &h->runs;
    return nullptr;
}

// Attaches the drawing to its run when the raw and model run counts agree; true when done.
bool attach_to_run(std::vector<Block>& blocks, const BodyWalkRecords& records, const preservation::RawDrawing& drawing,
                   const ImageRels& image_rels) {
    const auto& position = *drawing.run_position;
    const auto p = drawing.paragraph_index;
    if (p >= records.paragraph_block_ends.size()) return false;
    const std::uint64_t end = records.paragraph_block_ends[p];
    if (end == 0 || end - 1 >= blocks.size()) return false;
    std::vector<Run>* runs = runs_of(blocks[end - 1]);
    if (runs == nullptr) return false;
    const auto [ref, wrap] = read_anchored_image_ref(drawing.xml, image_rels);
    if (!ref || !ref->width_emu || !ref->height_emu) return false;
    if (runs->size() != position.run_count || position.run_index >= runs->size()) return false;
    Run& run = (*runs)[position.run_index];
    if (!run.text.empty() || run.inline_image || run.line_break) return false;
    Image image;
    for (const std::string& id : preservation::embed_rel_ids(drawing.xml)) {
        if (const auto rel = image_rels.find(id); rel != image_rels.end()) {
            image.source_path_in_zip = normalize_media_path(rel->second.path);
            break;
        }
    }
    image.image_id = ref->image_id;
    image.mime_type = ref->mime_type;
    image.alt = ref->alt;
    image.decorative = ref->decorative;
    image.width_emu = *ref->width_emu;
    image.height_emu = *ref->height_emu;
    run.inline_image = std::move(image);
    run.inline_drawing_xml = drawing.xml;
    run.text = std::string(kPictureObjectChar);
    return true;
}

void shift_child_ends(BodyWalkRecords& records, std::uint64_t from) {
    for (std::uint64_t& end : records.child_block_ends) {
        if (end >= from) ++end;
    }
}

RawXml raw_block(const Fragment& fragment, const ImageRels& image_rels) {
    RawXml raw;
    raw.content = fragment.xml;
    raw.kind = fragment.kind;
    raw.content_blocks = std::vector<Block>{};
    if (fragment.kind == RawXmlKind::AnchoredImage) {
        auto [ref, wrap] = read_anchored_image_ref(fragment.xml, image_rels);
        raw.image_ref = std::move(ref);
        raw.wrap = wrap;
    }
    return raw;
}

// The fragments of one paragraph, in document order: anchored pictures go before the
// paragraph's blocks, everything else after them. Inserting at the end first keeps the start
// valid for the pictures.
void place_paragraph_fragments(std::vector<Block>& blocks, BodyWalkRecords& records,
                               const std::vector<const Fragment*>& group, const ImageRels& image_rels, bool in_body) {
    const std::uint64_t p = group.front()->paragraph_index;
    const auto& starts = records.paragraph_block_starts;
    const auto& ends = records.paragraph_block_ends;
    std::uint64_t end = p < ends.size() ? ends[p] : blocks.size();
    std::uint64_t start = p == 0 ? 0 : (p - 1 < ends.size() ? ends[p - 1] : end);
    if (p < starts.size()) start = std::max(start, starts[p]);
    if (end < start) start = end;
    end = std::min<std::uint64_t>(end, blocks.size());
    start = std::min<std::uint64_t>(start, blocks.size());

    std::uint64_t after = end;
    bool first_after = true;
    for (const Fragment* fragment : group) {
        if (fragment->kind == RawXmlKind::AnchoredImage) continue;
        if (in_body && first_after && fragment->drawing && start + 1 == end && end >= 1 && is_empty_paragraph(blocks[end - 1])) {
            blocks[end - 1] = Block{RawXml{fragment->xml, fragment->kind, std::nullopt, std::nullopt, std::vector<Block>{}}};
            first_after = false;
            continue;
        }
        first_after = false;
        blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(after), Block{raw_block(*fragment, image_rels)});
        shift_child_ends(records, after);
        ++after;
    }
    std::uint64_t before = start;
    for (const Fragment* fragment : group) {
        if (fragment->kind != RawXmlKind::AnchoredImage) continue;
        blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(before), Block{raw_block(*fragment, image_rels)});
        shift_child_ends(records, before);
        ++before;
    }
}

}  // namespace

std::pair<std::optional<RawXmlImageRef>, std::optional<AnchorWrap>> read_anchored_image_ref(
    std::string_view drawing, const ImageRels& image_rels) {
    std::optional<RawXmlImageRef> ref;
    for (const std::string& id : preservation::embed_rel_ids(drawing)) {
        const auto rel = image_rels.find(id);
        if (rel == image_rels.end()) continue;
        RawXmlImageRef out;
        out.image_id = rel->second.media_key;
        out.mime_type = image_mime_type(normalize_media_path(rel->second.path));
        if (const auto extent = preservation::read_extent(drawing)) {
            out.width_emu = extent->first;
            out.height_emu = extent->second;
        }
        preservation::AnchorPlacement place = preservation::read_anchor_position(drawing);
        out.pos_h_offset_emu = place.pos_h_offset_emu;
        out.pos_v_offset_emu = place.pos_v_offset_emu;
        out.rel_from_h = std::move(place.rel_from_h);
        out.rel_from_v = std::move(place.rel_from_v);
        out.align_h = std::move(place.align_h);
        out.align_v = std::move(place.align_v);
        out.behind_doc = place.behind_doc;
        out.dist_l_emu = place.dist_l_emu;
        out.dist_r_emu = place.dist_r_emu;
        out.dist_t_emu = place.dist_t_emu;
        out.dist_b_emu = place.dist_b_emu;
        preservation::DocPrAltText alt = preservation::read_docpr_alt_text(drawing);
        out.alt = std::move(alt.alt);
        out.decorative = alt.decorative;
        ref = std::move(out);
        break;
    }
    std::optional<AnchorWrap> wrap;
    if (drawing.find("<wp:anchor") != std::string_view::npos) wrap = preservation::read_anchor_wrap(drawing);
    return {std::move(ref), wrap};
}

AnchoredImageTables anchored_image_tables(const std::vector<preservation::RawDrawing>& drawings) {
    AnchoredImageTables out;
    for (const preservation::RawDrawing& drawing : drawings) {
        if (drawing.kind != RawXmlKind::AnchoredImage) continue;
        auto& ids = out.rel_ids_by_paragraph[drawing.paragraph_index];
        for (std::string& id : preservation::embed_rel_ids(drawing.xml)) ids.insert(std::move(id));
        out.anchor_xmls.insert(drawing.xml);
    }
    return out;
}

std::vector<preservation::RawParagraph> preserved_paragraphs(std::string_view main_part) {
    std::vector<preservation::RawParagraph> out = preservation::scan_complex_fields(main_part);
    std::set<std::uint64_t> seen;
    for (const auto& p : out) seen.insert(p.index);
    for (auto* scan : {&preservation::scan_math, &preservation::scan_text_boxes, &preservation::scan_smart_tags}) {
        for (preservation::RawParagraph& p : scan(main_part)) {
            if (seen.insert(p.index).second) out.push_back(std::move(p));
        }
    }
    return out;
}

void place_preserved_fragments(std::vector<Block>& blocks, BodyWalkRecords& records,
                               const std::vector<preservation::RawDrawing>& drawings,
                               const std::vector<preservation::RawParagraph>& paragraphs, const ImageRels& image_rels,
                               bool in_body) {
    std::vector<Fragment> fragments;
    for (const preservation::RawDrawing& drawing : drawings) {
        if (in_body && drawing.run_position && attach_to_run(blocks, records, drawing, image_rels)) continue;
        fragments.push_back({drawing.xml, drawing.paragraph_index, drawing.kind, true});
    }
    for (const preservation::RawParagraph& p : paragraphs) fragments.push_back({p.xml, p.index, p.kind, false});
    if (fragments.empty()) return;

    // Groups by paragraph, the last paragraph first, so the records stay valid for the rest.
    std::map<std::uint64_t, std::vector<const Fragment*>, std::greater<>> groups;
    for (const Fragment& fragment : fragments) groups[fragment.paragraph_index].push_back(&fragment);
    for (const auto& [index, group] : groups) place_paragraph_fragments(blocks, records, group, image_rels, in_body);
}

void place_content_controls(std::vector<Block>& blocks, const BodyWalkRecords& records,
                            const std::vector<preservation::BlockSdt>& controls) {
    std::vector<const preservation::BlockSdt*> top_level;
    for (const preservation::BlockSdt& control : controls) {
        if (!control.in_table) top_level.push_back(&control);
    }
    const bool paired = top_level.size() == records.content_control_block_lists.size();
    if (!paired) {
        log::warn(kPreservedLogTarget,
                  "contagem de w:sdt de bloco difere entre a varredura crua e a leitura estruturada — conteúdo não "
                  "modelado; o elemento volta byte a byte",
                  {{"raw_top_level", static_cast<std::uint64_t>(top_level.size())},
                   {"modeled", static_cast<std::uint64_t>(records.content_control_block_lists.size())}});
    }
    // From the last position to the first, so the earlier positions stay valid.
    for (std::size_t k = top_level.size(); k-- > 0;) {
        const preservation::BlockSdt& control = *top_level[k];
        RawXml raw;
        raw.content = control.xml;
        raw.kind = RawXmlKind::ContentControl;
        raw.content_blocks = paired ? records.content_control_block_lists[k] : std::vector<Block>{};
        const std::uint64_t position = control.block_index;
        std::uint64_t at = position == 0                                  ? 0
                           : position - 1 < records.child_block_ends.size() ? records.child_block_ends[position - 1]
                                                                            : blocks.size();
        at = std::min<std::uint64_t>(at, blocks.size());
        blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(at), Block{std::move(raw)});
    }
}

}  // namespace ondrel::docs::reader
