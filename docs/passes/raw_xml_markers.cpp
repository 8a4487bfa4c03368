// Replacement XML of the marker paragraphs; see raw_xml_markers.hpp.
#include "docs/passes/raw_xml_markers.hpp"

#include "docs/package/docx_text.hpp"
#include "docs/sections/sections_writer.hpp"

namespace ondrel::docs::passes {
namespace {

constexpr std::string_view kEmptyParagraph = "<w:p/>";
constexpr std::string_view kDefaultSectionBreak =
    "<w:p><w:pPr><w:sectPr><w:type w:val=\"nextPage\"/></w:sectPr></w:pPr></w:p>";

// A section break read from a file names its header and footer parts by the relationship ids of
// that file; in the package being written those ids belong to other parts (or to none), and a
// reference to a picture or to nothing makes the file unreadable. The references go: the section
// then shows the headers and footers of the section after it, as a section without references
// does.
std::string without_header_footer_references(std::string_view sect_pr) {
    std::string out;
    std::size_t from = 0;
    while (true) {
        std::size_t at = std::string_view::npos;
        for (std::string_view tag : {std::string_view("<w:headerReference"), std::string_view("<w:footerReference")}) {
            const std::size_t found = sect_pr.find(tag, from);
            if (found != std::string_view::npos && (at == std::string_view::npos || found < at)) at = found;
        }
        if (at == std::string_view::npos) break;
        std::size_t end = sect_pr.find('>', at);
        if (end == std::string_view::npos) break;
        if (sect_pr[end - 1] != '/') {
            const std::size_t close = sect_pr.find(sect_pr[at + 4] == 'h' ? "</w:headerReference>" : "</w:footerReference>", end);
            if (close == std::string_view::npos) break;
            end = sect_pr.find('>', close);
        }
        out.append(sect_pr.substr(from, at - from));
        from = end + 1;
    }
    out.append(sect_pr.substr(from));
    return out;
}

std::string section_paragraph(std::string_view sect_pr) {
    return "<w:p><w:pPr>" + without_header_footer_references(sect_pr) + "</w:pPr></w:p>";
}

std::string field_run(std::string_view type) {
    return "<w:r><w:fldChar w:fldCharType=\"" + std::string(type) + "\"" +
           (type == "begin" ? " w:dirty=\"true\"" : "") + "/></w:r>";
}

// The field's paragraphs: the first opens the field, the last closes it, one per entry between.
std::string field_paragraphs(std::string_view instruction, const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::string open = field_run("begin") + "<w:r><w:instrText xml:space=\"preserve\">" +
                             escape_docx_xml(instruction) + "</w:instrText></w:r>" + field_run("separate");
    if (entries.empty()) return "<w:p>" + open + field_run("end") + "</w:p>";
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [style, text] = entries[i];
        out += "<w:p><w:pPr><w:pStyle w:val=\"" + escape_docx_xml(style) + "\"/></w:pPr>";
        if (i == 0) out += open;
        out += "<w:r><w:t xml:space=\"preserve\">" + escape_docx_xml(text) + "</w:t></w:r>";
        if (i + 1 == entries.size()) out += field_run("end");
        out += "</w:p>";
    }
    return out;
}

}  // namespace

bool is_chart_placeholder(const RawXml& raw) { return raw.content.starts_with(kChartMarker); }

bool section_breaks_agree(const std::vector<const Block*>& markers, const Document& document) {
    std::size_t breaks = 0;
    for (const Block* block : markers) breaks += std::holds_alternative<SectionBreak>(block->value) ? 1 : 0;
    return breaks > 0 && breaks + 1 == document.sections.size();
}

std::string toc_field_xml(const std::vector<TocEntry>& entries) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const TocEntry& entry : entries) {
        rows.emplace_back("TOC" + std::to_string(entry.level == 0 ? 1 : entry.level), entry.text);
    }
    return field_paragraphs(" TOC \\o \"1-3\" \\h \\z \\u ", rows);
}

std::string table_of_figures_field_xml(std::string_view label, const std::vector<TofEntry>& entries) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const TofEntry& entry : entries) rows.emplace_back("TableOfFigures", entry.text);
    return field_paragraphs(" TOC \\h \\z \\c \"" + std::string(label) + "\" ", rows);
}

std::vector<preservation::MarkerBlock> marker_replacements(const std::vector<const Block*>& markers,
                                                           const std::vector<std::optional<std::string>>& chart_paragraphs,
                                                           const Document& document) {
    const bool agree = section_breaks_agree(markers, document);
    std::vector<preservation::MarkerBlock> out;
    out.reserve(markers.size());
    std::size_t chart = 0;
    std::size_t section = 0;
    for (std::size_t n = 0; n < markers.size(); ++n) {
        std::string xml;
        if (const auto* raw = std::get_if<RawXml>(&markers[n]->value)) {
            if (is_chart_placeholder(*raw)) {
                const auto* paragraph = chart < chart_paragraphs.size() ? &chart_paragraphs[chart] : nullptr;
                ++chart;
                xml = paragraph != nullptr && *paragraph && !(*paragraph)->empty() ? **paragraph
                                                                                   : std::string(kEmptyParagraph);
            } else {
                xml = raw->content;
            }
        } else if (const auto* brk = std::get_if<SectionBreak>(&markers[n]->value)) {
            const std::size_t d = section++;
            if (agree && d < document.sections.size()) {
                const std::optional<std::string_view> kept =
                    brk->sect_pr_xml ? std::optional<std::string_view>(*brk->sect_pr_xml) : std::nullopt;
                xml = section_paragraph(sections::section_properties_xml(kept, document.sections[d].properties));
            } else if (brk->sect_pr_xml) {
                xml = section_paragraph(*brk->sect_pr_xml);
            } else {
                xml = std::string(kDefaultSectionBreak);
            }
        } else if (const auto* toc = std::get_if<TableOfContents>(&markers[n]->value)) {
            xml = toc_field_xml(toc->entries);
        } else if (const auto* tof = std::get_if<TableOfFigures>(&markers[n]->value)) {
            xml = table_of_figures_field_xml(tof->label, tof->entries);
        }
        out.push_back({n, std::move(xml)});
    }
    return out;
}

}  // namespace ondrel::docs::passes
