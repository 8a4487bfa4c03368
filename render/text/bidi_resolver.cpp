// Resolution follows the numbered rules of UAX #9; comments name the rule each step applies.
#include "render/text/bidi_resolver.hpp"

#include <unicode/uchar.h>

#include <algorithm>

namespace ondrel::render::bidi {
namespace {

constexpr std::uint8_t max_depth = 125;
constexpr std::size_t max_bracket_pairs_stack = 63;

bool is_isolate_initiator(BidiClass c) {
    return c == BidiClass::LRI || c == BidiClass::RLI || c == BidiClass::FSI;
}

bool is_removed_by_x9(BidiClass c) {
    switch (c) {
        case BidiClass::LRE:
        case BidiClass::LRO:
        case BidiClass::RLE:
        case BidiClass::RLO:
        case BidiClass::PDF:
        case BidiClass::BN: return true;
        default: return false;
    }
}

bool is_neutral_or_isolate(BidiClass c) {
    switch (c) {
        case BidiClass::B:
        case BidiClass::S:
        case BidiClass::WS:
        case BidiClass::ON:
        case BidiClass::LRI:
        case BidiClass::RLI:
        case BidiClass::FSI:
        case BidiClass::PDI: return true;
        default: return false;
    }
}

BidiClass direction_of_level(std::uint8_t level) { return (level & 1) ? BidiClass::R : BidiClass::L; }

// Strong direction for N0 and N1, where EN and AN count as R. ON for anything else.
BidiClass strong_for_neutrals(BidiClass c) {
    switch (c) {
        case BidiClass::L: return BidiClass::L;
        case BidiClass::R:
        case BidiClass::AL:
        case BidiClass::EN:
        case BidiClass::AN: return BidiClass::R;
        default: return BidiClass::ON;
    }
}

// P2-P3 over [from, to): the first L, R or AL outside isolates; stops at an unmatched PDI, which
// ends the text of an FSI.
std::optional<std::uint8_t> first_strong_level(std::span<const BidiClass> classes, std::size_t from,
                                               std::size_t to, bool stop_at_closing_pdi) {
    int depth = 0;
    for (std::size_t i = from; i < to; ++i) {
        const BidiClass c = classes[i];
        if (is_isolate_initiator(c)) {
            ++depth;
        } else if (c == BidiClass::PDI) {
            if (depth > 0) {
                --depth;
            } else if (stop_at_closing_pdi) {
                return std::nullopt;
            }
        } else if (c == BidiClass::B) {
            if (stop_at_closing_pdi) return std::nullopt;  // the FSI's text ends here
            depth = 0;  // a paragraph separator closes every open isolate
        } else if (depth == 0) {
            if (c == BidiClass::L) return 0;
            if (c == BidiClass::R || c == BidiClass::AL) return 1;
        }
    }
    return std::nullopt;
}

class Resolver {
public:
    Resolver(std::span<const BidiClass> classes, std::span<const Bracket> brackets,
             std::uint8_t paragraph_level)
        : classes_(classes),
          brackets_(brackets),
          para_(paragraph_level),
          types_(classes.begin(), classes.end()),
          levels_(classes.size(), paragraph_level) {}

    std::vector<std::uint8_t> run() {
        explicit_levels();
        match_isolates();
        explicit_levels_ = levels_;  // sos and eos compare the levels before I1-I2
        for (const auto& sequence : isolating_run_sequences()) resolve_sequence(sequence);
        removed_characters();
        return std::move(levels_);
    }

private:
    struct StackEntry {
        std::uint8_t level;
        BidiClass override_class;  // ON when no override
        bool isolate;
    };

