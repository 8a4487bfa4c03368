#include "render/textlayout/fonts.hpp"

#include "core/text/ascii.hpp"

// Family names fold A to Z only, so that names compare byte for byte after lowercasing.
namespace ondrel::render {

void register_font(FontList& list, std::string_view family, bool bold, bool italic,
                   std::vector<std::uint8_t> data, std::uint32_t face_index) {
    std::string key = text::ascii_lower(family);
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
    for (FontEntry& entry : list.entries) {
        if (entry.family == key && entry.bold == bold && entry.italic == italic) {
            entry.data = std::move(bytes);
            entry.face_index = face_index;
            return;
        }
    }
    list.entries.push_back({std::move(key), std::move(bytes), face_index, bold, italic});
}

std::optional<Font> find_font(const FontList& list, std::string_view family, bool bold,
                              bool italic) {
    if (list.entries.empty()) return std::nullopt;
    const std::string key = text::ascii_lower(family);
    const FontEntry* same_family = nullptr;
    for (const FontEntry& entry : list.entries) {
        if (entry.family != key) continue;
        if (entry.bold == bold && entry.italic == italic) return Font{entry.data, entry.face_index};
        if (same_family == nullptr) same_family = &entry;
    }
    const FontEntry& chosen = same_family != nullptr ? *same_family : list.entries.front();
    return Font{chosen.data, chosen.face_index};
}

std::vector<FallbackCandidate> fallback_fonts(const FontList& list, std::string_view family,
                                              bool bold, bool italic) {
    const std::string key = text::ascii_lower(family);
    std::vector<FallbackCandidate> candidates;
    candidates.reserve(list.entries.size());
    const auto add_where = [&](auto&& keep) {
        for (const FontEntry& entry : list.entries) {
            if (keep(entry)) {
                candidates.push_back(
                    {entry.family, Font{entry.data, entry.face_index}, entry.bold, entry.italic});
            }
        }
    };
    const auto exact = [&](const FontEntry& e) {
        return e.family == key && e.bold == bold && e.italic == italic;
    };
    add_where(exact);
    add_where([&](const FontEntry& e) { return e.family == key && !exact(e); });
    add_where([&](const FontEntry& e) { return e.family != key; });
    return candidates;
}

CachedFace& face_for(FaceCache& cache, const Font& font) {
    for (const auto& cached : cache.faces) {
        if (cached->data == font.data && cached->face_index == font.face_index) return *cached;
    }
    auto cached = std::make_unique<CachedFace>();
    cached->data = font.data;
    cached->face_index = font.face_index;
    cached->face = FontFace::parse(font.data, font.face_index);
    cached->shaping.kerning = cache.kerning;
    cache.faces.push_back(std::move(cached));
    return *cache.faces.back();
}

LineMetrics font_line_metrics(const FontFace* face, double size_px) {
    if (face == nullptr || face->units_per_em() == 0) {
        return {0.8 * size_px, 0.2 * size_px, 0.0};
    }
    const double scale = size_px / face->units_per_em();
    const FontFace::VerticalMetrics metrics = face->vertical_metrics();
    return {metrics.ascender * scale, -metrics.descender * scale, metrics.line_gap * scale};
}

}  // namespace ondrel::render
