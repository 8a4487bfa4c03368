// Header and footer reading; see header_footer_reader.hpp.
#include "docs/reader/header_footer_reader.hpp"
#include "docs/reader/raw_fixups.hpp"

#include <array>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/archive.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/preservation/header_footer_refs.hpp"
#include "docs/preservation/paragraph_scans.hpp"
#include "docs/preservation/table_raw_preserve.hpp"
#include "docs/reader/block_reader.hpp"
#include "docs/reader/preserved_xml.hpp"

namespace ondrel::docs::reader {
namespace {

constexpr std::string_view kHeaderLogTarget = "ondrel_docs::reader";

std::map<std::string, AltText, std::less<>> alt_texts_of(const preservation::AltTextsByRelId& found) {
    std::map<std::string, AltText, std::less<>> out;
    for (const auto& [id, value] : found) out[id] = AltText{value.alt, value.decorative};
    return out;
}

preservation::RelIdSet image_rel_ids_of_part(const PackageTables& tables, const std::optional<std::string>& part) {
    const ImageRels& rels = part ? image_rels_of(tables, *part) : tables.merged_image_rels;
    preservation::RelIdSet out;
    for (const auto& [id, rel] : rels) out.insert(id);
    return out;
}

}  // namespace

std::vector<Block> read_header_footer_blocks(const std::vector<wml::BlockChild>& children,
                                             const std::optional<std::string>& raw, ReaderContext context,
                                             const preservation::RelIdSet& image_rel_ids) {
    std::vector<preservation::RawDrawing> drawings;
    std::vector<preservation::RawParagraph> text_boxes;
    std::vector<preservation::BlockSdt> controls;
    AnchoredImageTables anchored;
    context.alt_texts.clear();
    context.anchored_rel_ids.clear();
    if (raw) {
        drawings = preservation::scan_raw_drawings(*raw, image_rel_ids);
        anchored = anchored_image_tables(drawings);
        context.alt_texts = alt_texts_of(preservation::image_alt_texts_by_rel_id(*raw, anchored.anchor_xmls));
        text_boxes = preservation::scan_text_boxes(*raw);
        controls = preservation::scan_block_sdts(*raw);
    }
    std::set<std::uint64_t> kept_whole;
    for (const auto& box : text_boxes) kept_whole.insert(box.index);
    std::size_t modeled_controls = 0;
    for (const wml::BlockChild& child : children) {
        modeled_controls += std::holds_alternative<wml::StructuredDocumentTag>(child.value) ? 1 : 0;
    }
    const bool pair_controls = modeled_controls == controls.size();

    std::vector<Block> blocks;
    BodyWalkRecords records;
    std::optional<PendingList> pending;
    std::uint64_t ordinal = 0;
    std::size_t control_index = 0;
    for (const wml::BlockChild& child : children) {
        if (const auto* paragraph = std::get_if<wml::Paragraph>(&child.value)) {
            const std::uint64_t n = ordinal++;
            // A paragraph holding a text box comes back whole as raw XML: reading it as well
            // would write its text twice.
            if (kept_whole.contains(n)) {
                flush_pending_list(blocks, pending);
                records.paragraph_block_starts.push_back(blocks.size());
                records.paragraph_block_ends.push_back(blocks.size());
                continue;
            }
            const auto ids = anchored.rel_ids_by_paragraph.find(n);
            context.anchored_rel_ids =
                ids == anchored.rel_ids_by_paragraph.end() ? std::set<std::string, std::less<>>{} : ids->second;
            records.paragraph_block_starts.push_back(blocks.size());
            read_paragraph_with_section(*paragraph, context, blocks, pending, std::nullopt, ImageOnlyVerdict{});
            records.paragraph_block_ends.push_back(blocks.size());
        } else if (const auto* table = std::get_if<wml::Table>(&child.value)) {
            flush_pending_list(blocks, pending);
            blocks.push_back(Block{read_table(*table, context, 0)});
        } else if (const auto* control = std::get_if<wml::StructuredDocumentTag>(&child.value)) {
            flush_pending_list(blocks, pending);
            // The control is kept whole (its markup, a page-number gallery for instance, has no
            // model); without its raw text its content stays as plain blocks rather than lost.
            std::vector<Block> content = read_content_control_blocks(*control, context, 0);
            if (pair_controls) {
                blocks.push_back(Block{RawXml{controls[control_index].xml, RawXmlKind::ContentControl, std::nullopt,
                                              std::nullopt, std::move(content)}});
            } else {
                log::warn(kHeaderLogTarget, "structured data tag em header/footer sem XML cru pareado — conteúdo mantido");
                for (Block& block : content) blocks.push_back(std::move(block));
            }
            ++control_index;
        }
    }
    flush_pending_list(blocks, pending);

    if (raw) {
        std::vector<preservation::RawDrawing> pieces = std::move(drawings);
        for (auto& piece : pieces) piece.run_position.reset();
        place_preserved_fragments(blocks, records, pieces, text_boxes,
                                  context.image_rels != nullptr ? *context.image_rels : ImageRels{}, false);
        const std::string text = text::to_utf8_lossy(*raw);
        apply_header_footer_scans(blocks, text);
        const preservation::RawTableScan scan = preservation::scan_raw_tables(text);
        if (preservation::raw_table_scan_has_text(scan)) preservation::check_raw_table_counts(blocks, scan);
    }
    return blocks;
}

void read_headers_and_footers(std::string_view package, const wml::WordPackage& wp, const PackageTables& tables,
                              const HyperlinkRels& reader_hyperlinks, const ReaderContext& body_context,
                              Document& document) {
    const preservation::HeaderFooterRefs refs = preservation::header_footer_refs_of_document(package);
    const std::array<const std::optional<std::string>*, 6> names = {
        &refs.headers.default_, &refs.headers.first, &refs.headers.even,
        &refs.footers.default_, &refs.footers.first, &refs.footers.even,
    };
    auto archive = zip::Archive::open_view(package);
    const std::array<std::vector<Block>*, 6> targets = {
        &document.header_variants.default_, &document.header_variants.first, &document.header_variants.even,
        &document.footer_variants.default_, &document.footer_variants.first, &document.footer_variants.even,
    };
    static constexpr std::array<wml::HeaderFooterType, 3> kTypes = {
        wml::HeaderFooterType::Default, wml::HeaderFooterType::First, wml::HeaderFooterType::Even};
    for (std::size_t k = 0; k < 6; ++k) {
        const std::optional<std::string>& name = *names[k];
        std::optional<std::string> raw;
        if (name && archive) {
            if (auto bytes = read_docx_entry(*archive, *name)) raw = std::move(*bytes);
        }
        ReaderContext context = body_context;
        context.image_rels = name ? &image_rels_of(tables, *name) : &tables.merged_image_rels;
        context.hyperlink_rels = name ? &hyperlink_rels_of(tables, *name, reader_hyperlinks) : &reader_hyperlinks;
        const auto& part = k < 3 ? wp.header(kTypes[k]) : wp.footer(kTypes[k - 3]);
        static const std::vector<wml::BlockChild> kNone;
        *targets[k] = read_header_footer_blocks(part ? part->content : kNone, raw, std::move(context),
                                                image_rel_ids_of_part(tables, name));
    }
    const auto first_non_empty = [](const HeaderFooterVariants& variants) {
        for (const auto* list : {&variants.default_, &variants.first, &variants.even}) {
            if (!list->empty()) return *list;
        }
        return std::vector<Block>{};
    };
    document.headers = first_non_empty(document.header_variants);
    document.footers = first_non_empty(document.footer_variants);
}

}  // namespace ondrel::docs::reader