    // X1-X8.
    void explicit_levels() {
        std::vector<StackEntry> stack{{para_, BidiClass::ON, false}};
        int overflow_isolates = 0;
        int overflow_embeddings = 0;
        int valid_isolates = 0;
        const auto apply_override = [&](std::size_t i) {
            if (stack.back().override_class != BidiClass::ON) types_[i] = stack.back().override_class;
        };
        const auto next_level = [](std::uint8_t level, bool rtl) {
            return static_cast<std::uint8_t>(rtl ? (level + 1) | 1 : (level + 2) & ~1);
        };
        for (std::size_t i = 0; i < classes_.size(); ++i) {
            const BidiClass c = classes_[i];
            switch (c) {
                case BidiClass::RLE:
                case BidiClass::LRE:
                case BidiClass::RLO:
                case BidiClass::LRO: {  // X2-X5
                    levels_[i] = stack.back().level;
                    const bool rtl = c == BidiClass::RLE || c == BidiClass::RLO;
                    const std::uint8_t level = next_level(stack.back().level, rtl);
                    if (level <= max_depth && overflow_isolates == 0 && overflow_embeddings == 0) {
                        const BidiClass override_class = c == BidiClass::RLO   ? BidiClass::R
                                                         : c == BidiClass::LRO ? BidiClass::L
                                                                               : BidiClass::ON;
                        stack.push_back({level, override_class, false});
                    } else if (overflow_isolates == 0) {
                        ++overflow_embeddings;
                    }
                    break;
                }
                case BidiClass::RLI:
                case BidiClass::LRI:
                case BidiClass::FSI: {  // X5a-X5c
                    levels_[i] = stack.back().level;
                    apply_override(i);
                    bool rtl = c == BidiClass::RLI;
                    if (c == BidiClass::FSI) {
                        rtl = first_strong_level(classes_, i + 1, classes_.size(), true) == 1;
                    }
                    const std::uint8_t level = next_level(stack.back().level, rtl);
                    if (level <= max_depth && overflow_isolates == 0 && overflow_embeddings == 0) {
                        ++valid_isolates;
                        stack.push_back({level, BidiClass::ON, true});
                    } else {
                        ++overflow_isolates;
                    }
                    break;
                }
                case BidiClass::PDI:  // X6a
                    if (overflow_isolates > 0) {
                        --overflow_isolates;
                    } else if (valid_isolates > 0) {
                        overflow_embeddings = 0;
                        while (!stack.back().isolate) stack.pop_back();
                        stack.pop_back();
                        --valid_isolates;
                    }
                    levels_[i] = stack.back().level;
                    apply_override(i);
                    break;
                case BidiClass::PDF:  // X7
                    if (overflow_isolates > 0) {
                    } else if (overflow_embeddings > 0) {
                        --overflow_embeddings;
                    } else if (!stack.back().isolate && stack.size() >= 2) {
                        stack.pop_back();
                    }
                    levels_[i] = stack.back().level;
                    break;
                case BidiClass::B:  // X8, without ending the paragraph
                    levels_[i] = para_;
                    stack.assign(1, {para_, BidiClass::ON, false});
                    overflow_isolates = overflow_embeddings = valid_isolates = 0;
                    break;
                case BidiClass::BN: levels_[i] = stack.back().level; break;
                default:  // X6
                    levels_[i] = stack.back().level;
                    apply_override(i);
                    break;
            }
        }
    }

    // BD9: which PDI closes which isolate initiator.
    void match_isolates() {
        const std::size_t none = classes_.size();
        matching_pdi_.assign(classes_.size(), none);
        is_matched_pdi_.assign(classes_.size(), false);
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < classes_.size(); ++i) {
            const BidiClass c = classes_[i];
            if (is_isolate_initiator(c)) {
                open.push_back(i);
            } else if (c == BidiClass::PDI && !open.empty()) {
                matching_pdi_[open.back()] = i;
                is_matched_pdi_[i] = true;
                open.pop_back();
            } else if (c == BidiClass::B) {
                open.clear();
            }
        }
    }

    // X10 with BD13: level runs over the characters X9 keeps, chained through matched isolates.
    std::vector<std::vector<std::size_t>> isolating_run_sequences() {
        std::vector<std::vector<std::size_t>> runs;
        std::vector<std::size_t> run_of(classes_.size(), 0);
        for (std::size_t i = 0; i < classes_.size(); ++i) {
            if (is_removed_by_x9(classes_[i])) continue;
            if (runs.empty() || levels_[runs.back().back()] != levels_[i]) runs.emplace_back();
            runs.back().push_back(i);
            run_of[i] = runs.size() - 1;
        }
        std::vector<std::vector<std::size_t>> sequences;
        for (const auto& run : runs) {
            if (is_matched_pdi_[run.front()]) continue;  // continues an earlier sequence
            std::vector<std::size_t> sequence = run;
            while (is_isolate_initiator(classes_[sequence.back()]) &&
                   matching_pdi_[sequence.back()] < classes_.size()) {
                const auto& next = runs[run_of[matching_pdi_[sequence.back()]]];
                sequence.insert(sequence.end(), next.begin(), next.end());
            }
            sequences.push_back(std::move(sequence));
        }
        return sequences;
    }

