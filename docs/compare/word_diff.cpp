// Token diff, white-space absorption and run building. Segments are views into the two texts;
// the score table is one block of 32-bit cells (its size is bounded, so the counts fit).
#include "docs/compare/word_diff.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/text/utf8.hpp"
#include "docs/compare/sequence_alignment.hpp"

namespace ondrel::docs::compare {
namespace {

enum class SegmentKind : std::uint8_t { Equal, Delete, Insert };

struct Segment {
    SegmentKind kind;
    std::string_view token;
};

bool is_white_space_token(std::string_view token) {
    std::size_t at = 0;
    while (at < token.size()) {
        if (!text::is_white_space(text::next_code_point(token, at))) return false;
    }
    return !token.empty();
}

std::vector<Segment> token_segments(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
    const std::size_t stride = b.size() + 1;
    std::vector<std::uint32_t> table((a.size() + 1) * stride, 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return table[i * stride + j]; };
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            at(i, j) = a[i] == b[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    std::vector<Segment> segments;
    segments.reserve(a.size() + b.size());
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            segments.push_back({SegmentKind::Equal, a[i]});
            ++i;
            ++j;
        } else if (at(i + 1, j) < at(i, j + 1)) {
            segments.push_back({SegmentKind::Insert, b[j++]});
        } else {
            segments.push_back({SegmentKind::Delete, a[i++]});
        }
    }
    for (; i < a.size(); ++i) segments.push_back({SegmentKind::Delete, a[i]});
    for (; j < b.size(); ++j) segments.push_back({SegmentKind::Insert, b[j]});
    return segments;
}

bool is_change(const Segment& segment) { return segment.kind != SegmentKind::Equal; }

// Unchanged white space between two changes joins them when its stretch of changes both deletes
// and inserts: it is then deleted and inserted again.
std::vector<Segment> absorb_white_space(const std::vector<Segment>& segments) {
    const std::size_t n = segments.size();
    std::vector<bool> candidate(n, false);
    for (std::size_t k = 1; k + 1 < n; ++k) {
        candidate[k] = segments[k].kind == SegmentKind::Equal && is_white_space_token(segments[k].token) &&
                       is_change(segments[k - 1]) && is_change(segments[k + 1]);
    }
    std::vector<Segment> out;
    out.reserve(n);
    std::size_t k = 0;
    while (k < n) {
        if (!is_change(segments[k]) && !candidate[k]) {
            out.push_back(segments[k++]);
            continue;
        }
        std::size_t end = k;
        bool deletes = false;
        bool inserts = false;
        for (; end < n && (is_change(segments[end]) || candidate[end]); ++end) {
            deletes |= segments[end].kind == SegmentKind::Delete;
            inserts |= segments[end].kind == SegmentKind::Insert;
        }
        for (; k < end; ++k) {
            if (candidate[k] && deletes && inserts) {
                out.push_back({SegmentKind::Delete, segments[k].token});
                out.push_back({SegmentKind::Insert, segments[k].token});
            } else {
                out.push_back(segments[k]);
            }
        }
    }
    return out;
}

Run plain_run(std::string text) { return Run{.text = std::move(text)}; }

std::vector<Run> runs_of(const std::vector<Segment>& segments, const RevisionStamp& stamp) {
    std::vector<Run> runs;
    std::string unchanged;
    std::string deleted;
    std::string inserted;
    for (const Segment& segment : segments) {
        if (segment.kind == SegmentKind::Equal) {
            flush_change_runs(deleted, inserted, stamp, runs);
            unchanged += segment.token;
            continue;
        }
        if (!unchanged.empty()) runs.push_back(plain_run(std::exchange(unchanged, {})));
        (segment.kind == SegmentKind::Delete ? deleted : inserted) += segment.token;
    }
    flush_change_runs(deleted, inserted, stamp, runs);
    if (!unchanged.empty()) runs.push_back(plain_run(std::move(unchanged)));
    return runs;
}

}  // namespace

Revision make_revision(const RevisionStamp& stamp, bool is_insertion) {
    return Revision{.type = is_insertion ? RevisionType::Insertion : RevisionType::Deletion,
                    .author = stamp.author,
                    .timestamp_utc = stamp.timestamp};
}

std::vector<std::string_view> split_word_tokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    std::size_t at = 0;
    bool start_is_space = false;
    while (at < text.size()) {
        const std::size_t here = at;
        const bool space = text::is_white_space(text::next_code_point(text, at));
        if (here == 0) {
            start_is_space = space;
        } else if (space != start_is_space) {
            tokens.push_back(text.substr(start, here - start));
            start = here;
            start_is_space = space;
        }
    }
    if (start < text.size()) tokens.push_back(text.substr(start));
    return tokens;
}

void flush_change_runs(std::string& deleted, std::string& inserted, const RevisionStamp& stamp,
                       std::vector<Run>& out) {
    if (!deleted.empty()) {
        out.push_back(Run{.text = std::exchange(deleted, {}), .revision = make_revision(stamp, false)});
    }
    if (!inserted.empty()) {
        out.push_back(Run{.text = std::exchange(inserted, {}), .revision = make_revision(stamp, true)});
    }
}

std::vector<Run> diff_text_runs(std::string_view base, std::string_view revised, const RevisionStamp& stamp) {
    if (base == revised) {
        if (base.empty()) return {};
        return {plain_run(std::string(base))};
    }
    const auto a = split_word_tokens(base);
    const auto b = split_word_tokens(revised);
    if (!alignment_table_fits(a.size(), b.size())) {
        // Beyond the bound the table would not fit in memory for long paragraphs: the whole
        // text is shown as replaced.
        std::vector<Run> runs;
        std::string deleted(base);
        std::string inserted(revised);
        flush_change_runs(deleted, inserted, stamp, runs);
        return runs;
    }
    return runs_of(absorb_white_space(token_segments(a, b)), stamp);
}

}  // namespace ondrel::docs::compare
