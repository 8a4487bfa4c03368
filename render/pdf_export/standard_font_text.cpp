#include "render/pdf_export/standard_font_text.hpp"

#include <cmath>

#include "render/pdf_export/pdf_primitives.hpp"
#include "render/pdf_export/svg_path.hpp"

namespace ondrel::render::pdf {
namespace {

// Published metrics of the standard fonts for WinAnsiEncoding: codes 32 to 126, then 128 to 255.
constexpr std::uint16_t helvetica_low[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,
};
constexpr std::uint16_t helvetica_high[128] = {
    556, 0, 222, 556, 333, 1000, 556, 556, 333, 1000, 667, 333, 1000, 0, 611, 0,
    0, 222, 222, 333, 333, 350, 556, 1000, 333, 1000, 500, 333, 944, 0, 500, 667,
    278, 333, 556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    400, 584, 333, 333, 333, 556, 537, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    667, 667, 667, 667, 667, 667, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 278, 278, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 584, 611, 556, 556, 556, 556, 500, 556, 500,
};

constexpr std::uint16_t helvetica_bold_low[95] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584,
};
constexpr std::uint16_t helvetica_bold_high[128] = {
    556, 0, 278, 556, 500, 1000, 556, 556, 333, 1000, 667, 333, 1000, 0, 611, 0,
    0, 278, 278, 500, 500, 350, 556, 1000, 333, 1000, 556, 333, 944, 0, 500, 667,
    278, 333, 556, 556, 556, 556, 280, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    400, 584, 333, 333, 333, 611, 556, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    722, 722, 722, 722, 722, 722, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 556, 556, 556, 556, 556, 278, 278, 278, 278,
    611, 611, 611, 611, 611, 611, 611, 584, 611, 611, 611, 611, 611, 556, 611, 556,
};

constexpr std::uint16_t times_roman_low[95] = {
    250, 333, 408, 500, 500, 833, 778, 180, 333, 333, 500, 564, 250, 333, 250, 278,
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 278, 278, 564, 564, 564, 444,
    921, 722, 667, 667, 722, 611, 556, 722, 722, 333, 389, 722, 611, 889, 722, 722,
    556, 722, 667, 556, 611, 722, 722, 944, 722, 722, 611, 333, 278, 333, 469, 500,
    333, 444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500, 278, 778, 500, 500,
    500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444, 480, 200, 480, 541,
};
constexpr std::uint16_t times_roman_high[128] = {
    500, 0, 333, 500, 444, 1000, 500, 500, 333, 1000, 556, 333, 889, 0, 611, 0,
    0, 333, 333, 444, 444, 350, 500, 1000, 333, 980, 389, 333, 722, 0, 444, 722,
    250, 333, 500, 500, 500, 500, 200, 500, 333, 760, 276, 500, 564, 333, 760, 333,
    400, 564, 300, 300, 333, 500, 453, 250, 333, 300, 310, 500, 750, 750, 750, 444,
    722, 722, 722, 722, 722, 722, 889, 667, 611, 611, 611, 611, 333, 333, 333, 333,
    722, 722, 722, 722, 722, 722, 722, 564, 722, 722, 722, 722, 722, 722, 556, 500,
    444, 444, 444, 444, 444, 444, 667, 444, 444, 444, 444, 444, 278, 278, 278, 278,
    500, 500, 500, 500, 500, 500, 500, 564, 500, 500, 500, 500, 500, 500, 500, 500,
};

constexpr std::uint16_t times_bold_low[95] = {
    250, 333, 555, 500, 500, 1000, 833, 278, 333, 333, 500, 570, 250, 333, 250, 278,
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 333, 333, 570, 570, 570, 500,
    930, 722, 667, 722, 722, 667, 611, 778, 778, 389, 500, 778, 667, 944, 722, 778,
    611, 778, 722, 556, 667, 722, 722, 1000, 722, 722, 667, 333, 278, 333, 581, 500,
    333, 500, 556, 444, 556, 444, 333, 500, 556, 278, 333, 556, 278, 833, 556, 500,
    556, 556, 444, 389, 333, 556, 500, 722, 500, 500, 444, 394, 220, 394, 520,
};
constexpr std::uint16_t times_bold_high[128] = {
    500, 0, 333, 500, 500, 1000, 500, 500, 333, 1000, 556, 333, 1000, 0, 667, 0,
    0, 333, 333, 500, 500, 350, 500, 1000, 333, 1000, 389, 333, 722, 0, 444, 722,
    250, 333, 500, 500, 500, 500, 220, 500, 333, 747, 300, 500, 570, 333, 747, 333,
    400, 570, 300, 300, 333, 556, 540, 250, 333, 300, 330, 500, 750, 750, 750, 500,
    722, 722, 722, 722, 722, 722, 1000, 722, 667, 667, 667, 667, 389, 389, 389, 389,
    722, 722, 778, 778, 778, 778, 778, 570, 778, 722, 722, 722, 722, 722, 611, 556,
    500, 500, 500, 500, 500, 500, 722, 444, 444, 444, 444, 444, 278, 278, 278, 278,
    500, 556, 500, 500, 500, 500, 500, 570, 500, 556, 556, 556, 556, 500, 556, 500,
};

constexpr std::uint16_t times_italic_low[95] = {
    250, 333, 420, 500, 500, 833, 778, 214, 333, 333, 500, 675, 250, 333, 250, 278,
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 333, 333, 675, 675, 675, 500,
    920, 611, 611, 667, 722, 611, 611, 722, 722, 333, 444, 667, 556, 833, 667, 722,
    611, 722, 611, 500, 556, 722, 611, 833, 611, 556, 556, 389, 278, 389, 422, 500,
    333, 500, 500, 444, 500, 444, 278, 500, 500, 278, 278, 444, 278, 722, 500, 500,
    500, 500, 389, 389, 278, 500, 444, 667, 444, 444, 389, 400, 275, 400, 541,
};
constexpr std::uint16_t times_italic_high[128] = {
    500, 0, 333, 500, 556, 889, 500, 500, 333, 1000, 500, 333, 944, 0, 556, 0,
    0, 333, 333, 556, 556, 350, 500, 889, 333, 980, 389, 333, 667, 0, 389, 556,
    250, 389, 500, 500, 500, 500, 275, 500, 333, 760, 276, 500, 675, 333, 760, 333,
    400, 675, 300, 300, 333, 500, 523, 250, 333, 300, 310, 500, 750, 750, 750, 500,
    611, 611, 611, 611, 611, 611, 889, 667, 611, 611, 611, 611, 333, 333, 333, 333,
    722, 667, 722, 722, 722, 722, 722, 675, 722, 722, 722, 722, 722, 556, 611, 500,
    500, 500, 500, 500, 500, 500, 667, 444, 444, 444, 444, 444, 278, 278, 278, 278,
    500, 500, 500, 500, 500, 500, 500, 675, 500, 500, 500, 500, 500, 444, 500, 444,
};

constexpr std::uint16_t times_bold_italic_low[95] = {
    250, 389, 555, 500, 500, 833, 778, 278, 333, 333, 500, 570, 250, 333, 250, 278,
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 333, 333, 570, 570, 570, 500,
    832, 667, 667, 667, 722, 667, 667, 722, 778, 389, 500, 667, 611, 889, 722, 722,
    611, 722, 667, 556, 611, 722, 667, 889, 667, 611, 611, 333, 278, 333, 570, 500,
    333, 500, 500, 444, 500, 444, 333, 500, 556, 278, 278, 500, 278, 778, 556, 500,
    500, 500, 389, 389, 278, 556, 444, 667, 500, 444, 389, 348, 220, 348, 570,
};
constexpr std::uint16_t times_bold_italic_high[128] = {
    500, 0, 333, 500, 500, 1000, 500, 500, 333, 1000, 556, 333, 944, 0, 611, 0,
    0, 333, 333, 500, 500, 350, 500, 1000, 333, 1000, 389, 333, 722, 0, 389, 611,
    250, 389, 500, 500, 500, 500, 220, 500, 333, 747, 266, 500, 606, 333, 747, 333,
    400, 570, 300, 300, 333, 576, 500, 250, 333, 300, 300, 500, 750, 750, 750, 500,
    667, 667, 667, 667, 667, 667, 944, 667, 667, 667, 667, 667, 389, 389, 389, 389,
    722, 722, 722, 722, 722, 722, 722, 570, 722, 722, 722, 722, 722, 611, 611, 500,
    500, 500, 500, 500, 500, 500, 722, 444, 444, 444, 444, 444, 278, 278, 278, 278,
    500, 556, 500, 500, 500, 500, 500, 570, 500, 556, 556, 556, 556, 444, 500, 444,
};

struct WidthTables {
    const std::uint16_t* low;
    const std::uint16_t* high;
};

// Oblique Helvetica shares the upright tables; Courier is 600 throughout.
WidthTables tables_of(std::uint8_t index) {
    switch (index) {
    case 0: case 2: return {helvetica_low, helvetica_high};
    case 1: case 3: return {helvetica_bold_low, helvetica_bold_high};
    case 4: return {times_roman_low, times_roman_high};
    case 5: return {times_bold_low, times_bold_high};
    case 6: return {times_italic_low, times_italic_high};
    case 7: return {times_bold_italic_low, times_bold_italic_high};
    default: return {nullptr, nullptr};
    }
}

void append_text_numbers(std::string& out, std::initializer_list<double> values) {
    for (double v : values) {
        append_number(out, v);
        out += ' ';
    }
}

void fill_outline_batch(PageContentWriter& w, std::string& path, std::optional<Rgba> colour) {
    if (path.empty()) return;
    const Rgba c = colour.value_or(opaque_black);
    w.set_alpha_state(c.a, 255);
    w.set_fill_colour(c);
    w.content += path;
    w.content += "f\n";
    path.clear();
}

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

}  // namespace

