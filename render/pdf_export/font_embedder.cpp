#include "render/pdf_export/font_embedder.hpp"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "core/hash/siphash.hpp"
#include "render/text/utf8_walk.hpp"

namespace ondrel::render::pdf {
namespace {

hb_blob_t* blob_of(const FaceBytes& face) {
    const auto& bytes = *face.bytes;
    return hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                          HB_MEMORY_MODE_READONLY, nullptr, nullptr);
}

std::string table_bytes(hb_face_t* face, const char (&tag)[5]) {
    hb_blob_t* blob = hb_face_reference_table(face, hb_tag_from_string(tag, 4));
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::string out(data == nullptr ? "" : std::string(data, length));
    hb_blob_destroy(blob);
    return out;
}

int read_i16(const std::string& t, std::size_t at) {
    if (at + 2 > t.size()) return 0;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(t[at]) << 8 |
                                                                 static_cast<unsigned char>(t[at + 1])));
}

// Why a face cannot be embedded, or nothing when it can.
bool embeddable(hb_face_t* face) {
    if (hb_face_get_glyph_count(face) == 0) return false;
    const std::string os2 = table_bytes(face, "OS/2");
    // fsType: the low four bits 0x0002 are a restricted licence (no embedding at all).
    if (os2.size() >= 10 && (static_cast<unsigned>(read_i16(os2, 8)) & 0x000F) == 0x0002) return false;
    const bool has_glyf = !table_bytes(face, "glyf").empty();
    const bool has_cff = !table_bytes(face, "CFF ").empty();
    return has_glyf || has_cff;
}

hb_face_t* subset(hb_face_t* face, const std::vector<std::uint32_t>& glyphs) {
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (input == nullptr) return nullptr;
    hb_set_t* set = hb_subset_input_glyph_set(input);
    hb_set_add(set, 0);
    for (const std::uint32_t g : glyphs) hb_set_add(set, g);
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    // Shaping is done: the layout tables only cost bytes in a PDF.
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : {"GSUB", "GPOS", "GDEF", "morx", "kerx", "kern", "BASE", "JSTF", "MATH", "DSIG"}) {
        hb_set_add(drop, hb_tag_from_string(tag, 4));
    }
    hb_face_t* out = hb_subset_or_fail(face, input);
    hb_subset_input_destroy(input);
    return out;
}

// A PostScript name with only the characters PDF names take without escapes.
std::string postscript_name(hb_face_t* face) {
    char buffer[128] = {};
    unsigned size = sizeof buffer;
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, buffer);
    std::string name;
    for (const char* c = buffer; *c != 0; ++c) {
        const char ch = *c;
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-') name += ch;
    }
    return name.empty() ? "Font" : name;
}

void append_hex16(std::string& out, std::uint32_t v) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", v & 0xFFFF);
    out += buffer;
}

// UTF-16BE hex of a text, nothing when it is empty.
std::string utf16_hex(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const CodePoint c = decode_utf8_at(text, at);
        at += c.length;
        if (c.value > 0xFFFF) {
            const char32_t v = c.value - 0x10000;
            append_hex16(out, 0xD800 + (v >> 10));
            append_hex16(out, 0xDC00 + (v & 0x3FF));
        } else {
            append_hex16(out, c.value);
        }
    }
    return out;
}

