#include "docs/styles/new_document_font.hpp"

#include <algorithm>
#include <string>

#include "core/text/utf8.hpp"
#include "docs/package/docx_text.hpp"
#include "docs/styles/style_cascade.hpp"

namespace ondrel::docs::styles {

void apply_new_document_font(Document& document, std::optional<std::string_view> font_family,
                             std::optional<std::uint32_t> size_points) {
    std::optional<std::string> font;
    if (font_family) {
        const std::string_view trimmed = text::trim(*font_family);
        if (!trimmed.empty()) font = std::string(trimmed);
    }
    std::optional<std::uint32_t> half_points;
    if (size_points && *size_points > 0) half_points = std::min(*size_points, kMaxDefaultFontPoints) * 2;
    if (!font && !half_points) return;

    std::string run_props;
    if (font) {
        const std::string name = escape_docx_xml(*font);
        run_props += "<w:rFonts w:ascii=\"" + name + "\" w:hAnsi=\"" + name + "\" w:eastAsia=\"" + name +
                     "\" w:cs=\"" + name + "\"/>";
    }
    if (half_points) {
        const std::string value = std::to_string(*half_points);
        run_props += "<w:sz w:val=\"" + value + "\"/><w:szCs w:val=\"" + value + "\"/>";
    }
    document.doc_defaults = DocDefaults{.font_family = font,
                                        .size_half_points = half_points,
                                        .line_twips = std::nullopt,
                                        .line_rule = std::nullopt,
                                        .after_twips = std::nullopt};
    document.styles_preamble =
        StylesPreamble{.doc_defaults_xml = "<w:docDefaults><w:rPrDefault><w:rPr>" + run_props +
                                           "</w:rPr></w:rPrDefault></w:docDefaults>",
                       .latent_styles_xml = std::nullopt,
                       .root_extra_attrs = std::nullopt};
    StyleDefinition normal;
    normal.style_id = "Normal";
    normal.style_type = StyleType::Paragraph;
    normal.default_ = true;
    normal.name = "Normal";
    normal.run_props_xml = std::move(run_props);
    normal.raw_children = "<w:qFormat/>";
    document.styles = {std::move(normal)};
    document.style_cascade = resolve_style_cascade(document.styles);
}

Document new_empty_document() {
    Document document;
    document.blocks.push_back(Block{Paragraph{}});
    return document;
}

}  // namespace ondrel::docs::styles
