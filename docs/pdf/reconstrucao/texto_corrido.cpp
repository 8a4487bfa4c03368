// Running headers, footers and page numbers: lines in the top or bottom tenth of a page that repeat
// (by a fingerprint that ignores the page number in them) on at least half the pages, or that read
// as a page number on their own, are not body text and leave the document.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/text/utf8.hpp"
#include "docs/pdf/reconstrucao.hpp"

namespace ondrel::docs::pdf {

namespace {

bool in_page_band(const TextLine& line, float page_height) {
    const float centre = (line.top + line.bottom) / 2;
    return centre < 0.1f * page_height || centre > 0.9f * page_height;
}

std::string line_fingerprint(const TextLine& line) { return text_fingerprint(join_fragment_texts(line.fragments)); }

bool is_significant(char32_t c) { return c == U'#' || is_alphanumeric_char(c); }

// The fingerprint without the characters before its first and after its last significant one.
std::string_view trim_insignificant(std::string_view key) {
    std::size_t first = key.size();
    std::size_t last_end = 0;
    for (std::size_t at = 0; at < key.size();) {
        const std::size_t start = at;
        if (is_significant(text::next_code_point(key, at))) {
            if (first == key.size()) first = start;
            last_end = at;
        }
    }
    if (first == key.size()) return {};
    return key.substr(first, last_end - first);
}

bool starts_with_within(std::string_view t, std::string_view prefix, std::size_t max_bytes) {
    return t.starts_with(prefix) && t.size() <= max_bytes;
}

}  // namespace

bool is_page_number_text(std::string_view t) {
    if (t.empty() || t.find_first_not_of('#') == std::string_view::npos) return true;
    return starts_with_within(t, "página#", 16) || starts_with_within(t, "pagina#", 15) ||
           starts_with_within(t, "page#", 13) || starts_with_within(t, "pág.#", 14) ||
           starts_with_within(t, "p.#", 11);
}

void strip_running_text(std::vector<PageLayout>& pages) {
    std::unordered_set<std::string> repeated;
    if (pages.size() >= 2) {
        std::unordered_map<std::string, std::size_t> page_counts;
        for (const PageLayout& page : pages) {
            std::unordered_set<std::string> seen;
            for (const TextLine& line : page.lines) {
                if (in_page_band(line, page.page_height)) seen.insert(line_fingerprint(line));
            }
            for (const std::string& key : seen) ++page_counts[key];
        }
        const std::size_t threshold = std::max<std::size_t>(pages.size() / 2, 2);
        for (const auto& [key, count] : page_counts) {
            if (count >= threshold) repeated.insert(key);
        }
    }
    for (PageLayout& page : pages) {
        std::erase_if(page.lines, [&](const TextLine& line) {
            if (!in_page_band(line, page.page_height)) return false;
            const std::string key = line_fingerprint(line);
            return repeated.contains(key) || is_page_number_text(trim_insignificant(key));
        });
    }
}

}  // namespace ondrel::docs::pdf
