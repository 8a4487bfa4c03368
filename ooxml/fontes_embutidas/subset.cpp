// Font subsetting. The character map and the glyph data are checked here first, with the rules the
// embedding callers rely on (a malformed font gives none and is embedded whole); the subset itself
// comes from HarfBuzz's subsetter, because a subset built from the character map alone empties
// every glyph that text reaches only through substitutions: Arabic joining forms, ligatures. Glyph
// indexes are retained, so tables the subsetter cannot rewrite (the legacy "kern") stay valid and
// are kept.
#include "ooxml/fontes_embutidas/subset.hpp"

#include <hb-subset.h>
#include <hb.h>

#include <memory>

#include "ooxml/fontes_embutidas/font_bytes.hpp"
#include "ooxml/fontes_embutidas/sfnt.hpp"

namespace ondrel::ooxml {

using detail::be16;
using detail::be16_at;
using detail::be32;
using detail::FontSpan;
using detail::holds;

namespace {

std::optional<std::set<std::uint16_t>> format12_glyphs(FontSpan cmap, std::size_t at, const std::set<char32_t>& chars) {
    const auto groups = be32(cmap, std::uint64_t(at) + 12);
    if (!groups) return std::nullopt;
    std::set<std::uint16_t> glyphs;
    for (std::uint64_t g = 0; g < *groups; ++g) {
        const std::uint64_t group = at + 16 + 12 * g;
        if (!holds(cmap, group, 12)) return std::nullopt;
        const std::uint32_t first = detail::be32_at(cmap, std::size_t(group));
        const std::uint32_t last = detail::be32_at(cmap, std::size_t(group) + 4);
        const std::uint32_t start_glyph = detail::be32_at(cmap, std::size_t(group) + 8);
        for (auto c = chars.lower_bound(first); c != chars.end() && *c <= last; ++c) {
            const std::uint64_t glyph = std::uint64_t(start_glyph) + (*c - first);
            if (glyph <= 0xFFFF) glyphs.insert(std::uint16_t(glyph));
        }
    }
    return glyphs;
}

std::optional<std::set<std::uint16_t>> format4_glyphs(FontSpan cmap, std::size_t at, const std::set<char32_t>& chars) {
    const auto seg_x2 = be16(cmap, std::uint64_t(at) + 6);
    if (!seg_x2) return std::nullopt;
    const std::uint64_t ends = at + 14;
    const std::uint64_t starts = ends + *seg_x2 + 2;
    const std::uint64_t deltas = starts + *seg_x2;
    const std::uint64_t range_offsets = deltas + *seg_x2;
    if (!holds(cmap, ends, 4ull * *seg_x2 + 2)) return std::nullopt;
    const std::size_t segments = *seg_x2 / 2;
    std::set<std::uint16_t> glyphs;
    for (const char32_t c : chars) {
        if (c > 0xFFFF) break;
        std::size_t s = 0;
        while (s < segments && be16_at(cmap, std::size_t(ends + 2 * s)) < c) ++s;
        if (s == segments || c < be16_at(cmap, std::size_t(starts + 2 * s))) continue;
        const std::uint16_t delta = be16_at(cmap, std::size_t(deltas + 2 * s));
        const std::uint64_t range_at = range_offsets + 2 * s;
        const std::uint16_t range = be16_at(cmap, std::size_t(range_at));
        std::uint16_t glyph = 0;
        if (range == 0) {
            glyph = std::uint16_t(c + delta);
        } else {
            const auto value = be16(cmap, range_at + range + 2 * (c - be16_at(cmap, std::size_t(starts + 2 * s))));
            if (!value) return std::nullopt;
            if (*value == 0) continue;
            glyph = std::uint16_t(*value + delta);
        }
        if (glyph != 0) glyphs.insert(glyph);
    }
    return glyphs;
}

// The composite closure of the glyph set over "glyf": false when a glyph's location or a component
// record cannot be read, which marks the glyph data as malformed.
bool close_over_components(std::uint16_t index_format, FontSpan loca, FontSpan glyf, std::set<std::uint16_t>& glyphs) {
    std::vector<std::uint16_t> stack(glyphs.begin(), glyphs.end());
    while (!stack.empty()) {
        const std::uint16_t g = stack.back();
        stack.pop_back();
        const auto range = glyph_range(index_format, loca, g);
        if (!range) return false;
        if (range->start >= range->end || range->end > glyf.size()) continue;
        const FontSpan glyph = glyf.subspan(range->start, range->end - range->start);
        if (glyph.size() < 2) return false;
        if (!(glyph[0] & 0x80)) continue;
        std::uint64_t at = 10;
        for (;;) {
            if (!holds(glyph, at, 4)) return false;
            const std::uint16_t flags = be16_at(glyph, std::size_t(at));
            const std::uint16_t component = be16_at(glyph, std::size_t(at) + 2);
            if (glyphs.insert(component).second) stack.push_back(component);
            if (!(flags & 0x0020)) break;
            at += 6 + ((flags & 0x0001) ? 2 : 0);
            if (flags & 0x0008) {
                at += 2;
            } else if (flags & 0x0040) {
                at += 4;
            } else if (flags & 0x0080) {
                at += 8;
            }
        }
    }
    return true;
}

// The checks that depend on the outlines: TrueType glyph data must be readable for
// every glyph the characters reach; CFF data is left to the subsetter's own checks.
bool glyph_data_readable(FontSpan font, const std::vector<FontTableRecord>& directory, std::set<std::uint16_t> glyphs) {
    if (font[0] == 'O') return true;  // "OTTO": CFF outlines
    const auto head = find_font_table(font, directory, font_tag("head"));
    const auto maxp = find_font_table(font, directory, font_tag("maxp"));
    const auto loca = find_font_table(font, directory, font_tag("loca"));
    const auto glyf = find_font_table(font, directory, font_tag("glyf"));
    if (!head || head->size() <= 51 || !maxp || maxp->size() <= 5 || !loca || !glyf) return false;
    glyphs.insert(0);
    return close_over_components(be16_at(*head, 50), *loca, *glyf, glyphs);
}

struct HbDeleter {
    void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
    void operator()(hb_face_t* f) const { hb_face_destroy(f); }
    void operator()(hb_subset_input_t* i) const { hb_subset_input_destroy(i); }
};
template <class T>
using HbPtr = std::unique_ptr<T, HbDeleter>;

std::optional<std::vector<std::uint8_t>> harfbuzz_subset(FontSpan font, const std::set<char32_t>& chars) {
    HbPtr<hb_blob_t> blob(hb_blob_create_or_fail(reinterpret_cast<const char*>(font.data()),
                                                 unsigned(font.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    if (!blob) return std::nullopt;
    HbPtr<hb_face_t> face(hb_face_create(blob.get(), 0));
    HbPtr<hb_subset_input_t> input(hb_subset_input_create_or_fail());
    if (!input) return std::nullopt;
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    for (const char32_t c : chars) hb_set_add(unicodes, c);
    // The .notdef outline stays: a character the subset lacks then shows the font's missing-glyph
    // box instead of nothing.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    hb_set_del(hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG), HB_TAG('k', 'e', 'r', 'n'));
    HbPtr<hb_face_t> subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset) return std::nullopt;
    HbPtr<hb_blob_t> out(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(out.get(), &length);
    if (!data || length == 0) return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    std::vector<std::uint8_t> result(bytes, bytes + length);
    if (!is_sfnt_font(result)) return std::nullopt;
    return result;
}

}  // namespace

std::optional<GlyphRange> glyph_range(std::uint16_t index_format, std::span<const std::uint8_t> loca, std::uint32_t glyph) {
    if (index_format != 0) {
        const auto start = be32(loca, 4ull * glyph);
        const auto end = be32(loca, 4ull * glyph + 4);
        if (!start || !end) return std::nullopt;
        return GlyphRange{*start, *end};
    }
    const auto start = be16(loca, 2ull * glyph);
    const auto end = be16(loca, 2ull * glyph + 2);
    if (!start || !end) return std::nullopt;
    return GlyphRange{2u * *start, 2u * *end};
}

std::optional<std::set<std::uint16_t>> cmap_glyphs_for_chars(std::span<const std::uint8_t> cmap,
                                                             const std::set<char32_t>& chars) {
    const auto records = be16(cmap, 2);
    if (cmap.size() <= 3 || !records || *records == 0) return std::nullopt;
    std::optional<std::size_t> format12, format4;
    for (std::size_t i = 0; i < *records; ++i) {
        const std::size_t at = 4 + 8 * i;
        if (!holds(cmap, at, 8)) return std::nullopt;
        const std::uint16_t platform = be16_at(cmap, at);
        const std::uint16_t encoding = be16_at(cmap, at + 2);
        const std::uint32_t subtable = detail::be32_at(cmap, at + 4);
        if (!holds(cmap, subtable, 2)) return std::nullopt;
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode) continue;
        const std::uint16_t format = be16_at(cmap, subtable);
        if (format == 12 && !format12) format12 = subtable;
        if (format == 4 && !format4) format4 = subtable;
    }
    if (format12) return format12_glyphs(cmap, *format12, chars);
    if (format4) return format4_glyphs(cmap, *format4, chars);
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> subset_font(std::span<const std::uint8_t> font, const std::set<char32_t>& chars) {
    if (!is_sfnt_font(font)) return std::nullopt;
    // The subsetter takes its input length as a 32-bit count.
    if (font.size() > UINT32_MAX) return std::nullopt;
    const auto directory = parse_table_directory(font, 0);
    if (!directory) return std::nullopt;
    const auto cmap = find_font_table(font, *directory, font_tag("cmap"));
    if (!cmap) return std::nullopt;
    const auto glyphs = cmap_glyphs_for_chars(*cmap, chars);
    if (!glyphs || !glyph_data_readable(font, *directory, *glyphs)) return std::nullopt;
    return harfbuzz_subset(font, chars);
}

}  // namespace ondrel::ooxml