    std::uint8_t level_before(std::size_t index) const {
        for (std::size_t i = index; i-- > 0;) {
            if (!is_removed_by_x9(classes_[i])) return explicit_levels_[i];
        }
        return para_;
    }

    std::uint8_t level_after(std::size_t index) const {
        for (std::size_t i = index + 1; i < classes_.size(); ++i) {
            if (!is_removed_by_x9(classes_[i])) return explicit_levels_[i];
        }
        return para_;
    }

    void resolve_sequence(const std::vector<std::size_t>& sequence) {
        const std::size_t n = sequence.size();
        const std::uint8_t level = explicit_levels_[sequence.front()];
        const BidiClass sos = direction_of_level(std::max(level, level_before(sequence.front())));
        const std::size_t last = sequence.back();
        const bool open_isolate_at_end =
            is_isolate_initiator(classes_[last]) && matching_pdi_[last] >= classes_.size();
        const BidiClass eos = direction_of_level(
            std::max(explicit_levels_[last], open_isolate_at_end ? para_ : level_after(last)));

        std::vector<BidiClass> t(n);
        for (std::size_t k = 0; k < n; ++k) t[k] = types_[sequence[k]];
        const std::vector<BidiClass> before_weak = t;

        // W1: non-spacing marks take the type before them (ON after an isolate mark).
        for (std::size_t k = 0; k < n; ++k) {
            if (t[k] != BidiClass::NSM) continue;
            if (k == 0) {
                t[k] = sos;
            } else {
                const BidiClass prev = t[k - 1];
                t[k] = (is_isolate_initiator(prev) || prev == BidiClass::PDI) ? BidiClass::ON : prev;
            }
        }
        // W2: European numbers after Arabic letters become Arabic numbers. W3: AL is R.
        BidiClass last_strong = sos;
        for (auto& c : t) {
            if (c == BidiClass::L || c == BidiClass::R || c == BidiClass::AL) last_strong = c;
            if (c == BidiClass::EN && last_strong == BidiClass::AL) c = BidiClass::AN;
        }
        for (auto& c : t) {
            if (c == BidiClass::AL) c = BidiClass::R;
        }
        // W4: a single separator between two numbers of the same kind.
        for (std::size_t k = 1; k + 1 < n; ++k) {
            if (t[k] == BidiClass::ES && t[k - 1] == BidiClass::EN && t[k + 1] == BidiClass::EN) {
                t[k] = BidiClass::EN;
            } else if (t[k] == BidiClass::CS && t[k - 1] == t[k + 1] &&
                       (t[k - 1] == BidiClass::EN || t[k - 1] == BidiClass::AN)) {
                t[k] = t[k - 1];
            }
        }
        // W5: terminators next to European numbers.
        for (std::size_t k = 0; k < n;) {
            if (t[k] != BidiClass::ET) {
                ++k;
                continue;
            }
            std::size_t end = k;
            while (end < n && t[end] == BidiClass::ET) ++end;
            const bool touches_en = (k > 0 && t[k - 1] == BidiClass::EN) ||
                                    (end < n && t[end] == BidiClass::EN);
            if (touches_en) std::fill(t.begin() + k, t.begin() + end, BidiClass::EN);
            k = end;
        }
        // W6: remaining separators and terminators are neutral.
        for (auto& c : t) {
            if (c == BidiClass::ES || c == BidiClass::ET || c == BidiClass::CS) c = BidiClass::ON;
        }
        // W7: European numbers in left-to-right context.
        last_strong = sos;
        for (auto& c : t) {
            if (c == BidiClass::L || c == BidiClass::R) last_strong = c;
            if (c == BidiClass::EN && last_strong == BidiClass::L) c = BidiClass::L;
        }

        const BidiClass embedding = direction_of_level(level);
        resolve_brackets(sequence, t, before_weak, sos, embedding);

        // N1-N2: runs of neutrals take the direction around them, else the embedding one.
        for (std::size_t k = 0; k < n;) {
            if (!is_neutral_or_isolate(t[k])) {
                ++k;
                continue;
            }
            std::size_t end = k;
            while (end < n && is_neutral_or_isolate(t[end])) ++end;
            const BidiClass leading = k == 0 ? sos : strong_for_neutrals(t[k - 1]);
            const BidiClass trailing = end == n ? eos : strong_for_neutrals(t[end]);
            const BidiClass resolved = leading == trailing ? leading : embedding;
            std::fill(t.begin() + k, t.begin() + end, resolved);
            k = end;
        }

        // I1-I2.
        for (std::size_t k = 0; k < n; ++k) {
            std::uint8_t& lvl = levels_[sequence[k]];
            if ((lvl & 1) == 0) {
                if (t[k] == BidiClass::R) {
                    lvl += 1;
                } else if (t[k] == BidiClass::AN || t[k] == BidiClass::EN) {
                    lvl += 2;
                }
            } else if (t[k] == BidiClass::L || t[k] == BidiClass::EN || t[k] == BidiClass::AN) {
                lvl += 1;
            }
        }
    }

