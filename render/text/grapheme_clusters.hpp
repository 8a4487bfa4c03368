#pragma once
// Grapheme clusters (what a reader takes for one character: a letter with its marks, an emoji
// sequence joined by ZWJ, a flag of two regional indicators) and the emoji presentation of a
// cluster. Font fallback chooses one face per cluster, so that the shaper sees a whole
// sequence in the face that has a glyph for it. The boundaries are ICU's (UAX #29).
#include <cstddef>
#include <string_view>
#include <vector>

namespace ondrel::render {

// Byte offsets where the clusters of `text` end, in order; the last is text.size(). Empty for an
// empty text.
std::vector<std::size_t> grapheme_cluster_ends(std::string_view text);

// Whether a cluster shows as an emoji picture: an emoji with the emoji variation selector
// U+FE0F, a ZWJ sequence of pictographs, a flag, a skin-tone modified emoji, or a character
// that is an emoji by default; a cluster with the text variation selector U+FE0E is not.
bool is_emoji_presentation(std::string_view cluster);

// Whether the text may hold such a cluster (a fast test before breaking it into clusters).
bool may_hold_emoji(std::string_view text);

// Default-ignorable characters (joiners, variation selectors, tags) draw nothing by themselves:
// a face needs no glyph of its own for them to show the cluster they belong to.
bool is_default_ignorable(char32_t c);

}  // namespace ondrel::render
