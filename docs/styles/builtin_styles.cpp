#include "docs/styles/builtin_styles.hpp"

#include <algorithm>

#include "core/text/utf8.hpp"
#include "docs/package/docx_text.hpp"
#include "docs/styles/style_cascade.hpp"

namespace ondrel::docs::styles {
namespace {

StyleDefinition normal_style() {
    return StyleDefinition{.style_id = "Normal", .default_ = true, .name = "Normal", .raw_children = "<w:qFormat/>"};
}

StyleDefinition style_from_entry(const BuiltinStyle& entry) {
    StyleDefinition style{.style_id = std::string(entry.id),
                          .name = std::string(entry.name),
                          .based_on = "Normal",
                          .next = "Normal",
                          .para_props_xml = std::string(entry.para_props)};
    if (!entry.run_props.empty()) style.run_props_xml = std::string(entry.run_props);
    style.raw_children = entry.id.starts_with("TOC") ? "<w:uiPriority w:val=\"39\"/>"
                                                     : "<w:uiPriority w:val=\"9\"/><w:qFormat/>";
    return style;
}

bool defines(const std::vector<StyleDefinition>& styles, std::string_view id) {
    return std::any_of(styles.begin(), styles.end(), [&](const StyleDefinition& s) { return s.style_id == id; });
}

}  // namespace

const std::array<BuiltinStyle, 9> BUILTIN_STYLE_TABLE = {{
    {"Heading1", "heading 1",
     "<w:keepNext/><w:keepLines/><w:spacing w:before=\"240\" w:after=\"0\"/><w:outlineLvl w:val=\"0\"/>",
     "<w:rFonts w:ascii=\"Calibri Light\" w:hAnsi=\"Calibri Light\" w:cs=\"Calibri Light\"/><w:color w:val=\"2F5496\"/><w:sz w:val=\"32\"/><w:szCs w:val=\"32\"/>"},
    {"Heading2", "heading 2",
     "<w:keepNext/><w:keepLines/><w:spacing w:before=\"40\" w:after=\"0\"/><w:outlineLvl w:val=\"1\"/>",
     "<w:rFonts w:ascii=\"Calibri Light\" w:hAnsi=\"Calibri Light\" w:cs=\"Calibri Light\"/><w:color w:val=\"2F5496\"/><w:sz w:val=\"26\"/><w:szCs w:val=\"26\"/>"},
    {"Heading3", "heading 3",
     "<w:keepNext/><w:keepLines/><w:spacing w:before=\"40\" w:after=\"0\"/><w:outlineLvl w:val=\"2\"/>",
     "<w:rFonts w:ascii=\"Calibri Light\" w:hAnsi=\"Calibri Light\" w:cs=\"Calibri Light\"/><w:color w:val=\"1F3763\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/>"},
    {"Heading4", "heading 4",
     "<w:keepNext/><w:keepLines/><w:spacing w:before=\"40\" w:after=\"0\"/><w:outlineLvl w:val=\"3\"/>",
     "<w:rFonts w:ascii=\"Calibri Light\" w:hAnsi=\"Calibri Light\" w:cs=\"Calibri Light\"/><w:i/><w:iCs/><w:color w:val=\"2F5496\"/>"},
    {"Heading5", "heading 5",
     "<w:keepNext/><w:keepLines/><w:spacing w:before=\"40\" w:after=\"0\"/><w:outlineLvl w:val=\"4\"/>",
     "<w:rFonts w:ascii=\"Calibri Light\" w:hAnsi=\"Calibri Light\" w:cs=\"Calibri Light\"/><w:color w:val=\"2F5496\"/>"},
    {"Heading6", "heading 6",
     "<w:keepNext/><w:keepLines/><w:spacing w:before=\"40\" w:after=\"0\"/><w:outlineLvl w:val=\"5\"/>",
     "<w:rFonts w:ascii=\"Calibri Light\" w:hAnsi=\"Calibri Light\" w:cs=\"Calibri Light\"/><w:color w:val=\"1F3763\"/>"},
    {"Quote", "Quote",
     "<w:spacing w:before=\"200\" w:after=\"160\"/><w:ind w:left=\"864\" w:right=\"864\"/><w:jc w:val=\"center\"/>",
     "<w:i/><w:iCs/><w:color w:val=\"404040\"/>"},
    {"TOC1", "toc 1", "<w:spacing w:after=\"100\"/>", ""},
    {"HTMLPreformatted", "HTML Preformatted", "<w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>",
     "<w:rFonts w:ascii=\"Consolas\" w:hAnsi=\"Consolas\" w:cs=\"Consolas\"/><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/>"},
}};

void collect_used_style_ids(const std::vector<Block>& blocks, std::set<std::string>& ids) {
    for (const Block& block : blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block.value)) {
            if (paragraph->style_id) ids.insert(*paragraph->style_id);
        } else if (const auto* heading = std::get_if<Heading>(&block.value)) {
            if (heading->style_id) {
                ids.insert(*heading->style_id);
            } else {
                const int level = std::clamp<int>(heading->level, 1, 6);
                ids.insert("Heading" + std::to_string(level));
            }
        } else if (const auto* table = std::get_if<Table>(&block.value)) {
            for (const TableRow& row : table->rows) {
                for (const TableCell& cell : row.cells) collect_used_style_ids(cell.blocks, ids);
            }
        } else if (std::holds_alternative<TableOfContents>(block.value)) {
            ids.insert("TOC1");
        }
    }
}

