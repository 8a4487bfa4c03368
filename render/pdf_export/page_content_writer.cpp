#include "render/pdf_export/page_content_writer.hpp"

#include <algorithm>
#include <cmath>

#include "render/float.hpp"
#include "render/pdf_export/pdf_primitives.hpp"
#include "render/pdf_export/shading.hpp"
#include "render/pdf_export/standard_font_text.hpp"
#include "render/pdf_export/svg_path.hpp"

namespace ondrel::render::pdf {

void PageContentWriter::set_alpha_state(std::uint8_t fill_alpha, std::uint8_t stroke_alpha) {
    const AlphaPair pair{fill_alpha, stroke_alpha};
    if (alpha_ == pair) return;
    alpha_ = pair;
    // The page starts opaque: no state is needed until something translucent was drawn.
    if (fill_alpha == 255 && stroke_alpha == 255 && alpha_states.empty()) return;
    auto found = std::find(alpha_states.begin(), alpha_states.end(), pair);
    if (found == alpha_states.end()) found = alpha_states.insert(alpha_states.end(), pair);
    content += "/GS" + std::to_string(found - alpha_states.begin()) + " gs\n";
}

namespace {

void append_rgb(std::string& out, Rgba colour) {
    append_number(out, colour.r / 255.0);
    out += ' ';
    append_number(out, colour.g / 255.0);
    out += ' ';
    append_number(out, colour.b / 255.0);
}

void append_numbers(std::string& out, std::initializer_list<double> values) {
    for (double v : values) {
        append_number(out, v);
        out += ' ';
    }
}

bool all_finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

void PageContentWriter::set_fill_colour(Rgba colour) {
    if (fill_colour_ == colour) return;
    append_rgb(content, colour);
    content += " rg\n";
    fill_colour_ = colour;
}

void PageContentWriter::set_stroke_style(Rgba colour, double width) {
    if (stroke_colour_ != colour) {
        append_rgb(content, colour);
        content += " RG\n";
        stroke_colour_ = colour;
    }
    const double used = std::isfinite(width) && width > 0 ? width : 0;
    if (line_width_ != used) {
        append_number(content, used);
        content += " w\n";
        line_width_ = used;
    }
}

void PageContentWriter::close_group(GroupKind kind, PdfNotes& notes) {
    if (groups.empty()) {
        notes.add(PdfNote::UnbalancedStack);
        return;
    }
    if (groups.back() != kind) notes.add(PdfNote::InterleavedBrackets);
    groups.pop_back();
    content += "Q\n";
    clear_caches();
}

void PageContentWriter::clear_caches() {
    line_width_.reset();
    fill_colour_.reset();
    stroke_colour_.reset();
    alpha_.reset();
}

std::size_t PageContentWriter::font_slot(std::uint8_t standard_font) {
    auto found = std::find(fonts.begin(), fonts.end(), standard_font);
    if (found == fonts.end()) found = fonts.insert(fonts.end(), standard_font);
    return static_cast<std::size_t>(found - fonts.begin());
}

std::size_t PageContentWriter::embedded_font_slot(std::uint32_t font_id) {
    auto found = std::find(embedded_fonts.begin(), embedded_fonts.end(), font_id);
    if (found == embedded_fonts.end()) found = embedded_fonts.insert(embedded_fonts.end(), font_id);
    return static_cast<std::size_t>(found - embedded_fonts.begin());
}

std::optional<Rgba> solid_colour_of_paint(const Paint& paint, PdfNotes& notes) {
    if (const auto* solid = std::get_if<paint::Solid>(&paint)) return solid->color;
    if (const auto* gradient = std::get_if<paint::Gradient>(&paint)) {
        notes.add(PdfNote::GradientFlat);
        if (gradient->stops.empty()) return std::nullopt;
        return gradient->stops.front().color;
    }
    if (std::holds_alternative<paint::Reference>(paint)) notes.add(PdfNote::ReferencePaint);
    return std::nullopt;
}

const GlyphOutline* placed_glyph(const GlyphPlacement& p, const DisplayTables& tables, PdfNotes& notes) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return nullptr;
    const auto glyph = tables.glyphs.find(p.glyph);
    if (glyph != tables.glyphs.end()) return &glyph->second;
    notes.add(PdfNote::GlyphMissing);
    return nullptr;
}

namespace {

void write_rect(PageContentWriter& w, const item::Rect& r, PdfNotes& notes) {
    if (!all_finite({r.x, r.y, r.w, r.h})) return;
    std::string box;
    append_numbers(box, {r.x, r.y, r.w, r.h});
    box += "re ";
    if (!paint_gradient_shading(w, r.fill, r.x, r.y, r.w, r.h, box)) {
        if (const auto colour = solid_colour_of_paint(r.fill, notes)) {
            w.set_alpha_state(colour->a, 255);
            w.set_fill_colour(*colour);
            w.content += box + "f\n";
        }
    }
    if (!r.stroke) return;
    const auto stroke = solid_colour_of_paint(*r.stroke, notes);
    if (!stroke) return;
    const std::uint8_t fill_alpha = w.cached_alpha() ? w.cached_alpha()->fill : 255;
    w.set_alpha_state(fill_alpha, stroke->a);
    w.set_stroke_style(*stroke, r.stroke_width);
    w.content += box + "S\n";
}

void write_picture(PageContentWriter& w, const item::Picture& p, const DisplayTables& tables,
                   PdfNotes& notes) {
    if (!all_finite({p.x, p.y, p.w, p.h}) || !(p.w > 0) || !(p.h > 0)) return;
    const auto image = tables.images.find(p.image);
    if (image == tables.images.end()) {
        notes.add(PdfNote::ImageUnusable);
        return;
    }
    std::uint8_t alpha = 255;
    if (std::isfinite(p.opacity)) {
        alpha = static_cast<std::uint8_t>(std::clamp<std::int64_t>(round_to_i64(std::clamp(p.opacity, 0.0, 1.0) * 255), 0, 255));
    }
    w.set_alpha_state(alpha, alpha);
    auto found = std::find(w.images.begin(), w.images.end(), image->second);
    if (found == w.images.end()) found = w.images.insert(w.images.end(), image->second);
    w.content += "q ";
    append_numbers(w.content, {p.w, 0, 0, -p.h, p.x, p.y + p.h});
    w.content += "cm /Im" + std::to_string(found - w.images.begin()) + " Do Q\n";
    w.clear_caches();
}

void write_path(PageContentWriter& w, const item::Path& p, PdfNotes& notes) {
    std::string path;
    const bool converted = svg_path_to_pdf(p.data, 0, 0, path);
    std::optional<Rgba> fill;
    if (p.fill) {
        const bool shaded = converted && !path.empty() && paint_gradient_shading(w, *p.fill, p.x, p.y, p.w, p.h, path);
        if (!shaded) fill = solid_colour_of_paint(*p.fill, notes);
    }
    std::optional<Rgba> stroke;
    if (p.stroke) stroke = solid_colour_of_paint(*p.stroke, notes);
    if (!fill && !stroke) return;
    if (!converted) {
        notes.add(PdfNote::PathUnreadable);
        return;
    }
    if (path.empty()) return;
    w.set_alpha_state(fill ? fill->a : 255, stroke ? stroke->a : 255);
    if (fill) w.set_fill_colour(*fill);
    if (stroke) w.set_stroke_style(*stroke, p.stroke_width);
    w.content += path;
    w.content += fill && stroke ? "B\n" : fill ? "f\n" : "S\n";
}

}  // namespace

void write_pdf_page_content(PageContentWriter& w, const DisplayItem& item, const DisplayTables& tables,
                            PdfNotes& notes) {
    std::visit(
        [&](const auto& it) {
            using T = std::decay_t<decltype(it)>;
            if constexpr (std::is_same_v<T, item::GlyphRun>) {
                if (w.glyph_sink == nullptr || !w.glyph_sink->write_run(w, it, tables, notes)) {
                    write_glyph_run_outlines(w, it, tables, notes);
                }
            } else if constexpr (std::is_same_v<T, item::CellText>) {
                write_cell_text(w, it, tables, notes);
            } else if constexpr (std::is_same_v<T, item::Rect>) {
                write_rect(w, it, notes);
            } else if constexpr (std::is_same_v<T, item::Picture>) {
                write_picture(w, it, tables, notes);
            } else if constexpr (std::is_same_v<T, item::Path>) {
                write_path(w, it, notes);
            } else if constexpr (std::is_same_v<T, item::ShapeEffect>) {
                notes.add(PdfNote::EffectUnpainted);
            } else if constexpr (std::is_same_v<T, item::PushClipRect>) {
                w.content += "q ";
                append_numbers(w.content, {it.x, it.y, it.w, it.h});
                w.content += "re W n\n";
                w.groups.push_back(GroupKind::Clip);
            } else if constexpr (std::is_same_v<T, item::PushClipPath>) {
                std::string path;
                if (svg_path_to_pdf(it.data, 0, 0, path) && !path.empty()) {
                    w.content += "q " + path + "W n\n";
                } else {
                    // An unclipped group keeps the matching pop balanced.
                    notes.add(PdfNote::PathUnreadable);
                    w.content += "q\n";
                }
                w.groups.push_back(GroupKind::Clip);
            } else if constexpr (std::is_same_v<T, item::PopClip>) {
                w.close_group(GroupKind::Clip, notes);
            } else if constexpr (std::is_same_v<T, item::PushTransform>) {
                const bool ok = all_finite({it.a, it.b, it.c, it.d, it.e, it.f});
                w.content += "q ";
                if (ok) {
                    append_numbers(w.content, {it.a, it.b, it.c, it.d, it.e, it.f});
                } else {
                    w.content += "1 0 0 1 0 0 ";
                }
                w.content += "cm\n";
                w.groups.push_back(GroupKind::Transform);
            } else if constexpr (std::is_same_v<T, item::PopTransform>) {
                w.close_group(GroupKind::Transform, notes);
            }
        },
        item);
}

}  // namespace ondrel::render::pdf
