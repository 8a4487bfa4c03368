// Font records of the PDF reader: a font dictionary (or a bare base-font name) becomes the family
// and style of the imported text, the 256-entry code table of a simple font, the codespace and CID
// maps of a composite one, the ToUnicode texts and the widths. Font programs are never read, and
// loading never fails: every absent or malformed entry falls back to a default, so that a page
// with broken fonts still gives text.
#include "docs/pdf/tipos.hpp"

#include <algorithm>
#include <cmath>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"

namespace ondrel::docs::pdf {

namespace {

bool contains_any(std::string_view text, std::initializer_list<std::string_view> needles) {
    return std::any_of(needles.begin(), needles.end(),
                       [&](std::string_view n) { return text.find(n) != std::string_view::npos; });
}

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

void strip_suffix_repeatedly(std::string_view& text, std::string_view suffix) {
    while (text.ends_with(suffix)) text.remove_suffix(suffix.size());
}

std::optional<double> number_of(const PdfObject& object) {
    if (const auto* i = object.as_int()) return static_cast<double>(*i);
    if (const auto* r = object.as_real()) return *r;
    return std::nullopt;
}

// Codes 32..126 as ASCII and 160..255 as Latin-1: the code table of a symbolic font, with the
// few positions of bullets, boxes, arrows and check marks that lists drawn in such fonts use.
std::optional<std::string> symbolic_code_text(std::uint8_t code, bool wingdings) {
    if (wingdings) {
        switch (code) {
            case 108: case 110: case 119: case 159: case 167: return "\u2022";
            case 111: case 113: case 168: return "\u25A1";
            case 216: return "\u27A2";
            case 252: return "\u2713";
            default: break;
        }
    } else {
        if (code == 32) return " ";
        if (code == 183) return "\u2022";
    }
    if (auto text = decode_pdf_doc_byte(code)) return std::string(*text);
    return std::nullopt;
}

void read_simple_font(PdfFile& file, const PdfDict& dict, const PdfDict& descriptor, std::string_view subtype,
                      std::string_view base_font, PdfFont& font) {
    // Held within the 32-bit code range so that first + i cannot overflow.
    const std::int64_t first =
        std::clamp<std::int64_t>(as_integer(*dict_get_resolved(file, dict, "FirstChar")).value_or(0), -0xFFFFFFFFll, 0xFFFFFFFFll);
    const SharedObject widths_entry = dict_get_resolved(file, dict, "Widths");
    if (const auto* widths = widths_entry->as_array()) {
        for (std::size_t i = 0; i < widths->size(); ++i) {
            const double width = number_of(*resolve_object(file, (*widths)[i])).value_or(0);
            const std::int64_t code = std::max<std::int64_t>(first + static_cast<std::int64_t>(i), 0);
            font.widths[static_cast<std::uint32_t>(std::min<std::int64_t>(code, 0xFFFFFFFF))] = width;
        }
    }
    font.default_width = number_of(*dict_get_resolved(file, descriptor, "MissingWidth")).value_or(0);

    const bool symbolic = is_symbolic_font_name(base_font);
    ByteDecoder decoder = (subtype == "TrueType" || symbolic) ? decode_pdf_doc_byte : decode_standard_byte;
    SharedObject differences;
    const SharedObject encoding = dict_get_resolved(file, dict, "Encoding");
    if (const std::string* name = encoding->as_name()) {
        if (ByteDecoder named = builtin_encoding_decoder(*name)) decoder = named;
    } else if (const PdfDict* enc = encoding->as_dict()) {
        const SharedObject base_encoding = dict_get_resolved(file, *enc, "BaseEncoding");
        if (const std::string* base = base_encoding->as_name()) {
            if (ByteDecoder named = builtin_encoding_decoder(*base)) decoder = named;
        }
        differences = dict_get_resolved(file, *enc, "Differences");
    }

    const bool wingdings = text::ascii_lower(base_font).find("wingding") != std::string::npos;
    for (unsigned code = 0; code < 256; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        if (symbolic) {
            font.code_table[code] = symbolic_code_text(byte, wingdings);
        } else if (auto text = decoder(byte)) {
            font.code_table[code] = std::string(*text);
        } else {
            font.code_table[code].reset();
        }
    }

    if (const auto* array = differences ? differences->as_array() : nullptr) {
        std::int64_t code = 0;
        for (const PdfObject& element : *array) {
            if (const auto* i = element.as_int()) {
                code = std::clamp<std::int64_t>(*i, 0, 255);
            } else if (const std::string* glyph = element.as_name(); glyph && code < 256) {
                font.code_table[static_cast<std::size_t>(code)] = glyph_name_to_unicode(*glyph);
                ++code;
            }
        }
    }

    if (subtype == "Type3") {
        const SharedObject matrix_entry = dict_get_resolved(file, dict, "FontMatrix");
        const auto* matrix = matrix_entry->as_array();
        if (matrix && !matrix->empty()) font.font_matrix_scale = number_of(matrix->front());
    }
}

// The "W" array of a CIDFont: `first [w1 w2 ...]` or `first last w`, later entries winning.
void read_cid_widths(PdfFile& file, const PdfObject::Array& w, PdfFont& font) {
    std::size_t i = 0;
    while (i < w.size()) {
        const auto first = as_integer(*resolve_object(file, w[i]));
        if (!first) return;
        const SharedObject next = i + 1 < w.size() ? resolve_object(file, w[i + 1]) : shared_null();
        if (const auto* list = next->as_array()) {
            const auto start = static_cast<std::uint64_t>(std::clamp<std::int64_t>(*first, 0, 0xFFFFFFFF));
            const std::size_t count = std::min<std::size_t>(list->size(), 65'536);
            for (std::size_t k = 0; k < count; ++k) {
                const auto cid = static_cast<std::uint32_t>(std::min<std::uint64_t>(start + k, 0xFFFFFFFF));
                font.widths[cid] = number_of((*list)[k]).value_or(0);
            }
            i += 2;
            continue;
        }
        const std::int64_t last = as_integer(*next).value_or(*first);
        const double width = i + 2 < w.size() ? number_of(*resolve_object(file, w[i + 2])).value_or(0) : 0;
        const auto lo = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*first, 0, 0xFFFFFFFF));
        const auto hi = static_cast<std::uint32_t>(std::clamp<std::int64_t>(last, 0, 0xFFFFFFFF));
        if (lo <= hi && hi - lo <= 65'536) {
            for (std::uint64_t cid = lo; cid <= hi; ++cid) font.widths[static_cast<std::uint32_t>(cid)] = width;
        }
        i += 3;
    }
}

// The decoded data of a stream entry, or nothing (not a stream, or its filters failed).
std::optional<std::string> stream_entry_data(PdfFile& file, const PdfDict& dict, std::string_view key) {
    const SharedObject value = dict_get_resolved(file, dict, key);
    if (!value->as_stream()) return std::nullopt;
    auto decoded = stream_data(file, *value);
    if (!decoded) return std::nullopt;
    return std::move(decoded->data);
}

SharedDict read_composite_font(PdfFile& file, const PdfDict& dict, PdfFont& font) {
    SharedDict descendant = shared_empty_dict();
    const SharedObject descendants = dict_get_resolved(file, dict, "DescendantFonts");
    if (const auto* list = descendants->as_array(); list && !list->empty()) {
        const SharedObject first = resolve_object(file, list->front());
        if (const PdfDict* d = first->dict_or_stream_dict()) descendant = SharedDict(first, d);
    }
    font.default_width = number_of(*dict_get_resolved(file, descendant, "DW")).value_or(1000);
    const SharedObject w_entry = dict_get_resolved(file, descendant, "W");
    if (const auto* w = w_entry->as_array()) read_cid_widths(file, *w, font);
    if (auto cmap = stream_entry_data(file, dict, "Encoding")) {
        CMapTables tables = parse_cmap(*cmap);
        font.codespace_ranges = std::move(tables.codespace_ranges);
        font.cid_by_code = std::move(tables.cid_by_code);
    }
    if (font.codespace_ranges.empty()) font.codespace_ranges.push_back({2, 0x0000, 0xFFFF});
    return dict_get_dict(file, descendant, "FontDescriptor");
}

void apply_descriptor(PdfFile& file, const PdfDict& descriptor, PdfFont& font) {
    const std::int64_t flags = as_integer(*dict_get_resolved(file, descriptor, "Flags")).value_or(0);
    if (flags & 0x40000) font.bold = true;
    if (number_of(*dict_get_resolved(file, descriptor, "FontWeight")).value_or(0) >= 600) font.bold = true;
    if (flags & 0x40) {
        font.italic = true;
    } else if (std::fabs(number_of(*dict_get_resolved(file, descriptor, "ItalicAngle")).value_or(0)) > 0.5) {
        font.italic = true;
    }
    if (auto ascent = number_of(*dict_get_resolved(file, descriptor, "Ascent")); ascent && *ascent > 100 && *ascent < 2000) {
        font.ascent = *ascent / 1000;
    }
    if (auto descent = number_of(*dict_get_resolved(file, descriptor, "Descent")); descent && *descent > -1000 && *descent < 0) {
        font.descent = *descent / 1000;
    }
    const SharedObject family_entry = dict_get_resolved(file, descriptor, "FontFamily");
    if (const std::string* family = family_entry->as_string()) {
        const std::string text = text::to_utf8_lossy(*family);
        const std::string_view trimmed = text::trim(text);
        const bool ascii = std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!trimmed.empty() && ascii) font.family = std::string(trimmed);
    }
}

}  // namespace