bool right_to_left(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// More than one character, the first of them right-to-left.
bool right_to_left_ligature(std::string_view text) {
    if (text.empty()) return false;
    const CodePoint first = decode_utf8_at(text, 0);
    return first.length < text.size() && right_to_left(first.value);
}

// The characters a glyph's ToUnicode entry gives. Glyphs are written in visual order and readers
// spread a glyph's characters over its width from left to right, then order right-to-left text by
// position; so a right-to-left ligature (lam-alef) lists its letters right to left, and the
// extracted text comes back in logical order.
std::string unicode_of_glyph(std::string_view text) {
    if (!right_to_left_ligature(text)) return std::string(text);
    std::vector<std::string_view> characters;
    for (std::size_t at = 0; at < text.size();) {
        const CodePoint c = decode_utf8_at(text, at);
        characters.push_back(text.substr(at, c.length));
        at += c.length;
    }
    std::string out;
    for (auto c = characters.rbegin(); c != characters.rend(); ++c) out += *c;
    return out;
}

std::string to_unicode_cmap(const std::map<std::uint32_t, std::string>& texts) {
    std::string out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<std::uint32_t, std::string>> entries;
    for (const auto& [gid, text] : texts) {
        std::string hex = utf16_hex(text);
        if (!hex.empty() && hex.size() <= 512) entries.emplace_back(gid, std::move(hex));
    }
    // At most 100 entries per block, as the CMap format asks.
    for (std::size_t i = 0; i < entries.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
        out += std::to_string(n) + " beginbfchar\n";
        for (std::size_t j = i; j < i + n; ++j) {
            out += '<';
            append_hex16(out, entries[j].first);
            out += "> <" + entries[j].second + ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

}  // namespace

struct FontEmbedder::Font {
    FaceBytes bytes;
    hb_face_t* face = nullptr;
    bool usable = false;
    std::map<std::uint32_t, std::string> texts;  // glyph id to the characters it stands for
    std::vector<std::uint32_t> glyphs;            // sorted, unique
    std::optional<std::uint32_t> object;
    hb_font_t* metrics = nullptr;
    std::unordered_map<std::uint32_t, double> widths;  // thousandths of an em, as /W writes them

    ~Font() {
        if (metrics != nullptr) hb_font_destroy(metrics);
        if (face != nullptr) hb_face_destroy(face);
    }
    double width(std::uint32_t gid) {
        const auto known = widths.find(gid);
        if (known != widths.end()) return known->second;
        const double upem = std::max(1u, hb_face_get_upem(face));
        // Rounded as pdf_number rounds, so the pen here and in a viewer agree.
        const double w = std::round(hb_font_get_glyph_h_advance(metrics, gid) * 1000.0 / upem * 1000) / 1000;
        return widths.emplace(gid, w).first->second;
    }
    void use(std::uint32_t gid) {
        const auto at = std::lower_bound(glyphs.begin(), glyphs.end(), gid);
        if (at == glyphs.end() || *at != gid) glyphs.insert(at, gid);
    }
};

FontEmbedder::FontEmbedder() = default;
FontEmbedder::~FontEmbedder() = default;

void FontEmbedder::begin_list(const std::vector<FaceBytes>& faces) {
    list_faces_ = faces;
    list_fonts_.assign(faces.size(), std::nullopt);
}

std::optional<std::uint32_t> FontEmbedder::font_of(std::uint32_t list_face) {
    if (list_face >= list_faces_.size()) return std::nullopt;
    if (list_fonts_[list_face]) return list_fonts_[list_face];
    const FaceBytes& wanted = list_faces_[list_face];
    if (!wanted.bytes) return std::nullopt;
    // One font per distinct face in the file, whichever list brought it.
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        const FaceBytes& have = fonts_[i]->bytes;
        if (have.index == wanted.index && (have.bytes == wanted.bytes || *have.bytes == *wanted.bytes)) {
            list_fonts_[list_face] = static_cast<std::uint32_t>(i);
            return list_fonts_[list_face];
        }
    }
    auto font = std::make_unique<Font>();
    font->bytes = wanted;
    hb_blob_t* blob = blob_of(wanted);
    font->face = hb_face_create(blob, wanted.index);
    hb_blob_destroy(blob);
    font->metrics = hb_font_create(font->face);
    font->usable = embeddable(font->face);
    if (font->usable) {
        // The subsetter must accept the face before any page refers to it.
        hb_face_t* trial = subset(font->face, {});
        font->usable = trial != nullptr;
        if (trial != nullptr) hb_face_destroy(trial);
    }
    fonts_.push_back(std::move(font));
    list_fonts_[list_face] = static_cast<std::uint32_t>(fonts_.size() - 1);
    return list_fonts_[list_face];
}

bool FontEmbedder::write_run(PageContentWriter& w, const item::GlyphRun& run, const DisplayTables& tables,
                             PdfNotes& notes) {
    // The whole run is text or the whole run is outlines: a run shaped in a face that cannot be
    // embedded keeps its look.
    for (const GlyphPlacement& p : run.placements) {
        const auto glyph = tables.glyphs.find(p.glyph);
        if (glyph == tables.glyphs.end()) continue;
        if (!glyph->second.face) return false;
        const auto font = font_of(*glyph->second.face);
        if (!font) return false;
        if (!fonts_[*font]->usable) {
            notes.add(PdfNote::TextAsOutline);
            return false;
        }
    }
    // Glyphs on one baseline in one font, size and colour share a TJ array: each glyph moves the
    // pen by its width (the /W entry), and a number corrects the pen to the layout's next x.
    bool started = false;
    std::optional<std::size_t> last_slot;
    double last_size = 0;
    std::optional<Rgba> last_colour;
    std::string array;  // open TJ array
    double pen_x = 0, line_y = 0;
    const auto flush = [&] {
        if (array.empty()) return;
        w.content += '[' + array + "] TJ\n";
        array.clear();
    };
    for (const GlyphPlacement& p : run.placements) {
        const GlyphOutline* glyph = placed_glyph(p, tables, notes);
        if (glyph == nullptr) continue;
        const GlyphOutline& g = *glyph;
        if (!std::isfinite(g.size) || !(g.size > 0) || g.glyph_id > 0xFFFF) continue;
        const std::uint32_t font_id = *font_of(*g.face);
        Font& font = *fonts_[font_id];
        font.use(g.glyph_id);
        // A glyph id has one Unicode map entry, the first text seen with it. Where the same glyph
        // stands for other characters here (a face drawing two characters with one glyph, shaped
        // at two sizes), that entry would give the wrong text: this occurrence carries its own.
        std::optional<std::string_view> actual_text;
        if (g.text && !g.text->empty()) {
            std::string mapped = unicode_of_glyph(*g.text);
            const auto [entry, added] = font.texts.emplace(g.glyph_id, mapped);
            if (!added && entry->second != mapped) actual_text = *g.text;
        }
        Rgba colour = opaque_black;
        if (const auto c = tables.glyph_colours.find(p.color); c != tables.glyph_colours.end()) colour = c->second;
        if (!started) w.content += "BT\n";
        started = true;
        if (last_colour != colour) {
            flush();
            w.set_alpha_state(colour.a, 255);
            w.set_fill_colour(colour);
            last_colour = colour;
        }
        const std::size_t slot = w.embedded_font_slot(font_id);
        if (last_slot != slot || last_size != g.size) {
            flush();
            w.content += "/E" + std::to_string(slot) + ' ';
            append_number(w.content, g.size);
            w.content += " Tf\n";
            last_slot = slot;
            last_size = g.size;
        }
        if (actual_text) {
            flush();
            w.content += "/Span << /ActualText <FEFF" + utf16_hex(*actual_text) + "> >> BDC\n";
        }
        if (!array.empty() && std::fabs(p.y - line_y) <= 0.000001) {
            const double adjustment = (pen_x - p.x) * 1000 / g.size;
            const std::string number = pdf_number(adjustment);
            if (number != "0") array += ' ' + number + ' ';
        } else {
            flush();
            w.content += "1 0 0 -1 ";
            append_number(w.content, p.x);
            w.content += ' ';
            append_number(w.content, p.y);
            w.content += " Tm\n";
            line_y = p.y;
        }
        array += '<';
        append_hex16(array, g.glyph_id);
        array += '>';
        pen_x = p.x + font.width(g.glyph_id) / 1000 * g.size;
        if (actual_text) {
            flush();
            w.content += "EMC\n";
        }
    }
    flush();
    if (started) w.content += "ET\n";
    return true;
}

std::uint32_t FontEmbedder::reserve_object(ObjectTable& objects, std::uint32_t font_id) {
    Font& font = *fonts_[font_id];
    if (!font.object) font.object = push_pdf_object(objects, "");
    return *font.object;
}

void FontEmbedder::write_fonts(ObjectTable& objects, PdfNotes& notes) {
    for (const auto& owned : fonts_) {
        Font& font = *owned;
        if (!font.object) continue;
        hb_face_t* sub = subset(font.face, font.glyphs);
        if (sub == nullptr) {
            // Accepted on trial but refused now: the font stays a valid reference without its
            // program, and viewers substitute it.
            notes.add(PdfNote::TextAsOutline);
        }
        std::string program;
        if (sub != nullptr) {
            hb_blob_t* blob = hb_face_reference_blob(sub);
            unsigned length = 0;
            const char* data = hb_blob_get_data(blob, &length);
            program.assign(data == nullptr ? "" : data, data == nullptr ? 0 : length);
            hb_blob_destroy(blob);
            hb_face_destroy(sub);
        }
        const bool cff = !table_bytes(font.face, "CFF ").empty();
        // The tag names this subset: the same face and glyphs always give the same tag.
        std::uint64_t hash = hash::siphash13(program);
        std::string tag;
        for (int i = 0; i < 6; ++i, hash >>= 4) tag += static_cast<char>('A' + (hash & 0xF));
        const std::string name = tag + '+' + postscript_name(font.face);

        const unsigned upem = std::max(1u, hb_face_get_upem(font.face));
        const auto scaled = [&](double v) { return pdf_number(v * 1000.0 / upem); };
        hb_font_t* metrics = font.metrics;
        std::string widths = "[";
        for (const std::uint32_t gid : font.glyphs) {
            widths += ' ' + std::to_string(gid) + " [" + pdf_number(font.width(gid)) + ']';
        }
        widths += " ]";
        hb_font_extents_t extents{};
        hb_font_get_h_extents(metrics, &extents);
        hb_position_t cap_height = extents.ascender;
        hb_ot_metrics_get_position(metrics, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap_height);
        const std::string head = table_bytes(font.face, "head");
        const std::string bbox = "[" + scaled(read_i16(head, 36)) + ' ' + scaled(read_i16(head, 38)) + ' ' +
                                 scaled(read_i16(head, 40)) + ' ' + scaled(read_i16(head, 42)) + ']';

        std::string file_entry;
        if (!program.empty()) {
            const std::uint32_t file = push_pdf_object(
                objects, pdf_flate_stream_object(cff ? " /Subtype /OpenType" : " /Length1 " + std::to_string(program.size()),
                                                 program));
            file_entry = (cff ? " /FontFile3 " : " /FontFile2 ") + std::to_string(file) + " 0 R";
        }
        const std::uint32_t descriptor = push_pdf_object(
            objects, "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox " + bbox +
                         " /ItalicAngle 0 /Ascent " + scaled(extents.ascender) + " /Descent " +
                         scaled(extents.descender) + " /CapHeight " + scaled(cap_height) + " /StemV 80" +
                         file_entry + " >>");
        const std::uint32_t descendant = push_pdf_object(
            objects, std::string("<< /Type /Font /Subtype ") + (cff ? "/CIDFontType0" : "/CIDFontType2") +
                         " /BaseFont /" + name +
                         " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                         std::to_string(descriptor) + " 0 R /W " + widths +
                         (cff ? "" : " /CIDToGIDMap /Identity") + " >>");
        const std::uint32_t unicode = push_pdf_object(objects, pdf_flate_stream_object("", to_unicode_cmap(font.texts)));
        objects[*font.object - 1] = "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                                    " /Encoding /Identity-H /DescendantFonts [" + std::to_string(descendant) +
                                    " 0 R] /ToUnicode " + std::to_string(unicode) + " 0 R >>";
    }
}

}  // namespace ondrel::render::pdf
