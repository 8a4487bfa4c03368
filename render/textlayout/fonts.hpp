#pragma once
// The fonts a rendering may use and the faces parsed from them. The layout never looks for
// fonts on the system: its caller registers every face it resolved, the layout picks faces by
// family and style, falls back through the whole list for characters a face lacks, and parses
// each face once into the FaceCache.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_map>
#include <vector>

#include "render/shape/font_face.hpp"
#include "render/shape/shaping.hpp"

namespace ondrel::render {

struct FontEntry {
    std::string family;  // ASCII-lowercased
    FontBytes data;
    std::uint32_t face_index = 0;  // inside a font collection; 0 for a single font
    bool bold = false;
    bool italic = false;
};

// Entries in registration order; no two share (family, bold, italic).
struct FontList {
    std::vector<FontEntry> entries;
};

// A font handed to shaping and caching: the entry's bytes and the face inside them.
struct Font {
    FontBytes data;
    std::uint32_t face_index = 0;

    bool same_as(const Font& other) const {
        return data == other.data && face_index == other.face_index;
    }
};

// Replaces the data of an entry with the same (lowercased) family and style, else appends.
void register_font(FontList& list, std::string_view family, bool bold, bool italic,
                   std::vector<std::uint8_t> data, std::uint32_t face_index);

// Exact family and style; else the family in any style; else the first font; nothing only for
// an empty list.
std::optional<Font> find_font(const FontList& list, std::string_view family, bool bold,
                              bool italic);

struct FallbackCandidate {
    std::string family;  // as stored (lowercased)
    Font font;
    bool bold = false;
    bool italic = false;
};

// Exact matches, then the family's other styles, then every other entry, each in list order.
std::vector<FallbackCandidate> fallback_fonts(const FontList& list, std::string_view family,
                                              bool bold, bool italic);

// Cached results of shaping short texts, per exact size and direction.
struct ShapeCache {
    std::uint64_t size_bits = 0;  // the shaped size, compared bit for bit
    Direction direction = Direction::None;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, std::vector<ShapedGlyph>, Hash, std::equal_to<>> results;
};

// One parsed face. The cache keeps a reference to the font's bytes, so the address it is keyed
// by can never be reused by other bytes while the entry exists: a font whose data the list
// released and replaced is never answered with the old face.
struct CachedFace {
    FontBytes data;
    std::uint32_t face_index = 0;
    std::optional<FontFace> face;  // nothing: the bytes did not parse
    ShapingContext shaping;
    std::vector<ShapeCache> shape_caches;
    std::size_t stored_results = 0;  // over all shape caches
    std::size_t cache_lookups = 0;   // short texts looked up, and found, in the shape caches
    std::size_t cache_hits = 0;
};

struct FaceCache {
    std::vector<std::unique_ptr<CachedFace>> faces;  // entries keep their address
    bool kerning = true;  // whether faces parsed from now on shape with pair kerning
};

// The cached face of a font, parsing it on first use.
CachedFace& face_for(FaceCache& cache, const Font& font);

struct LineMetrics {
    double ascent = 0;   // above the baseline, positive
    double descent = 0;  // below the baseline, positive
    double gap = 0;

    bool operator==(const LineMetrics&) const = default;
};

// Metrics of a face at a size in pixels; 0.8, 0.2 and 0 of the size without a usable face.
LineMetrics font_line_metrics(const FontFace* face, double size_px);

}  // namespace ondrel::render
