#include "render/pdf_export/pdf_file_writer.hpp"

#include <cmath>
#include <cstdio>
#include <map>

#include "render/pdf_export/font_embedder.hpp"
#include "render/pdf_export/pdf_page_object.hpp"
#include "render/pdf_export/pdf_primitives.hpp"
#include "render/pdf_export/standard_font_text.hpp"

namespace ondrel::render::pdf {
namespace {

constexpr std::uint32_t catalog_object = 1;
constexpr std::uint32_t pages_object = 2;

// An image object, or nothing when the picture cannot be used (zero size or unsupported).
std::optional<std::uint32_t> add_image(ObjectTable& objects, const PdfImage& picture, PdfNotes& notes) {
    if (const auto* jpeg = std::get_if<image::Jpeg>(&picture)) {
        if (jpeg->width == 0 || jpeg->height == 0 || jpeg->bytes.empty()) return std::nullopt;
        std::string entries = " /Type /XObject /Subtype /Image /Width " + std::to_string(jpeg->width) +
                              " /Height " + std::to_string(jpeg->height);
        switch (jpeg->components) {
        case 1: entries += " /ColorSpace /DeviceGray"; break;
        case 3: entries += " /ColorSpace /DeviceRGB"; break;
        case 4:
            entries += " /ColorSpace /DeviceCMYK";
            if (jpeg->adobe_inverted) entries += " /Decode [1 0 1 0 1 0 1 0]";
            break;
        default: return std::nullopt;
        }
        entries += " /BitsPerComponent 8 /Filter /DCTDecode";
        return push_pdf_object(objects, pdf_stream_object(entries, jpeg->bytes));
    }
    const auto* rgb = std::get_if<image::Rgb>(&picture);
    if (rgb == nullptr || rgb->width == 0 || rgb->height == 0) return std::nullopt;
    const std::uint64_t pixels = std::uint64_t{rgb->width} * rgb->height;
    if (rgb->samples.size() != pixels * 3 || (!rgb->alpha.empty() && rgb->alpha.size() != pixels)) return std::nullopt;
    const std::string size = " /Width " + std::to_string(rgb->width) + " /Height " + std::to_string(rgb->height);
    std::string entries = " /Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
    if (!rgb->alpha.empty()) {
        // Alpha as a soft mask: a transparent logo keeps the background around it.
        const auto mask = push_pdf_object(
            objects, pdf_flate_stream_object(" /Type /XObject /Subtype /Image" + size +
                                                 " /ColorSpace /DeviceGray /BitsPerComponent 8",
                                             rgb->alpha));
        entries += " /SMask " + std::to_string(mask) + " 0 R";
    }
    (void)notes;
    return push_pdf_object(objects, pdf_flate_stream_object(entries, rgb->samples));
}

double positive_or_zero(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

}  // namespace

PdfWriteResult write_pdf_file(const std::vector<DisplayList>& lists, const PdfWriteOptions& options,
                              ImageSource* images) {
    PdfNotes notes;
    ObjectTable objects(2);  // catalog and page tree, filled at the end
    const double s = std::isfinite(options.dpi) && options.dpi > 0 ? 72 / options.dpi : 0.75;
    std::map<std::pair<std::string, std::string>, std::optional<std::uint32_t>> image_objects;
    FontEmbedder embedder;
    std::map<std::uint8_t, std::uint32_t> standard_fonts;  // shared by all pages
    std::vector<std::uint32_t> pages;

    for (const DisplayList& list : lists) {
        DisplayTables tables;
        for (const ImageRef& ref : list.images) {
            const auto key = std::make_pair(ref.name, ref.key);
            auto known = image_objects.find(key);
            if (known == image_objects.end()) {
                const PdfImage picture = images != nullptr ? images->image(ref.name, ref.key) : PdfImage{image::Unsupported{}};
                const auto number = add_image(objects, picture, notes);
                if (!number) notes.add(PdfNote::ImageUnusable);
                known = image_objects.emplace(key, number).first;
            }
            if (known->second) tables.images[ref.index] = *known->second;
        }
        for (const auto& [key, glyph] : list.glyphs) tables.glyphs[key] = glyph;
        for (const auto& [key, colour] : list.glyph_colours) tables.glyph_colours[key] = colour;
        for (const auto& [key, style] : list.cell_styles) tables.cell_styles[key] = style;
        embedder.begin_list(list.faces);

        std::vector<std::vector<const DisplayLayer*>> page_layers;
        if (options.page_per_list) {
            if (!list.layers.empty()) page_layers.emplace_back();
            for (const DisplayLayer& layer : list.layers) page_layers.back().push_back(&layer);
        } else {
            for (const DisplayLayer& layer : list.layers) page_layers.push_back({&layer});
        }
        for (const auto& layers : page_layers) {
            double width = 0, height = 0;
            for (const DisplayLayer* layer : layers) {
                width = std::max(width, positive_or_zero(layer->width_px));
                height = std::max(height, positive_or_zero(layer->height_px));
            }
            if (!(width > 0) || !(height > 0)) {
                notes.add(PdfNote::NoPageBox);
                continue;
            }
            PageContentWriter writer;
            writer.glyph_sink = &embedder;
            writer.content.reserve(4096);
            writer.content = "q ";
            for (double v : {s, 0.0, 0.0, -s, 0.0, height * s}) {
                append_number(writer.content, v);
                writer.content += ' ';
            }
            writer.content += "cm\n";
            for (const DisplayLayer* layer : layers) {
                for (const DisplayItem& item : layer->items) write_pdf_page_content(writer, item, tables, notes);
                if (!writer.groups.empty()) {
                    notes.add(PdfNote::UnbalancedStack);
                    for (std::size_t i = 0; i < writer.groups.size(); ++i) writer.content += "Q\n";
                    writer.groups.clear();
                    writer.clear_caches();
                }
            }
            writer.content += "Q\n";
            PageObjectInput page;
            page.parent = pages_object;
            page.contents = push_pdf_object(objects, pdf_flate_stream_object("", writer.content));
            page.width_pt = width * s;
            page.height_pt = height * s;
            for (const std::uint8_t font : writer.fonts) {
                auto known = standard_fonts.find(font);
                if (known == standard_fonts.end()) {
                    const std::string body = std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") +
                                             standard_font_name(font) + " /Encoding /WinAnsiEncoding >>";
                    known = standard_fonts.emplace(font, push_pdf_object(objects, body)).first;
                }
                page.font_objects.push_back(known->second);
            }
            for (const std::uint32_t font : writer.embedded_fonts) {
                page.embedded_font_objects.push_back(embedder.reserve_object(objects, font));
            }
            page.image_objects = writer.images;
            page.shadings = std::move(writer.shadings);
            page.alpha_states = std::move(writer.alpha_states);
            pages.push_back(push_pdf_object(objects, write_pdf_page_object(page)));
        }
    }
    if (pages.empty()) {
        notes.add(PdfNote::NoPages);
        PageObjectInput page;
        page.parent = pages_object;
        page.contents = push_pdf_object(objects, pdf_stream_object("", ""));
        page.width_pt = 595;
        page.height_pt = 842;
        pages.push_back(push_pdf_object(objects, write_pdf_page_object(page)));
    }
    // Font programs last: their subsets hold every glyph of every page.
    embedder.write_fonts(objects, notes);

    std::string kids;
    for (const std::uint32_t page : pages) kids += ' ' + std::to_string(page) + " 0 R";
    objects[pages_object - 1] = "<< /Type /Pages /Count " + std::to_string(pages.size()) + " /Kids [" + kids + " ] >>";
    objects[catalog_object - 1] = "<< /Type /Catalog /Pages 2 0 R >>";
    std::optional<std::uint32_t> info;
    if (options.title) {
        info = push_pdf_object(objects, "<< /Title " + pdf_literal_string(encode_winansi(*options.title).bytes) + " >>");
    }

    PdfWriteResult result;
    std::string& out = result.pdf;
    out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    offsets.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n";
        out += objects[i];
        out += "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R";
    if (info) out += " /Info " + std::to_string(*info) + " 0 R";
    out += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    result.notes = notes.list();
    result.page_count = pages.size();
    return result;
}

}  // namespace ondrel::render::pdf
