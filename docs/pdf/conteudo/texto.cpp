// Text showing: the font that Tf names (cached per page), the glyph-by-glyph advance of the text
// matrix, and one item per glyph whose baseline runs near-horizontally left to right. Rotated and
// mirrored glyphs are dropped and counted; codes without text become U+FFFD and are counted; wide
// negative TJ adjustments become spaces. The page's items are charged to the import's object
// budget, so a page of millions of glyphs ends in a clear error rather than exhausting memory.
#include "docs/pdf/tipos.hpp"

#include <cmath>

#include "core/text/utf8.hpp"

namespace ondrel::docs::pdf {

namespace {

// Ligatures become their letters, the no-break space a space, NUL nothing.
std::string normalise_glyph_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        const char32_t c = text::next_code_point(text, at);
        switch (c) {
            case 0xFB00: out += "ff"; break;
            case 0xFB01: out += "fi"; break;
            case 0xFB02: out += "fl"; break;
            case 0xFB03: out += "ffi"; break;
            case 0xFB04: out += "ffl"; break;
            case 0x00A0: out += ' '; break;
            case 0x0000: break;
            default: out.append(text.substr(start, at - start)); break;
        }
    }
    return out;
}

static_assert(sizeof(TextItem) > sizeof(PdfObject), "an item's charge is its size above an object's");

PdfResult<void> append_item(PageCollector& collector, TextItem item) {
    const std::uint64_t bytes = sizeof(TextItem) + item.text.size();
    if (auto ok = collector.file.budget.add_object(bytes - sizeof(PdfObject)); !ok) return ok;
    ++collector.charged_items;
    collector.charged_item_bytes += bytes;
    collector.text_items.push_back(std::move(item));
    return {};
}

}  // namespace

SharedFont select_font(PageCollector& collector, const SharedDict& resources, std::string_view name) {
    const SharedDict fonts = dict_get_dict(collector.file, resources, "Font");
    const PdfObject* entry = fonts->get(text::is_valid_utf8(name) ? name : std::string_view());
    std::string key;
    if (const ObjRef* ref = entry ? entry->as_ref() : nullptr) {
        key = "ref:" + std::to_string(ref->number);
    } else {
        key = "nome:" + std::string(name) + ":" + std::to_string(fonts->size());
    }
    if (auto it = collector.font_cache.find(key); it != collector.font_cache.end()) return it->second;

    SharedFont font;
    if (entry) {
        const SharedObject resolved = resolve_object(collector.file, *entry);
        if (const PdfDict* dict = resolved->dict_or_stream_dict()) {
            font = std::make_shared<const PdfFont>(load_pdf_font(collector.file, *dict));
        }
    }
    if (!font) font = std::make_shared<const PdfFont>(standard_pdf_font("Helvetica"));
    collector.font_cache[key] = font;
    return font;
}

PdfResult<void> show_text(PageCollector& collector, const GraphicsState& state, Matrix& tm, std::string_view bytes) {
    const SharedFont font = state.font ? state.font : std::make_shared<const PdfFont>(standard_pdf_font("Helvetica"));
    const Matrix& ctm = state.ctm;
    const double tfs = state.font_size;
    const double th = state.horizontal_scaling;
    for (const ShownGlyph& glyph : decode_pdf_text(*font, bytes)) {
        const double ox = tm.e, oy = tm.f;
        const double tx = (tfs * glyph.advance + state.char_spacing + (glyph.is_word_space ? state.word_spacing : 0)) * th;
        tm.e += tx * tm.a;
        tm.f += tx * tm.b;
        ++collector.counters.glyph_count;

        const double u = tfs * th * tm.a, v = tfs * th * tm.b;
        const double ha = ctm.a * u + ctm.c * v, hb = ctm.b * u + ctm.d * v;
        const double q = std::sqrt(ha * ha + hb * hb);
        if (!(ha > 0) || std::fabs(hb) > 0.2 * q) {
            ++collector.counters.rotated_glyph_count;
            continue;
        }
        TextItem item;
        if (!glyph.text) {
            item.text = "\uFFFD";
            ++collector.counters.unmapped_glyph_count;
        } else {
            item.text = normalise_glyph_text(*glyph.text);
            if (item.text.empty()) continue;
        }
        // The rest of the string is neither shown nor advanced.
        if (collector.text_items.size() >= MAX_TEXT_ITEMS) {
            tm.e = ox;
            tm.f = oy;
            return {};
        }
        const double xu = state.rise * tm.c + ox, yu = state.rise * tm.d + oy;
        item.x = ctm.a * xu + ctm.c * yu + ctm.e;
        item.y = ctm.b * xu + ctm.d * yu + ctm.f;
        item.x_end = item.x + std::fmax(0.0, glyph.advance * q);
        const double p = tfs * tm.c, r = tfs * tm.d;
        const double sx = ctm.a * p + ctm.c * r, sy = ctm.b * p + ctm.d * r;
        item.size = std::fmax(std::sqrt(sx * sx + sy * sy), 0.1);
        item.ascent = font->ascent;
        item.descent = font->descent;
        item.color = state.fill_color;
        item.font = font;
        if (auto ok = append_item(collector, std::move(item)); !ok) return ok;
    }
    return {};
}

PdfResult<void> show_text_array(PageCollector& collector, const GraphicsState& state, Matrix& tm,
                                const PdfObject::Array& elements) {
    for (const PdfObject& element : elements) {
        if (const std::string* bytes = element.as_string()) {
            if (auto ok = show_text(collector, state, tm, *bytes); !ok) return ok;
            continue;
        }
        double n = 0;
        if (const auto* i = element.as_int()) n = static_cast<double>(*i);
        if (const auto* r = element.as_real()) n = *r;
        const double tx = -n / 1000 * state.font_size * state.horizontal_scaling;
        tm.e += tx * tm.a;
        tm.f += tx * tm.b;
        if (n < -180 && !collector.text_items.empty() && collector.text_items.size() < MAX_TEXT_ITEMS) {
            TextItem space = collector.text_items.back();
            space.text = " ";
            if (auto ok = append_item(collector, std::move(space)); !ok) return ok;
        }
    }
    return {};
}

}  // namespace ondrel::docs::pdf
