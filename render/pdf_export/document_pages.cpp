// Image references name the picture by its position in the document's image list, so two
// pictures with the same key but different ids stay apart.
#include "render/pdf_export/document_pages.hpp"

#include <charconv>

#include "render/pdf_export/pdf_image.hpp"

namespace ondrel::render::pdf {

DisplayList document_display_list(const LaidOutDocument& document, const FontList& fonts) {
    DisplayList list;
    list.layers.reserve(document.pages.size());
    for (const LaidOutPage& page : document.pages) list.layers.push_back({page.items, page.width, page.height});
    for (std::size_t i = 0; i < document.images.size(); ++i) {
        const ImageEntry& e = document.images[i];
        list.images.push_back({std::to_string(i), e.key, e.index});
    }
    list.glyphs = document.glyph_outlines;
    list.glyph_colours = document.glyph_colors;
    list.cell_styles = document.cell_text_styles;
    for (const UsedFont& f : document.fonts) {
        const std::optional<Font> font = find_font(fonts, f.family, f.bold, f.italic);
        list.faces.push_back(font ? FaceBytes{font->data, font->face_index} : FaceBytes{});
    }
    return list;
}

PdfImage DocumentImages::image(const std::string& name, const std::string&) {
    std::size_t at = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), at);
    if (error != std::errc{} || end != name.data() + name.size() || at >= document_.images.size()) {
        return image::Unsupported{};
    }
    return pdf_image_from_bytes(document_.images[at].bytes);
}

}  // namespace ondrel::render::pdf