    // BD16 and N0: paired brackets take the direction of what they enclose or surround.
    void resolve_brackets(const std::vector<std::size_t>& sequence, std::vector<BidiClass>& t,
                          const std::vector<BidiClass>& before_weak, BidiClass sos,
                          BidiClass embedding) {
        if (brackets_.empty()) return;
        struct Open {
            char32_t pair;
            std::size_t position;
        };
        std::vector<Open> stack;
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        for (std::size_t k = 0; k < sequence.size(); ++k) {
            if (t[k] != BidiClass::ON) continue;
            const Bracket& bracket = brackets_[sequence[k]];
            if (bracket.kind == Bracket::Kind::Open) {
                if (stack.size() == max_bracket_pairs_stack) break;
                stack.push_back({bracket.pair, k});
            } else if (bracket.kind == Bracket::Kind::Close) {
                for (std::size_t s = stack.size(); s-- > 0;) {
                    if (stack[s].pair == bracket.pair) {
                        pairs.emplace_back(stack[s].position, k);
                        stack.resize(s);
                        break;
                    }
                }
            }
        }
        std::sort(pairs.begin(), pairs.end());

        for (const auto& [open, close] : pairs) {
            bool found_embedding = false;
            bool found_opposite = false;
            for (std::size_t k = open + 1; k < close; ++k) {
                const BidiClass strong = strong_for_neutrals(t[k]);
                if (strong == embedding) found_embedding = true;
                if (strong != BidiClass::ON && strong != embedding) found_opposite = true;
            }
            BidiClass resolved = BidiClass::ON;
            if (found_embedding) {
                resolved = embedding;
            } else if (found_opposite) {
                BidiClass context = sos;
                for (std::size_t k = open; k-- > 0;) {
                    const BidiClass strong = strong_for_neutrals(t[k]);
                    if (strong != BidiClass::ON) {
                        context = strong;
                        break;
                    }
                }
                resolved = context;  // opposite when established before the pair, else embedding
            }
            if (resolved == BidiClass::ON) continue;
            for (const std::size_t bracket : {open, close}) {
                t[bracket] = resolved;
                for (std::size_t k = bracket + 1;
                     k < sequence.size() && before_weak[k] == BidiClass::NSM; ++k) {
                    t[k] = resolved;
                }
            }
        }
    }

    // Characters removed by X9 take the level of the character before them.
    void removed_characters() {
        for (std::size_t i = 0; i < classes_.size(); ++i) {
            if (is_removed_by_x9(classes_[i])) levels_[i] = i == 0 ? para_ : levels_[i - 1];
        }
    }