std::optional<std::pair<std::vector<StyleDefinition>, StylesPreamble>> default_styles(const Document& document) {
    std::set<std::string> used;
    collect_used_style_ids(document.blocks, used);
    if (used.empty()) return std::nullopt;
    std::vector<const BuiltinStyle*> missing;
    for (const BuiltinStyle& entry : BUILTIN_STYLE_TABLE) {
        if (used.contains(std::string(entry.id)) && !defines(document.styles, entry.id)) missing.push_back(&entry);
    }
    if (missing.empty()) return std::nullopt;
    std::vector<StyleDefinition> list = document.styles;
    if (!defines(list, "Normal")) list.insert(list.begin(), normal_style());
    StylesPreamble preamble = document.styles_preamble.value_or(
        StylesPreamble{.doc_defaults_xml = std::string(DEFAULT_DOC_DEFAULTS_XML)});
    for (const BuiltinStyle* entry : missing) list.push_back(style_from_entry(*entry));
    return std::pair{std::move(list), std::move(preamble)};
}

void apply_default_styles(Document& document) {
    auto result = default_styles(document);
    if (!result) return;
    document.styles = std::move(result->first);
    document.styles_preamble = std::move(result->second);
    document.style_cascade = resolve_style_cascade(document.styles);
}

void apply_new_document_font(Document& document, std::optional<std::string_view> font_family,
                             std::optional<std::uint32_t> size_pt) {
    std::optional<std::string> font;
    if (font_family) {
        const std::string_view trimmed = text::trim(*font_family);
        if (!trimmed.empty()) font = std::string(trimmed);
    }
    if (size_pt == 0) size_pt.reset();
    if (!font && !size_pt) return;
    std::optional<std::uint32_t> half_points;
    if (size_pt) half_points = std::min<std::uint32_t>(*size_pt, 1638) * 2;

    std::string props;
    if (font) {
        const std::string escaped = escape_docx_xml(*font);
        props += "<w:rFonts w:ascii=\"" + escaped + "\" w:hAnsi=\"" + escaped + "\" w:eastAsia=\"" + escaped +
                 "\" w:cs=\"" + escaped + "\"/>";
    }
    if (half_points) {
        const std::string value = std::to_string(*half_points);
        props += "<w:sz w:val=\"" + value + "\"/><w:szCs w:val=\"" + value + "\"/>";
    }
    document.doc_defaults = DocDefaults{.font_family = font, .size_half_points = half_points};
    document.styles_preamble =
        StylesPreamble{.doc_defaults_xml = "<w:docDefaults><w:rPrDefault><w:rPr>" + props +
                                           "</w:rPr></w:rPrDefault></w:docDefaults>"};
    StyleDefinition normal = normal_style();
    normal.run_props_xml = std::move(props);
    document.styles = {std::move(normal)};
    document.style_cascade = resolve_style_cascade(document.styles);
}

}  // namespace ondrel::docs::styles
