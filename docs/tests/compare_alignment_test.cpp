// The alignment of two sequences: exact anchors, diagonal and weighted pairing, tie order, the
// table bounds, and the word-set similarity the comparison pairs by.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "docs/compare/sequence_alignment.hpp"

namespace ondrel::docs::compare {
namespace {

constexpr AlignOp eq_op(std::size_t b, std::size_t r) { return {AlignKind::Equal, b, r}; }
constexpr AlignOp mod(std::size_t b, std::size_t r) { return {AlignKind::Modified, b, r}; }
constexpr AlignOp del(std::size_t b) { return {AlignKind::Deleted, b, 0}; }
constexpr AlignOp ins(std::size_t r) { return {AlignKind::Inserted, 0, r}; }

// Elements are names; equal names are equal. Similarities come from a table of name pairs; a
// pair the table lacks is not comparable.
struct AlignCase {
    const char* name;
    std::vector<std::string> base;
    std::vector<std::string> revised;
    std::map<std::pair<std::string, std::string>, double> similarity;
    std::vector<AlignOp> expected;
};

std::vector<AlignOp> align(const AlignCase& c) {
    return align_sequences(
        c.base.size(), c.revised.size(), [&](std::size_t i, std::size_t j) { return c.base[i] == c.revised[j]; },
        [&](std::size_t i, std::size_t j) -> std::optional<double> {
            const auto found = c.similarity.find({c.base[i], c.revised[j]});
            if (found == c.similarity.end()) return std::nullopt;
            return found->second;
        });
}

TEST(SequenceAlignment, FollowsAnchorsPairingAndTieRules) {
    const std::vector<AlignCase> cases = {
        {"two empty sequences", {}, {}, {}, {}},
        {"empty base inserts all", {}, {"a", "b"}, {}, {ins(0), ins(1)}},
        {"empty revised deletes all", {"a", "b"}, {}, {}, {del(0), del(1)}},
        {"equal sequences", {"a", "b", "c"}, {"a", "b", "c"}, {}, {eq_op(0, 0), eq_op(1, 1), eq_op(2, 2)}},
        {"x y z against x z", {"x", "y", "z"}, {"x", "z"}, {}, {eq_op(0, 0), del(1), eq_op(2, 1)}},
        {"one-for-one replacement at similarity 0", {"x", "a", "z"}, {"x", "b", "z"}, {{{"a", "b"}, 0.0}},
         {eq_op(0, 0), mod(1, 1), eq_op(2, 2)}},
        {"diagonal pairing ignores the threshold", {"a", "b"}, {"c", "d"}, {{{"a", "c"}, 0.01}, {{"b", "d"}, 0.0}},
         {mod(0, 0), mod(1, 1)}},
        {"a diagonal pair not comparable: weighted pairing, below 0.3 never paired", {"a", "b"}, {"c", "d"},
         {{{"a", "c"}, 0.9}, {{"b", "c"}, 0.2}}, {mod(0, 0), del(1), ins(1)}},
        {"two against three maximises the weight without crossing", {"a", "b"}, {"c", "d", "e"},
         {{{"a", "d"}, 0.4}, {{"b", "e"}, 0.4}, {{"a", "c"}, 0.3}, {{"b", "c"}, 0.9}},
         // b-c alone weighs 900; a-d plus b-e weigh 800; a-c plus b-e weigh 700.
         {del(0), mod(1, 0), ins(1), ins(2)}},
        {"a tie prefers pairing the current two", {"a"}, {"c", "d"}, {{{"a", "c"}, 0.5}, {{"a", "d"}, 0.5}},
         {mod(0, 0), ins(1)}},
        {"a tie then prefers skipping the base element", {"a", "b"}, {"c", "d", "e"},
         {{{"b", "c"}, 0.5}, {{"a", "e"}, 0.5}}, {del(0), mod(1, 0), ins(1), ins(2)}},
        {"weights round to the nearest thousandth before they compare", {"a", "b"}, {"c", "d", "e"},
         {{{"b", "c"}, 0.4996}, {{"a", "e"}, 0.5004}}, {del(0), mod(1, 0), ins(1), ins(2)}},
        {"anchors split the middle into gaps", {"p", "a", "m", "b", "s"}, {"p", "c", "m", "d", "e", "s"},
         {{{"a", "c"}, 0.0}, {{"b", "e"}, 0.5}},
         {eq_op(0, 0), mod(1, 1), eq_op(2, 2), ins(3), mod(3, 4), eq_op(4, 5)}},
        {"a gap with pairs: deletions before insertions between pairs", {"a", "b", "c"}, {"d", "e"},
         {{{"b", "e"}, 0.6}}, {del(0), ins(0), mod(1, 1), del(2)}},
        {"repeated elements keep the suffix off the prefix", {"a", "a"}, {"a"}, {}, {eq_op(0, 0), del(1)}},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(align(c), c.expected);
    }
}

// Integer elements: base i and revised j are equal only where `equal` says, comparable at 0.5
// only on the diagonal i == j.
std::vector<AlignOp> align_large(std::size_t n, std::size_t m, std::optional<std::pair<std::size_t, std::size_t>> equal) {
    return align_sequences(
        n, m, [&](std::size_t i, std::size_t j) { return equal && equal->first == i && equal->second == j; },
        [](std::size_t i, std::size_t j) -> std::optional<double> {
            if (i == j) return 0.5;
            return std::nullopt;
        });
}

std::size_t count_kind(const std::vector<AlignOp>& ops, AlignKind kind) {
    return static_cast<std::size_t>(std::count_if(ops.begin(), ops.end(), [&](const AlignOp& op) { return op.kind == kind; }));
}

TEST(SequenceAlignment, TablesStopAtFourMillionCells) {
    struct Bound {
        std::size_t revised;
        bool paired;
    };
    for (const Bound bound : {Bound{2499, true}, Bound{2500, false}}) {
        SCOPED_TRACE(bound.revised);
        EXPECT_EQ(alignment_table_fits(1599, bound.revised), bound.paired);
        const auto ops = align_large(1599, bound.revised, std::nullopt);
        ASSERT_EQ(ops.size(), bound.paired ? bound.revised : 1599 + bound.revised);
        if (bound.paired) {
            EXPECT_EQ(ops.front(), mod(0, 0));
            EXPECT_EQ(ops[1598], mod(1598, 1598));
            EXPECT_EQ(ops[1599], ins(1599));
        } else {
            // No pairs: every base element deleted, then every revised element inserted.
            EXPECT_EQ(ops.front(), del(0));
            EXPECT_EQ(ops[1598], del(1598));
            EXPECT_EQ(ops[1599], ins(0));
            EXPECT_EQ(ops.back(), ins(bound.revised - 1));
        }
        // The same bound decides whether the middle gets exact anchors at all.
        const auto anchored = align_large(1599, bound.revised, std::pair<std::size_t, std::size_t>{800, 1200});
        EXPECT_EQ(count_kind(anchored, AlignKind::Equal), bound.paired ? 1U : 0U);
    }
    EXPECT_FALSE(alignment_table_fits(SIZE_MAX, 2));
}

TEST(SequenceAlignment, DiagonalPairingHasNoBound) {
    const auto ops = align_large(3000, 3000, std::nullopt);
    ASSERT_EQ(ops.size(), 3000U);
    EXPECT_EQ(count_kind(ops, AlignKind::Modified), 3000U);
}

TEST(WordSetSimilarity, JaccardOfDistinctWords) {
    struct Case {
        const char* a;
        const char* b;
        double expected;
    };
    const Case cases[] = {
        {"a b", "b a a", 1.0},
        {"a b", "b c", 1.0 / 3.0},
        {"", "", 1.0},
        {"  \t ", "", 1.0},
        {"", "word", 0.0},
        {"Cat", "cat", 0.0},
        {"end.", "end", 0.0},
        {"um\xC2\xA0" "dois", "dois um", 1.0},             // no-break space separates words
        {"um\xE3\x80\x80" "dois tr\xC3\xAAs", "um dois", 2.0 / 3.0},  // ideographic space too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_DOUBLE_EQ(word_set_similarity(c.a, c.b), c.expected);
    }
    EXPECT_GE(word_set_similarity("a b", "b c"), kPairingThreshold);
}

}  // namespace
}  // namespace ondrel::docs::compare
