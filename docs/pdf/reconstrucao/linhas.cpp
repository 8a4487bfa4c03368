// Line building: the unordered fragments of a page (or of a table cell) become visual lines. A
// bullet glued to its text is split off, fragments sharing a baseline are grouped, a superscript or
// subscript (a smaller line tucked against a larger one) is folded into its line, and a line is cut
// where a gap wider than its type shows two columns or cells side by side; a list marker stays with
// its text however far the text is indented.
//
// Each grouped line keeps its extremes as it grows, so folding many small lines into one large
// line stays linear in the fragments moved rather than rescanning the large line at every fold.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/text/utf8.hpp"
#include "docs/pdf/reconstrucao.hpp"

namespace ondrel::docs::pdf {

namespace {

bool is_glued_bullet(char32_t c) {
    return c == 0x2022 || c == 0x25A0 || c == 0x25AA || c == 0x25CF || c == 0x25E6 || c == 0x27A2 || c == 0xF0B7;
}

// "•Item" becomes "•" over the first character's share of the width and "Item" after it.
void split_glued_bullets(std::vector<TextFragment>& fragments) {
    std::vector<TextFragment> out;
    out.reserve(fragments.size());
    for (TextFragment& fragment : fragments) {
        std::size_t after = 0;
        if (fragment.text.empty() || !is_glued_bullet(text::next_code_point(fragment.text, after)) ||
            text::trim(std::string_view(fragment.text).substr(after)).empty()) {
            out.push_back(std::move(fragment));
            continue;
        }
        const auto characters = static_cast<float>(text::count_code_points(fragment.text));
        const float width = (fragment.right - fragment.left) / characters;
        TextFragment bullet = fragment;
        bullet.text = fragment.text.substr(0, after);
        bullet.right = fragment.left + width;
        TextFragment rest = std::move(fragment);
        rest.text = std::string(text::trim_start(std::string_view(rest.text).substr(after)));
        rest.left = rest.left + width;
        out.push_back(std::move(bullet));
        out.push_back(std::move(rest));
    }
    fragments = std::move(out);
}

// A line while grouping, with the extremes that folding reads.
struct Group {
    std::vector<TextFragment> fragments;
    double baseline_sum = 0;
    float min_top = std::numeric_limits<float>::quiet_NaN();
    float max_bottom = std::numeric_limits<float>::quiet_NaN();
    float min_left = std::numeric_limits<float>::quiet_NaN();
    float max_right = std::numeric_limits<float>::quiet_NaN();
    float max_size = 0;
    bool nan_left = false;  // some fragment's left is NaN: "every left >= x" fails
    bool nan_right = false;

