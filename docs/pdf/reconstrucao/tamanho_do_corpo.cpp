// The body text size of an imported document: the font size, in half points, that carries the
// most characters. Headings, list markers and indentation are all judged against it.
#include <cmath>
#include <map>

#include "core/float.hpp"
#include "core/text/utf8.hpp"
#include "docs/pdf/reconstrucao.hpp"

namespace ondrel::docs::pdf {

std::int32_t half_point_key(float size) { return saturating_cast<std::int32_t>(std::round(size * 2.0f)); }

float body_text_size(std::span<const PdfPageContent> pages) {
    std::map<std::int32_t, std::uint64_t> characters_by_key;
    for (const PdfPageContent& page : pages) {
        for (const TextFragment& fragment : page.runs) {
            const auto key = half_point_key(fragment.size);
            characters_by_key[key] += text::count_code_points(fragment.text);
        }
    }
    if (characters_by_key.empty()) return 11.0f;
    // Ascending keys: only a strictly larger total replaces, so the smaller key wins a tie.
    auto best = characters_by_key.begin();
    for (auto it = characters_by_key.begin(); it != characters_by_key.end(); ++it) {
        if (it->second > best->second) best = it;
    }
    return static_cast<float>(best->first) * 0.5f;
}

}  // namespace ondrel::docs::pdf
