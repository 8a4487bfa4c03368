#pragma once
// Aligning two ordered sequences (the body blocks of two document versions, or the items of two
// lists) into unchanged, changed, removed and added elements. Exact matches come first and are
// fixed: a common prefix, a common suffix and a longest common subsequence of the middle. Each
// stretch between two fixed matches is then paired by similarity, maximising the summed weight
// of the pairs; what stays unpaired is removed or added, removals before additions.
//
// Both tables are bounded: a table larger than kMaxAlignmentCells is not built, and the level it
// serves is skipped (no exact anchors, or no pairs in that stretch) rather than approximated.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::docs::compare {

inline constexpr std::uint64_t kMaxAlignmentCells = 4'000'000;
inline constexpr double kPairingThreshold = 0.3;
inline constexpr double kPairingWeightScale = 1000.0;

enum class AlignKind : std::uint8_t { Equal, Modified, Deleted, Inserted };

// Indexes into the whole input sequences. `revised` is meaningless for Deleted, `base` for
// Inserted (both stay 0 there).
struct AlignOp {
    AlignKind kind = AlignKind::Equal;
    std::size_t base = 0;
    std::size_t revised = 0;

    bool operator==(const AlignOp&) const = default;
};

// Element tests by index: base index first, revised index second. A similarity without a value
// means the two elements are not comparable and can never be paired.
using ElementEquality = std::function<bool(std::size_t, std::size_t)>;
using ElementSimilarity = std::function<std::optional<double>(std::size_t, std::size_t)>;

std::vector<AlignOp> align_sequences(std::size_t base_count, std::size_t revised_count, const ElementEquality& eq,
                                     const ElementSimilarity& sim);

// Whether a (rows + 1) x (columns + 1) table stays within kMaxAlignmentCells (an overflowing
// product does not).
bool alignment_table_fits(std::size_t rows, std::size_t columns);

// The distinct words of a text (split at Unicode white space, compared byte for byte), sorted.
using WordSet = std::vector<std::string>;
WordSet word_set(std::string_view text);
// The Jaccard index of two word sets; 1 when both are empty.
double word_set_jaccard(const WordSet& a, const WordSet& b);
double word_set_similarity(std::string_view a, std::string_view b);

}  // namespace ondrel::docs::compare
