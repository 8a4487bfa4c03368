// The formatted text of a paragraph: its lines' fragments joined by single spaces, a word broken
// by a hyphen at a line end joined again, a superscript or subscript that hugs its word kept
// without a space, a list item's marker left out, and neighbouring pieces of one format merged
// into one run.
#include <cmath>

#include <unicode/uchar.h>

#include "core/text/utf8.hpp"
#include "docs/pdf/reconstrucao.hpp"

namespace ondrel::docs::pdf {

namespace {

constexpr std::string_view kSoftHyphen = "\u00AD";

bool starts_lowercase(std::string_view text) {
    if (text.empty()) return false;
    std::size_t at = 0;
    return u_hasBinaryProperty(static_cast<UChar32>(text::next_code_point(text, at)), UCHAR_LOWERCASE);
}

// Whether `text` ends in a hyphen (or soft hyphen) right after a letter, as a word broken at a line
// end does; a trailing soft hyphen becomes a visible one, since it now shows where the word broke.
bool take_line_end_hyphen(std::string& text) {
    std::size_t hyphen = 0;
    if (text.ends_with('-')) {
        hyphen = text.size() - 1;
    } else if (text.ends_with(kSoftHyphen)) {
        hyphen = text.size() - kSoftHyphen.size();
    } else {
        return false;
    }
    if (hyphen == 0) return false;
    std::size_t start = hyphen - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t at = start;
    if (!u_isUAlphabetic(static_cast<UChar32>(text::next_code_point(text, at)))) return false;
    text.replace(hyphen, text.size() - hyphen, "-");
    return true;
}

bool same_format(const ParagraphRun& run, const TextFragment& f) {
    return run.bold == f.bold && run.italic == f.italic && std::fabs(run.size - f.size) < 0.6f &&
           run.font_name == f.font_name && run.color == f.color;
}

float to_half_point(float size) { return std::round(size * 2.0f) / 2.0f; }

}  // namespace

std::vector<ParagraphRun> build_paragraph_runs(std::span<const TextLine* const> lines, bool skip_marker) {
    std::vector<ParagraphRun> runs;
    bool hyphen_pending = false;  // the fragment just visited ended a line in a broken word
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const std::vector<TextFragment>& fragments = lines[li]->fragments;
        const bool last_line = li + 1 == lines.size();
        for (std::size_t fi = 0; fi < fragments.size(); ++fi) {
            if (skip_marker && li == 0 && fi == 0) continue;
            const TextFragment& f = fragments[fi];
            std::string_view separator = runs.empty() ? "" : " ";
            if (hyphen_pending && starts_lowercase(f.text)) {
                runs.back().text.pop_back();
                separator = "";
            }
            if (fi > 0 && !runs.empty()) {
                const TextFragment& l = fragments[fi - 1];
                const bool size_jump = f.size * 0.8f > l.size || l.size * 0.8f > f.size;
                if (size_jump && f.left - l.right < 0.12f * std::fmin(f.size, l.size)) separator = "";
            }
            std::string text = f.text;
            hyphen_pending = fi + 1 == fragments.size() && !last_line && take_line_end_hyphen(text);
            if (!runs.empty() && same_format(runs.back(), f)) {
                runs.back().text.append(separator).append(text);
                continue;
            }
            if (!runs.empty()) runs.back().text.append(separator);
            runs.push_back({std::move(text), f.font_name, f.color, to_half_point(f.size), f.bold, f.italic});
        }
    }
    return runs;
}

std::vector<ParagraphRun> build_paragraph_runs(std::span<const TextLine> lines, bool skip_marker) {
    std::vector<const TextLine*> pointers;
    pointers.reserve(lines.size());
    for (const TextLine& line : lines) pointers.push_back(&line);
    return build_paragraph_runs(std::span<const TextLine* const>(pointers), skip_marker);
}

}  // namespace ondrel::docs::pdf