BaseFontName parse_base_font_name(std::string_view name) {
    if (name.size() > 6 && name[6] == '+' && name.find('+') == 6 &&
        std::all_of(name.begin(), name.begin() + 6, is_upper)) {
        name.remove_prefix(7);
    }
    BaseFontName out;
    const std::string lower = text::ascii_lower(name);
    out.bold = contains_any(lower, {"bold", "black", "heavy", "semibold", "demi"});
    out.italic = contains_any(lower, {"italic", "oblique"});

    std::string_view stem = name.substr(0, name.find_first_of(",-"));
    for (std::string_view suffix : {"PSMT", "MT", "PS", "Std"}) strip_suffix_repeatedly(stem, suffix);

    static constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
        {"Arial", "Arial"}, {"Helvetica", "Arial"}, {"Times", "Times New Roman"}, {"TimesNewRoman", "Times New Roman"},
        {"Courier", "Courier New"}, {"CourierNew", "Courier New"}, {"Symbol", "Symbol"}, {"ZapfDingbats", "Wingdings"},
    };
    for (const auto& [alias, family] : kAliases) {
        if (stem == alias) {
            out.family = family;
            return out;
        }
    }
    for (std::size_t i = 0; i < stem.size(); ++i) {
        if (i > 0 && is_upper(stem[i]) && is_lower(stem[i - 1])) out.family.push_back(' ');
        out.family.push_back(stem[i]);
    }
    if (out.family.empty()) out.family = "Arial";
    return out;
}

