#include "docs/reader/parse_docx.hpp"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "core/fidelity.hpp"
#include "core/text/utf8.hpp"
#include "core/text/ascii.hpp"
#include "core/zip/archive.hpp"
#include "docs/api/builder_lock.hpp"
#include "docs/fidelity_catalogue.hpp"
#include "docs/notes/comments_reader.hpp"
#include "docs/notes/notes_reader.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/passes/format_change.hpp"
#include "docs/preservation/drawing_scans.hpp"
#include "docs/preservation/paragraph_scans.hpp"
#include "docs/preservation/table_raw_preserve.hpp"
#include "docs/reader/block_reader.hpp"
#include "docs/reader/header_footer_reader.hpp"
#include "docs/reader/preserved_xml.hpp"
#include "docs/reader/raw_fixups.hpp"
#include "docs/reader/package_tables.hpp"
#include "docs/reader/reader_context.hpp"
#include "docs/sections/sections_reader.hpp"
#include "docs/sections/settings_readers.hpp"
#include "docs/soft_hyphen/soft_hyphen.hpp"
#include "docs/styles/style_cascade.hpp"
#include "docs/styles/styles_scan.hpp"
#include "docs/wml/reader.hpp"

namespace ondrel::docs::reader {
namespace {


constexpr std::string_view kNestedContentSkipped = "conteudo_aninhado_descartado";

bool is_tag_boundary(std::string_view xml, std::size_t at) {
    return at >= xml.size() || xml[at] == ' ' || xml[at] == '>' || xml[at] == '/' || xml[at] == '\t' ||
           xml[at] == '\n' || xml[at] == '\r';
}

std::vector<CustomXmlEntry> custom_xml_entries(std::string_view package) {
    std::vector<CustomXmlEntry> out;
    auto archive = zip::Archive::open_view(package);
    if (!archive) return out;
    for (const zip::Entry& entry : archive->entries()) {
        if (entry.name.starts_with("customXml/") || entry.name.starts_with("word/customXml/")) {
            out.push_back({entry.name, entry.uncompressed_size});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return out;
}

std::optional<std::string> main_part_text(std::string_view package) {
    return sections::read_entry_text(package, kMainPart);
}

std::optional<std::string> main_part_bytes(std::string_view package) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return std::nullopt;
    auto bytes = read_docx_entry(*archive, kMainPart);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

// What the raw scans of the main part give the body walk and the passes after it.
struct MainPartScans {
    BodyWalkInput walk;
    std::vector<preservation::RawParagraph> preserved;
    std::vector<preservation::RawDrawing> drawings;
    std::vector<preservation::BlockSdt> controls;
    std::map<std::string, AltText, std::less<>> alt_texts;
};

MainPartScans scan_main_part(std::string_view bytes, const ImageRels& image_rels) {
    MainPartScans out;
    out.preserved = preserved_paragraphs(bytes);
    for (const auto& p : out.preserved) out.walk.preserved.insert(p.index);
    preservation::RelIdSet ids;
    for (const auto& [id, rel] : image_rels) ids.insert(id);
    out.drawings = preservation::scan_raw_drawings(bytes, ids);
    AnchoredImageTables anchored = anchored_image_tables(out.drawings);
    out.walk.anchored_rel_ids = std::move(anchored.rel_ids_by_paragraph);
    for (auto& [index, xml] : preservation::scan_sect_prs(bytes)) out.walk.sect_prs[index] = std::move(xml);
    out.controls = preservation::scan_block_sdts(bytes);
    for (const auto& [id, value] : preservation::image_alt_texts_by_rel_id(bytes, anchored.anchor_xmls)) {
        out.alt_texts[id] = AltText{value.alt, value.decorative};
    }
    return out;
}

}  // namespace

std::vector<std::string> paragraph_sect_pr_xmls(std::string_view xml) {
    constexpr std::string_view kOpen = "<w:sectPr";
    constexpr std::string_view kClose = "</w:sectPr>";
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = xml.find(kOpen, at)) != std::string_view::npos) {
        if (!is_tag_boundary(xml, at + kOpen.size())) {
            at += kOpen.size();
            continue;
        }
        // The element's end, counting nested w:sectPr (a w:sectPrChange holds one).
        std::size_t depth = 0;
        std::size_t pos = at;
        std::size_t end = std::string_view::npos;
        while (pos < xml.size()) {
            const auto open = xml.find(kOpen, pos);
            const auto close = xml.find(kClose, pos);
            if (open != std::string_view::npos && (close == std::string_view::npos || open < close) &&
                is_tag_boundary(xml, open + kOpen.size())) {
                const auto gt = xml.find('>', open);
                if (gt == std::string_view::npos) break;
                if (xml[gt - 1] == '/') {
                    if (depth == 0) {
                        end = gt + 1;
                        break;
                    }
                } else {
                    ++depth;
                }
                pos = gt + 1;
            } else if (open != std::string_view::npos && (close == std::string_view::npos || open < close)) {
                pos = open + kOpen.size();
            } else if (close != std::string_view::npos) {
                pos = close + kClose.size();
                if (--depth == 0) {
                    end = pos;
                    break;
                }
            } else {
                break;
            }
        }
        if (end == std::string_view::npos) break;
        // The body's own section properties stand last, just before </w:body>.
        std::size_t after = end;
        while (after < xml.size() && (xml[after] == ' ' || xml[after] == '\n' || xml[after] == '\r' || xml[after] == '\t')) {
            ++after;
        }
        if (!xml.substr(after).starts_with("</w:body>")) out.emplace_back(xml.substr(at, end - at));
        at = end;
    }
    return out;
}

Result<ParsedDocx, std::string> parse_docx(std::string_view package) {
    // The object-model reader's own report is held back: its nesting record is replaced by one
    // for everything this read drops, so a deep chain is reported once.
    FidelityScope structured_scope;
    // The structured read sees hyphen elements as text; every raw scan reads the input bytes.
    const std::optional<std::string> materialized = materialize_hyphen_elements(package);
    Result<wml::WordPackage, wml::ReadError> read = [&] {
        std::shared_lock lock(api::docx_model_lock());
        return wml::read_package(materialized ? std::string_view(*materialized) : package);
    }();
    std::vector<FidelityWarning> structured_report = structured_scope.take_fidelity_report();
    if (!read) return std::unexpected(read.error().message());
    const wml::WordPackage& wp = *read;

    ParsedDocx out;
    Document& document = out.document;
    PackageTables tables = read_package_tables(package);
    out.media_bytes = std::move(tables.media_bytes);

    HyperlinkRels reader_hyperlinks;
    for (const wml::Relationship& rel : wp.hyperlink_relationships()) reader_hyperlinks[rel.id] = rel.target;

    const ListKinds kinds = list_kinds(wp.numbering);
    ReadTablesGuard guard;
    ListInstanceIds ids;
    for (const auto& [id, kind] : kinds) ids.insert(id);
    guard.install_list_instance_ids(std::move(ids));

    // The styles part is read as text, so the headings and the cascade see the styles the save
    // writes back, unrecognised children and all.
    std::vector<StyleDefinition> style_definitions = styles::read_style_definitions(package);
    ReaderContext context;
    HeadingStyleTable headings;
    for (const StyleDefinition& style : style_definitions) {
        if (style.style_type == StyleType::Character && text::equals_ignoring_ascii_case(style.name, "hyperlink")) {
            context.hyperlink_style_ids.insert(style.style_id);
        } else if (style.style_type == StyleType::Paragraph && !style.custom) {
            if (const auto level = builtin_heading_level(style.name)) headings[style.style_id] = *level;
        }
    }
    guard.install_heading_styles(std::move(headings));

    context.image_rels = &image_rels_of(tables, kMainPart);
    context.hyperlink_rels = &hyperlink_rels_of(tables, kMainPart, reader_hyperlinks);
    context.list_kinds = &kinds;
    const auto main_bytes = main_part_bytes(package);
    const auto main_text = main_part_text(package);
    MainPartScans scans;
    if (main_bytes) scans = scan_main_part(*main_bytes, *context.image_rels);
    context.alt_texts = std::move(scans.alt_texts);
    std::uint64_t dropped_nested = 0;
    context.dropped_nested = &dropped_nested;
    BodyWalkRecords records = walk_body(wp.body.children, context, scans.walk, document.blocks);
    if (main_bytes) {
        place_preserved_fragments(document.blocks, records, scans.drawings, scans.preserved, *context.image_rels);
        place_content_controls(document.blocks, records, scans.controls);
    }
    read_headers_and_footers(package, wp, tables, reader_hyperlinks, context, document);
    for (FidelityWarning& warning : structured_report) {
        if (dropped_nested > 0 && warning.kind == kNestedContentSkipped) continue;
        record_fidelity_warning(warning.kind, std::move(warning.detail), std::move(warning.location));
    }
    if (dropped_nested > 0) fidelity::nested_content_skipped(dropped_nested, kMaxTableDepth + 1);

    // The levels come with the numbering part under its usual name only.
    if (auto archive = zip::Archive::open_view(package); archive && archive->find("word/numbering.xml")) {
        document.numbering = numbering_levels(wp.numbering);
    }
    // The main part's text is decoded once and serves every scan of it.
    if (main_text) {
        const auto rels = sections::read_entry_text(package, "word/_rels/document.xml.rels");
        document.sections = sections::scan_sections(*main_text, sections::document_rel_targets(rels.value_or("")));
    }
    sections::read_document_settings(package, main_text, document);
    document.custom_xml_entries = custom_xml_entries(package);
    if (main_text) {
        apply_main_part_scans(document.blocks, *main_text);
        const preservation::RawTableScan scan = preservation::scan_raw_tables(*main_text);
        if (preservation::raw_table_scan_has_text(scan)) preservation::check_raw_table_counts(document.blocks, scan);
        preservation::inherit_table_style_formatting(document);
        document.format_changes = passes::scan_format_changes(*main_text);
    }
    document.style_cascade = styles::resolve_style_cascade(style_definitions);
    document.styles = std::move(style_definitions);
    document.styles_preamble = styles::read_styles_preamble(package);
    document.doc_defaults = styles::read_styles_part(package);
    document.comments = notes::read_comments(package);
    document.footnotes = notes::read_footnotes(package);
    if (!document.footnotes.empty()) notes::scan_footnote_references(document, package);
    document.endnotes = notes::read_endnotes(package);
    notes::scan_endnote_references(document, package);
    return out;
}

}  // namespace ondrel::docs::reader