    void add(TextFragment fragment) {
        baseline_sum += fragment.baseline;
        take_extremes(fragment);
        fragments.push_back(std::move(fragment));
    }
    void take_extremes(const TextFragment& f) {
        min_top = std::fmin(min_top, f.top);
        max_bottom = std::fmax(max_bottom, f.bottom);
        min_left = std::fmin(min_left, f.left);
        max_right = std::fmax(max_right, f.right);
        max_size = std::fmax(max_size, f.size);
        nan_left = nan_left || std::isnan(f.left);
        nan_right = nan_right || std::isnan(f.right);
    }
    void absorb(Group&& other) {
        for (TextFragment& f : other.fragments) {
            take_extremes(f);
            fragments.push_back(std::move(f));
        }
    }
};

std::vector<Group> group_by_baseline(std::vector<TextFragment> fragments) {
    std::stable_sort(fragments.begin(), fragments.end(), [](const TextFragment& a, const TextFragment& b) {
        const auto ka = total_order_key(a.baseline), kb = total_order_key(b.baseline);
        if (ka != kb) return ka < kb;
        return total_less(a.left, b.left);
    });
    std::vector<Group> groups;
    for (TextFragment& fragment : fragments) {
        if (!groups.empty()) {
            Group& line = groups.back();
            const auto mean = static_cast<float>(line.baseline_sum / static_cast<double>(line.fragments.size()));
            const float tolerance = 0.45f * std::fmax(1.0f, std::fmin(line.max_size, std::fmax(fragment.size, 1.0f)));
            if (std::fabs(fragment.baseline - mean) <= tolerance) {
                line.add(std::move(fragment));
                continue;
            }
        }
        groups.emplace_back().add(std::move(fragment));
    }
    return groups;
}

// Whether the small line c tucks against line n: its baseline within n's height, its type at most
// four fifths of n's, its fragments within n's horizontal extent (allowing a note mark past its end).
bool folds_into(const Group& c, const Group& n) {
    const float bc = c.fragments.front().baseline;
    const float sn = n.max_size;
    return n.min_top < bc && c.max_size <= 0.8f * sn && bc < n.max_bottom + 0.2f * sn && !c.nan_left && !c.nan_right &&
           c.min_left >= n.min_left - sn && c.max_right <= n.max_right + 2.0f * sn;
}

// Visits the lines in order; a line that folds into its previous (else its next) neighbour leaves
// the list and the visit resumes at the line before it. The lines form a linked list so that a
// removal costs nothing however many lines the page has.
void fold_small_lines(std::vector<Group>& groups) {
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    const std::size_t count = groups.size();
    std::vector<std::size_t> prev(count), next(count);
    for (std::size_t i = 0; i < count; ++i) {
        prev[i] = i == 0 ? kNone : i - 1;
        next[i] = i + 1 == count ? kNone : i + 1;
    }
    std::vector<bool> removed(count, false);
    std::size_t first = count == 0 ? kNone : 0;
    std::size_t i = first;
    while (i != kNone) {
        std::size_t target = kNone;
        if (prev[i] != kNone && folds_into(groups[i], groups[prev[i]])) {
            target = prev[i];
        } else if (next[i] != kNone && folds_into(groups[i], groups[next[i]])) {
            target = next[i];
        }
        if (target == kNone) {
            i = next[i];
            continue;
        }
        groups[target].absorb(std::move(groups[i]));
        removed[i] = true;
        if (prev[i] != kNone) next[prev[i]] = next[i];
        if (next[i] != kNone) prev[next[i]] = prev[i];
        if (first == i) first = next[i];
        i = prev[i] != kNone ? prev[i] : first;
    }
    std::vector<Group> kept;
    kept.reserve(count);
    for (std::size_t at = 0; at < count; ++at) {
        if (!removed[at]) kept.push_back(std::move(groups[at]));
    }
    groups = std::move(kept);
}

TextLine close_line(std::vector<TextFragment> fragments) {
    TextLine line;
    line.x0 = line.x1 = line.top = line.bottom = std::numeric_limits<float>::quiet_NaN();
    std::size_t most = 0;
    const TextFragment* dominant = nullptr;
    for (const TextFragment& f : fragments) {
        line.x0 = std::fmin(line.x0, f.left);
        line.x1 = std::fmax(line.x1, f.right);
        line.top = std::fmin(line.top, f.top);
        line.bottom = std::fmax(line.bottom, f.bottom);
        const std::size_t characters = text::count_code_points(f.text);
        if (characters > most) {
            most = characters;
            dominant = &f;
        }
    }
    if (dominant) {
        line.baseline = dominant->baseline;
        line.size = dominant->size;
    }
    line.fragments = std::move(fragments);
    return line;
}

// Cuts one grouped line (fragments left to right) where a gap is wider than its type.
void cut_at_gaps(std::vector<TextFragment> fragments, std::vector<TextLine>& out) {
    std::vector<TextFragment> segment;
    for (TextFragment& f : fragments) {
        if (!segment.empty()) {
            const TextFragment& l = segment.back();
            const float gap = f.left - l.right;
            const float limit = std::fmax(7.0f, 1.1f * std::fmax(1.0f, std::fmax(f.size, l.size)));
            const bool joins =
                gap <= limit || (segment.size() == 1 && list_marker_kind(segment.front()) != ListMarkerKind::None);
            if (!joins) {
                out.push_back(close_line(std::move(segment)));
                segment.clear();
            }
        }
        segment.push_back(std::move(f));
    }
    if (!segment.empty()) out.push_back(close_line(std::move(segment)));
}

}  // namespace

std::vector<TextLine> build_text_lines(std::vector<TextFragment> fragments) {
    split_glued_bullets(fragments);
    std::vector<Group> groups = group_by_baseline(std::move(fragments));
    fold_small_lines(groups);
    std::vector<TextLine> lines;
    lines.reserve(groups.size());
    for (Group& group : groups) {
        std::stable_sort(group.fragments.begin(), group.fragments.end(),
                         [](const TextFragment& a, const TextFragment& b) { return total_less(a.left, b.left); });
        cut_at_gaps(std::move(group.fragments), lines);
    }
    return lines;
}

}  // namespace ondrel::docs::pdf