bool is_symbolic_font_name(std::string_view name) {
    return contains_any(text::ascii_lower(name), {"symbol", "dingbat", "wingding"});
}

PdfFont standard_pdf_font(std::string_view name) {
    PdfFont font;
    BaseFontName parsed = parse_base_font_name(name);
    font.family = std::move(parsed.family);
    font.bold = parsed.bold;
    font.italic = parsed.italic;
    for (unsigned code = 0; code < 256; ++code) {
        if (auto text = decode_win_ansi_byte(static_cast<std::uint8_t>(code))) font.code_table[code] = std::string(*text);
    }
    return font;
}

PdfFont load_pdf_font(PdfFile& file, const PdfDict& dict) {
    const PdfObject* stored_subtype = dict.get("Subtype");
    const std::string* subtype_name = stored_subtype ? stored_subtype->as_name() : nullptr;
    const std::string subtype = subtype_name ? *subtype_name : "Type1";
    const SharedObject base_entry = dict_get_resolved(file, dict, "BaseFont");
    const std::string* base_name = base_entry->as_name();
    const std::string base_font = base_name ? text::to_utf8_lossy(*base_name) : std::string();

    PdfFont font = standard_pdf_font(base_font);
    font.is_composite = subtype == "Type0";
    SharedDict descriptor = dict_get_dict(file, dict, "FontDescriptor");
    if (font.is_composite) {
        descriptor = read_composite_font(file, dict, font);
    } else {
        read_simple_font(file, dict, *descriptor, subtype, base_font, font);
    }
    if (auto cmap = stream_entry_data(file, dict, "ToUnicode")) font.text_by_code = parse_cmap(*cmap).text_by_code;
    apply_descriptor(file, *descriptor, font);
    return font;
}

}  // namespace ondrel::docs::pdf
