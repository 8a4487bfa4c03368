// The two-level alignment: exact anchors by prefix, suffix and longest common subsequence, then
// similarity pairing inside each gap between anchors. Tables are one zero-filled block of 32-bit
// cells stored row by row, filled from the bottom-right corner so that a walk from the top-left
// corner can read off the choices; each table lives only for its own walk.
#include "docs/compare/sequence_alignment.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/text/utf8.hpp"

namespace ondrel::docs::compare {
namespace {

// A (rows + 1) x (columns + 1) table; the last row and column stay 0.
class ScoreTable {
public:
    ScoreTable(std::size_t rows, std::size_t columns)
        : stride_(columns + 1), cells_((rows + 1) * (columns + 1), 0) {}
    std::uint32_t& at(std::size_t i, std::size_t j) { return cells_[i * stride_ + j]; }

private:
    std::size_t stride_;
    std::vector<std::uint32_t> cells_;
};

// The exact anchors of the middle A[offset, offset + n) against B[offset, offset + m).
std::vector<AlignOp> middle_anchors(std::size_t offset, std::size_t n, std::size_t m, const ElementEquality& eq) {
    std::vector<AlignOp> anchors;
    if (n == 0 || m == 0 || !alignment_table_fits(n, m)) return anchors;
    ScoreTable table(n, m);
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            table.at(i, j) = eq(offset + i, offset + j) ? table.at(i + 1, j + 1) + 1
                                                        : std::max(table.at(i + 1, j), table.at(i, j + 1));
        }
    }
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n && j < m) {
        if (eq(offset + i, offset + j)) {
            anchors.push_back({AlignKind::Equal, offset + i, offset + j});
            ++i;
            ++j;
        } else if (table.at(i + 1, j) < table.at(i, j + 1)) {
            ++j;
        } else {
            ++i;
        }
    }
    return anchors;
}

// The weight of a pair allowed to be paired, or none.
std::optional<std::uint32_t> pairing_weight(const std::optional<double>& similarity) {
    if (!similarity || !(*similarity >= kPairingThreshold)) return std::nullopt;
    const double scaled = std::round(*similarity * kPairingWeightScale);
    if (!(scaled < static_cast<double>(std::numeric_limits<std::uint32_t>::max()))) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(std::max(scaled, 0.0));
}

// The pairs of a gap A[a, a + g) against B[b, b + h) that maximise the summed weight, in order.
std::vector<std::pair<std::size_t, std::size_t>> weighted_pairs(std::size_t a, std::size_t g, std::size_t b,
                                                                std::size_t h, const ElementSimilarity& sim) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    if (g == 0 || h == 0 || !alignment_table_fits(g, h)) return pairs;
    ScoreTable table(g, h);
    for (std::size_t i = g; i-- > 0;) {
        for (std::size_t j = h; j-- > 0;) {
            std::uint32_t best = std::max(table.at(i + 1, j), table.at(i, j + 1));
            if (const auto weight = pairing_weight(sim(a + i, b + j))) {
                best = std::max(best, static_cast<std::uint32_t>(*weight + table.at(i + 1, j + 1)));
            }
            table.at(i, j) = best;
        }
    }
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < g && j < h) {
        const auto weight = pairing_weight(sim(a + i, b + j));
        if (weight && static_cast<std::uint32_t>(*weight + table.at(i + 1, j + 1)) == table.at(i, j)) {
            pairs.emplace_back(a + i, b + j);
            ++i;
            ++j;
        } else if (table.at(i + 1, j) >= table.at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    return pairs;
}

bool diagonal_comparable(std::size_t a, std::size_t b, std::size_t count, const ElementSimilarity& sim) {
    for (std::size_t k = 0; k < count; ++k) {
        if (!sim(a + k, b + k)) return false;
    }
    return true;
}

void align_gap(std::size_t a, std::size_t x, std::size_t b, std::size_t y, const ElementSimilarity& sim,
               std::vector<AlignOp>& out) {
    const std::size_t g = x - a;
    const std::size_t h = y - b;
    if (g == h && diagonal_comparable(a, b, g, sim)) {
        for (std::size_t k = 0; k < g; ++k) out.push_back({AlignKind::Modified, a + k, b + k});
        return;
    }
    std::size_t base = a;
    std::size_t revised = b;
    for (const auto& [u, v] : weighted_pairs(a, g, b, h, sim)) {
        for (; base < u; ++base) out.push_back({AlignKind::Deleted, base, 0});
        for (; revised < v; ++revised) out.push_back({AlignKind::Inserted, 0, revised});
        out.push_back({AlignKind::Modified, u, v});
        base = u + 1;
        revised = v + 1;
    }
    for (; base < x; ++base) out.push_back({AlignKind::Deleted, base, 0});
    for (; revised < y; ++revised) out.push_back({AlignKind::Inserted, 0, revised});
}

}  // namespace

bool alignment_table_fits(std::size_t rows, std::size_t columns) {
    // Either side alone past the bound also keeps the + 1 below from wrapping.
    if (rows >= kMaxAlignmentCells || columns >= kMaxAlignmentCells) return false;
    return (static_cast<std::uint64_t>(rows) + 1) * (static_cast<std::uint64_t>(columns) + 1) <= kMaxAlignmentCells;
}

std::vector<AlignOp> align_sequences(std::size_t n, std::size_t m, const ElementEquality& eq,
                                     const ElementSimilarity& sim) {
    std::vector<AlignOp> out;
    std::size_t prefix = 0;
    while (prefix < n && prefix < m && eq(prefix, prefix)) ++prefix;
    std::size_t suffix = 0;
    const std::size_t max_suffix = std::min(n - prefix, m - prefix);
    while (suffix < max_suffix && eq(n - 1 - suffix, m - 1 - suffix)) ++suffix;

    for (std::size_t k = 0; k < prefix; ++k) out.push_back({AlignKind::Equal, k, k});
    auto anchors = middle_anchors(prefix, n - prefix - suffix, m - prefix - suffix, eq);
    std::size_t a = prefix;
    std::size_t b = prefix;
    for (const AlignOp& anchor : anchors) {
        align_gap(a, anchor.base, b, anchor.revised, sim, out);
        out.push_back(anchor);
        a = anchor.base + 1;
        b = anchor.revised + 1;
    }
    align_gap(a, n - suffix, b, m - suffix, sim, out);
    for (std::size_t k = 0; k < suffix; ++k) out.push_back({AlignKind::Equal, n - suffix + k, m - suffix + k});
    return out;
}

WordSet word_set(std::string_view text) {
    WordSet words;
    std::size_t at = 0;
    std::size_t start = 0;
    auto close_word = [&](std::size_t end) {
        if (end > start) words.emplace_back(text.substr(start, end - start));
    };
    while (at < text.size()) {
        const std::size_t here = at;
        if (text::is_white_space(text::next_code_point(text, at))) {
            close_word(here);
            start = at;
        }
    }
    close_word(text.size());
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

double word_set_jaccard(const WordSet& a, const WordSet& b) {
    if (a.empty() && b.empty()) return 1.0;
    std::size_t common = 0;
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++common;
            ++i;
            ++j;
        }
    }
    const std::size_t either = a.size() + b.size() - common;
    return static_cast<double>(common) / static_cast<double>(either);
}

double word_set_similarity(std::string_view a, std::string_view b) { return word_set_jaccard(word_set(a), word_set(b)); }

}  // namespace ondrel::docs::compare
