#pragma once
// The Unicode bidirectional algorithm (UAX #9) for one paragraph, up to the resolved embedding
// levels: P2-P3, X1-X10, W1-W7, N0-N2 and I1-I2. The line rules L1-L4 are not applied: callers
// want the levels of every character as resolved, and reorder lines themselves. A paragraph
// separator inside the text terminates embeddings and isolates (X8) but does not start a new
// paragraph. Characters removed by X9 take the level of the character before them.
//
// The libraries at hand do not fit: ICU's ubidi applies L1 and splits paragraphs at separators,
// FriBidi applies L1 inside its level resolution. ICU supplies the character properties.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ondrel::render::bidi {

enum class BidiClass : std::uint8_t {
    L, R, AL, EN, ES, ET, AN, CS, NSM, BN, B, S, WS, ON,
    LRE, LRO, RLE, RLO, PDF, LRI, RLI, FSI, PDI,
};

BidiClass bidi_class(char32_t c);

// Bidi_Paired_Bracket_Type of a character; `pair` identifies the pair (the opening bracket,
// canonical equivalents folded together) so that an opening and a closing bracket match when
// their pairs are equal.
struct Bracket {
    enum class Kind : std::uint8_t { None, Open, Close };
    Kind kind = Kind::None;
    char32_t pair = 0;
};

Bracket bracket_of(char32_t c);

struct ResolvedLevels {
    std::vector<std::uint8_t> levels;  // one per character
    std::uint8_t paragraph_level = 0;
};

// `brackets` is either empty (no character is a paired bracket) or one entry per character.
// Without a given paragraph level, the first strong character outside isolates decides (P2-P3).
ResolvedLevels resolve_paragraph(std::span<const BidiClass> classes,
                                 std::span<const Bracket> brackets,
                                 std::optional<std::uint8_t> paragraph_level);

}  // namespace ondrel::render::bidi
