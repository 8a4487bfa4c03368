// Any bytes as the main part of an opened or saved document through the text passes that read
// and rewrite it: the section reader, the section splitter and writer, the raw XML placeholders,
// the floating picture wrap, the note references, the kept table formatting, the raw formatting
// scans of the reader, the formatting marker stages, the property order, the comment anchors and
// the styles scanners, cascade and writer. Each ends
// (no pass loops or recurses on the text), and the promises that hold for every input are
// checked: the split joins back to its input, a section written from what was read from it comes
// back byte for byte, and every pass hands back UTF-8 for UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text/utf8.hpp"
#include "docs/notes/footnotes_writer.hpp"
#include "docs/passes/borders_shading.hpp"
#include "docs/passes/drop_cap_frames.hpp"
#include "docs/passes/format_change.hpp"
#include "docs/passes/image_anchor.hpp"
#include "docs/passes/page_fields.hpp"
#include "docs/passes/ppr_sequence.hpp"
#include "docs/passes/revision_ids.hpp"
#include "docs/passes/run_rpr_extras.hpp"
#include "docs/passes/tab_stops_writer.hpp"
#include "docs/reader/borders_shading_scan.hpp"
#include "docs/reader/property_extras.hpp"
#include "docs/reader/tab_stops_reader.hpp"
#include "docs/preservation/table_raw_preserve.hpp"
#include "docs/preservation/xml_preservation.hpp"
#include "docs/sections/sect_pr_splice.hpp"
#include "docs/sections/sections_reader.hpp"
#include "docs/sections/sections_writer.hpp"
#include "docs/styles/style_cascade.hpp"
#include "docs/styles/styles_scan.hpp"
#include "docs/styles/styles_writer.hpp"
#include "docs/writer/comments_writer.hpp"

using namespace ondrel;
using namespace ondrel::docs;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const bool utf8 = text::is_valid_utf8(xml);

    const auto sections = sections::scan_sections(xml, sections::document_rel_targets(xml));
    if (const auto split = sections::split_last_sect_pr(xml); split && !split->tail.empty()) {
        const std::string joined = split->head + split->children + split->tail;
        const bool was_self_closing = joined.size() != xml.size();
        check(was_self_closing || joined == xml);
        const auto start = split->head.rfind("<w:sectPr");
        if (start != std::string::npos && !was_self_closing && split->tail.starts_with("</w:sectPr>")) {
            const std::string existing = split->head.substr(start) + split->children + "</w:sectPr>";
            const auto read = sections::parse_section(split->children, {}).properties;
            check(sections::section_properties_xml(existing, read) == existing);
        }
    }
    if (!sections.empty()) {
        const std::string written = sections::section_properties_xml(std::nullopt, sections.back().properties);
        check(written.starts_with("<w:sectPr>") && written.ends_with("</w:sectPr>"));
    }

    const auto replaced = preservation::replace_raw_xml_markers(xml, {{0, "<w:p/>"}, {1, "<wp:anchor/>"}});
    check(replaced.has_value() == utf8);
    if (replaced) check(text::is_valid_utf8(preservation::declare_missing_namespaces(*replaced)));

    const std::string wrapped = passes::apply_anchor_wraps(xml, {1, 2, 5, 6, 0, 4, 3});
    const std::string noted = notes::inject_footnote_references(xml, {{0, 1}, {3, 2}, {3, 2}});
    preservation::RawTableScan scan;
    scan.tbl_pr = {"<w:tblPr/>"};
    scan.tc_pr_extras = {"<w:noWrap/>", std::nullopt};
    scan.row_sdt_wrapper = {std::string(xml)};
    const std::string tables = preservation::reinject_table_raw(xml, scan);
    // The raw formatting scans read any text; their records only ever point into it.
    const reader::RawParagraphIndex index = reader::index_raw_paragraphs(xml);
    (void)reader::scan_drop_caps(index);
    (void)reader::scan_body_paragraph_borders(index);
    (void)reader::scan_body_paragraph_shading(index);
    (void)reader::scan_cell_run_shading(index);
    (void)reader::scan_list_run_extras(index);
    (void)reader::scan_body_paragraph_extras(index);
    (void)reader::parse_tab_stops(index);
    const auto anchors = passes::scan_format_changes(xml);
    const std::vector<writer::ParagraphPropertyEntry> entries = {
        {.shading = Shading{}, .borders = ParagraphBorders{.top = BorderProperties{}}, .extras_xml = "<w:rPr><w:b/></w:rPr>"}};
    const std::string marked[] = {
        passes::reinject_format_changes(xml, anchors),
        passes::replace_shading_markers(xml, entries, {Shading{}}),
        passes::replace_rpr_extras_markers(xml, {"<w:smallCaps/>"}),
        passes::replace_tab_stop_markers(xml, {{TabStop{}}}),
        passes::replace_drop_cap_markers(xml),
        passes::replace_page_tokens(xml),
        passes::reorder_story_properties(xml).value_or(std::string(xml)),
        passes::reorder_numbering_levels(xml).value_or(std::string(xml)),
        writer::anchor_comments_in_body(
            xml, {Comment{.id = "1", .range_paragraph_index = 0, .range_text_preview = "a", .start_offset = 2},
                  Comment{.id = "2", .range_paragraph_index = 3, .end_offset = 1, .end_paragraph_index = 1}}),
    };
    // The styles scanners, the cascade and the writer take any text.
    const auto styles_read = styles::parse_style_definitions(xml);
    (void)styles::parse_doc_defaults(xml);
    (void)styles::resolve_style_cascade(styles_read);
    const std::string styles_written = styles::write_styles_xml(styles_read, styles::parse_styles_preamble(xml));
    for (const auto& [position, renumbered] : passes::dedupe_revision_ids({xml})) {
        check(position == 0);
        if (utf8) check(text::is_valid_utf8(renumbered));
    }
    if (utf8) {
        check(text::is_valid_utf8(wrapped));
        check(text::is_valid_utf8(noted));
        check(text::is_valid_utf8(tables));
        for (const std::string& out : marked) check(text::is_valid_utf8(out));
        check(text::is_valid_utf8(styles_written));
    }
    return 0;
}