    std::span<const BidiClass> classes_;
    std::span<const Bracket> brackets_;
    std::uint8_t para_;
    std::vector<BidiClass> types_;
    std::vector<std::uint8_t> levels_;
    std::vector<std::uint8_t> explicit_levels_;
    std::vector<std::size_t> matching_pdi_;
    std::vector<bool> is_matched_pdi_;
};

bool needs_resolution(std::span<const BidiClass> classes) {
    return std::any_of(classes.begin(), classes.end(), [](BidiClass c) {
        switch (c) {
            case BidiClass::R:
            case BidiClass::AL:
            case BidiClass::AN:
            case BidiClass::LRE:
            case BidiClass::RLE:
            case BidiClass::LRO:
            case BidiClass::RLO:
            case BidiClass::LRI:
            case BidiClass::RLI:
            case BidiClass::FSI: return true;
            default: return false;
        }
    });
}

}  // namespace

BidiClass bidi_class(char32_t c) {
    switch (u_charDirection(static_cast<UChar32>(c))) {
        case U_LEFT_TO_RIGHT: return BidiClass::L;
        case U_RIGHT_TO_LEFT: return BidiClass::R;
        case U_RIGHT_TO_LEFT_ARABIC: return BidiClass::AL;
        case U_EUROPEAN_NUMBER: return BidiClass::EN;
        case U_EUROPEAN_NUMBER_SEPARATOR: return BidiClass::ES;
        case U_EUROPEAN_NUMBER_TERMINATOR: return BidiClass::ET;
        case U_ARABIC_NUMBER: return BidiClass::AN;
        case U_COMMON_NUMBER_SEPARATOR: return BidiClass::CS;
        case U_DIR_NON_SPACING_MARK: return BidiClass::NSM;
        case U_BOUNDARY_NEUTRAL: return BidiClass::BN;
        case U_BLOCK_SEPARATOR: return BidiClass::B;
        case U_SEGMENT_SEPARATOR: return BidiClass::S;
        case U_WHITE_SPACE_NEUTRAL: return BidiClass::WS;
        case U_LEFT_TO_RIGHT_EMBEDDING: return BidiClass::LRE;
        case U_LEFT_TO_RIGHT_OVERRIDE: return BidiClass::LRO;
        case U_RIGHT_TO_LEFT_EMBEDDING: return BidiClass::RLE;
        case U_RIGHT_TO_LEFT_OVERRIDE: return BidiClass::RLO;
        case U_POP_DIRECTIONAL_FORMAT: return BidiClass::PDF;
        case U_LEFT_TO_RIGHT_ISOLATE: return BidiClass::LRI;
        case U_RIGHT_TO_LEFT_ISOLATE: return BidiClass::RLI;
        case U_FIRST_STRONG_ISOLATE: return BidiClass::FSI;
        case U_POP_DIRECTIONAL_ISOLATE: return BidiClass::PDI;
        default: return BidiClass::ON;
    }
}

Bracket bracket_of(char32_t c) {
    const auto type = static_cast<UBidiPairedBracketType>(
        u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_BIDI_PAIRED_BRACKET_TYPE));
    if (type == U_BPT_NONE) return {};
    // U+2329 and U+232A are canonically equivalent to U+3008 and U+3009 (BD16).
    const auto canonical = [](char32_t x) -> char32_t {
        if (x == 0x2329) return 0x3008;
        if (x == 0x232A) return 0x3009;
        return x;
    };
    if (type == U_BPT_OPEN) return {Bracket::Kind::Open, canonical(c)};
    return {Bracket::Kind::Close,
            canonical(static_cast<char32_t>(u_getBidiPairedBracket(static_cast<UChar32>(c))))};
}

ResolvedLevels resolve_paragraph(std::span<const BidiClass> classes,
                                 std::span<const Bracket> brackets,
                                 std::optional<std::uint8_t> paragraph_level) {
    const std::uint8_t para = paragraph_level.has_value()
                                  ? static_cast<std::uint8_t>(*paragraph_level & 1)
                                  : first_strong_level(classes, 0, classes.size(), false).value_or(0);
    if (para == 0 && !needs_resolution(classes)) {
        return {std::vector<std::uint8_t>(classes.size(), 0), 0};
    }
    return {Resolver(classes, brackets, para).run(), para};
}

}  // namespace ondrel::render::bidi
