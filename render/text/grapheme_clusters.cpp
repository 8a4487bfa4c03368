#include "render/text/grapheme_clusters.hpp"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "render/text/utf8_walk.hpp"

namespace ondrel::render {
namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kTextPresentation = 0xFE0E;
constexpr char32_t kEmojiPresentation = 0xFE0F;

struct BreakIteratorClose {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// Opening a break iterator loads its rules; one per thread is opened once and reused.
UBreakIterator* character_breaks() {
    thread_local const std::unique_ptr<UBreakIterator, BreakIteratorClose> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* opened = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        return std::unique_ptr<UBreakIterator, BreakIteratorClose>(U_SUCCESS(status) ? opened : nullptr);
    }();
    return iterator.get();
}

bool has(char32_t c, UProperty property) { return u_hasBinaryProperty(static_cast<UChar32>(c), property) != 0; }

// One cluster per code point: what the clusters are when ICU cannot say.
std::vector<std::size_t> code_point_ends(std::string_view text) {
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < text.size();) {
        i += decode_utf8_at(text, i).length;
        ends.push_back(i);
    }
    return ends;
}

}  // namespace

std::vector<std::size_t> grapheme_cluster_ends(std::string_view text) {
    UBreakIterator* breaks = character_breaks();
    if (text.empty()) return {};
    if (breaks == nullptr || text.size() > static_cast<std::size_t>(std::numeric_limits<int64_t>::max())) {
        return code_point_ends(text);
    }
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    ubrk_setUText(breaks, utext, &status);
    if (U_FAILURE(status)) {
        utext_close(utext);
        return code_point_ends(text);
    }
    // On UTF-8 text, the iterator's indices are byte offsets.
    std::vector<std::size_t> ends;
    for (std::int32_t end = ubrk_next(breaks); end != UBRK_DONE; end = ubrk_next(breaks)) {
        ends.push_back(static_cast<std::size_t>(end));
    }
    utext_close(utext);
    if (ends.empty() || ends.back() != text.size()) return code_point_ends(text);
    return ends;
}

bool is_emoji_presentation(std::string_view cluster) {
    if (cluster.empty()) return false;
    const char32_t first = decode_utf8_at(cluster, 0).value;
    bool selector = false;
    bool joined = false;
    bool modified = false;
    for (std::size_t i = 0; i < cluster.size();) {
        const CodePoint cp = decode_utf8_at(cluster, i);
        if (cp.value == kTextPresentation) return false;
        selector = selector || cp.value == kEmojiPresentation;
        joined = joined || cp.value == kZeroWidthJoiner;
        modified = modified || has(cp.value, UCHAR_EMOJI_MODIFIER);
        i += cp.length;
    }
    if (selector || modified || has(first, UCHAR_REGIONAL_INDICATOR)) return true;
    if (joined && has(first, UCHAR_EXTENDED_PICTOGRAPHIC)) return true;
    return has(first, UCHAR_EMOJI_PRESENTATION);
}

bool may_hold_emoji(std::string_view text) {
    // Every emoji and selector lies at U+2000 or above, whose UTF-8 form starts with 0xE2 or more.
    const bool high = std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE2; });
    if (!high) return false;
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint cp = decode_utf8_at(text, i);
        if (cp.value >= 0x2000 && (cp.value == kEmojiPresentation || has(cp.value, UCHAR_EMOJI_PRESENTATION) ||
                                   has(cp.value, UCHAR_REGIONAL_INDICATOR) || has(cp.value, UCHAR_EMOJI_MODIFIER))) {
            return true;
        }
        i += cp.length;
    }
    return false;
}

bool is_default_ignorable(char32_t c) { return has(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT); }

}  // namespace ondrel::render