const char* standard_font_name(std::uint8_t index) {
    static constexpr const char* names[] = {
        "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
        "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
        "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    };
    return index < std::size(names) ? names[index] : names[0];
}

std::uint8_t standard_font_index(std::string_view family, bool bold, bool italic) {
    std::string name(family);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    int family_class = 0;
    if (contains(name, "times") || contains(name, "georgia") || contains(name, "garamond") ||
        contains(name, "cambria") || contains(name, "book") || (contains(name, "serif") && !contains(name, "sans"))) {
        family_class = 1;
    }
    if (contains(name, "courier") || contains(name, "consolas") || contains(name, "mono")) family_class = 2;
    return static_cast<std::uint8_t>(4 * family_class + (italic ? 2 : 0) + (bold ? 1 : 0));
}

std::uint16_t standard_font_width(std::uint8_t index, unsigned char byte) {
    if (index >= 8 && index <= 11) return 600;
    const WidthTables t = tables_of(index);
    if (t.low == nullptr) return 0;
    if (byte >= 32 && byte <= 126) return t.low[byte - 32];
    if (byte >= 128) return t.high[byte - 128];
    return 0;
}

void write_glyph_run_outlines(PageContentWriter& w, const item::GlyphRun& run, const DisplayTables& tables,
                              PdfNotes& notes) {
    if (run.placements.empty()) return;
    std::string batch;
    std::optional<Rgba> batch_colour;
    for (const GlyphPlacement& p : run.placements) {
        const GlyphOutline* glyph = placed_glyph(p, tables, notes);
        if (glyph == nullptr || glyph->outline.empty()) continue;
        std::optional<Rgba> colour;
        if (const auto c = tables.glyph_colours.find(p.color); c != tables.glyph_colours.end()) colour = c->second;
        if (colour != batch_colour) fill_outline_batch(w, batch, batch_colour);
        batch_colour = colour;
        if (!svg_path_to_pdf(glyph->outline, p.x, p.y, batch)) notes.add(PdfNote::PathUnreadable);
    }
    fill_outline_batch(w, batch, batch_colour);

    // The invisible layer: Helvetica strings stretched over the outlines, for selection and search.
    const std::size_t k = w.font_slot(0);
    std::string block;
    bool started = false;
    double last_size = 0;
    std::string last_scaling = "100";
    bool missing_text = false;
    for (std::size_t i = 0; i < run.placements.size(); ++i) {
        const GlyphPlacement& p = run.placements[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        const auto glyph = tables.glyphs.find(p.glyph);
        if (glyph == tables.glyphs.end()) continue;
        const GlyphOutline& g = glyph->second;
        if (!g.text) {
            if (!g.outline.empty()) missing_text = true;
            continue;
        }
        const WinAnsiText encoded = encode_winansi(*g.text);
        if (encoded.replaced) {
            missing_text = true;
            continue;
        }
        if (!std::isfinite(g.size) || !(g.size > 0)) continue;
        if (!started || g.size != last_size) {
            block += "/F" + std::to_string(k) + ' ';
            append_number(block, g.size);
            block += " Tf\n";
            last_size = g.size;
        }
        double scaling = 100;
        if (i + 1 < run.placements.size()) {
            const GlyphPlacement& next = run.placements[i + 1];
            double width = 0;
            for (const unsigned char byte : encoded.bytes) {
                const std::uint16_t units = standard_font_width(0, byte);
                width += units == 0 ? 556 : units;
            }
            width = width / 1000 * g.size;
            if (std::isfinite(next.x) && std::fabs(next.y - p.y) <= 0.000001 && next.x > p.x && width > 0 &&
                next.x - p.x - width <= g.size / 2) {
                scaling = (next.x - p.x) * 100 / width;
            }
        }
        const std::string scaling_text = pdf_number(scaling);
        if (scaling_text != last_scaling) {
            block += scaling_text + " Tz\n";
            last_scaling = scaling_text;
        }
        block += "1 0 0 -1 ";
        append_text_numbers(block, {p.x, p.y});
        block += "Tm " + pdf_literal_string(encoded.bytes) + " Tj\n";
        started = true;
    }
    if (missing_text) notes.add(PdfNote::TextAsOutline);
    if (block.empty()) return;
    if (last_scaling != "100") block += "100 Tz\n";
    block += "0 Tr\n";
    w.content += "BT 3 Tr\n" + block + "ET\n";
}

void write_cell_text(PageContentWriter& w, const item::CellText& cell, const DisplayTables& tables,
                     PdfNotes& notes) {
    const auto found = tables.cell_styles.find(cell.style);
    if (found == tables.cell_styles.end()) {
        notes.add(PdfNote::CellStyleMissing);
        return;
    }
    const CellTextStyle& style = found->second;
    if (cell.text.empty() || !(cell.w > 0) || !(cell.h > 0) || !std::isfinite(style.size) || !(style.size > 0) ||
        !std::isfinite(cell.x) || !std::isfinite(cell.y) || !std::isfinite(cell.w) || !std::isfinite(cell.h)) {
        return;
    }
    notes.add(PdfNote::CellTextStandardFont);
    const std::uint8_t font = standard_font_index(style.family, style.bold, style.italic);
    const WinAnsiText encoded = encode_winansi(cell.text);
    if (encoded.replaced) notes.add(PdfNote::CharacterReplaced);
    double width = 0;
    if (font >= 8) {
        width = static_cast<double>(encoded.bytes.size()) * 0.6;
    } else {
        const std::uint16_t a_width = standard_font_width(font, 'a');
        for (const unsigned char byte : encoded.bytes) {
            const std::uint16_t units = standard_font_width(font, byte);
            width += byte < 32 || byte == 127 || units == 0 ? a_width : units;
        }
        width /= 1000;
    }
    const double size = style.size;
    double anchor = 0, offset = 0;
    if (style.align == 0) {
        anchor = cell.x + 8;
    } else if (style.align == 1) {
        anchor = cell.x + cell.w * 0.5;
        offset = -0.5 * width * size;
    } else {
        anchor = cell.x + cell.w - 8;
        offset = -width * size;
    }
    const double centre = cell.y + cell.h * 0.5;
    double a = 1, b = 0, c = 0, d = -1, e = anchor + offset, f = centre + 0.36 * size;
    if (std::isfinite(cell.rotation_deg) && cell.rotation_deg != 0) {
        const double t = cell.rotation_deg * 0.017453292519943295;
        const double co = std::cos(t), si = std::sin(t);
        a = co;
        b = -si;
        c = -si;
        d = -co;
        e = anchor + co * offset + si * 0.36 * size;
        f = centre - si * offset + co * 0.36 * size;
    }
    const std::size_t k = w.font_slot(font);
    w.set_alpha_state(style.color.a, 255);
    w.set_fill_colour(style.color);
    w.content += "q ";
    append_text_numbers(w.content, {cell.x, cell.y, cell.w, cell.h});
    w.content += "re W n BT /F" + std::to_string(k) + ' ';
    append_text_numbers(w.content, {size});
    w.content += "Tf ";
    append_text_numbers(w.content, {a, b, c, d, e, f});
    w.content += "Tm " + pdf_literal_string(encoded.bytes) + " Tj ET Q\n";
    w.clear_caches();
}

}  // namespace ondrel::render::pdf
