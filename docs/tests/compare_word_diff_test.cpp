// The word-level diff: tokens, the runs it rebuilds, white-space absorption and its size bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docs/compare/word_diff.hpp"

namespace ondrel::docs::compare {
namespace {

// A run as the tests read it: "=" plain, "-" deleted, "+" inserted, then the text.
std::vector<std::string> shown(const std::vector<docs::Run>& runs) {
    std::vector<std::string> out;
    for (const docs::Run& run : runs) {
        const char* mark = !run.revision ? "=" : run.revision->type == RevisionType::Deletion ? "-" : "+";
        out.push_back(mark + run.text);
    }
    return out;
}

const RevisionStamp kDiffStamp{.author = "Revisora", .timestamp = "2026-03-14T09:26:53Z"};

TEST(WordDiff, SplitsIntoAlternatingTokens) {
    struct Case {
        std::string text;
        std::vector<std::string_view> tokens;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"one", {"one"}},
        {"  lead and trail ", {"  ", "lead", " ", "and", " ", "trail", " "}},
        {"a\xC2\xA0\tb", {"a", "\xC2\xA0\t", "b"}},
        {"fim.\nnovo", {"fim.", "\n", "novo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(split_word_tokens(c.text), c.tokens);
    }
}

TEST(WordDiff, RebuildsRunsWordByWord) {
    struct Case {
        const char* base;
        const char* revised;
        std::vector<std::string> runs;
    };
    const std::vector<Case> cases = {
        {"", "", {}},
        {"   ", "   ", {"=   "}},
        {"same text", "same text", {"=same text"}},
        {"", "all new", {"+all new"}},
        {"all gone", "", {"-all gone"}},
        {"the black cat", "the white cat", {"=the ", "-black", "+white", "= cat"}},
        {"one two three four", "one five six four", {"=one ", "-two three", "+five six", "= four"}},
        {"one two three four", "one four", {"=one ", "-two three ", "=four"}},
        {"one four", "one two three four", {"=one ", "+two three ", "=four"}},
        {"Cat sat", "cat sat", {"-Cat", "+cat", "= sat"}},
        {"the end.", "the end", {"=the ", "-end.", "+end"}},
        // Deletion first when a base token could go as cheaply as a revised one comes.
        {"a", "b", {"-a", "+b"}},
        // Spaces between a pure deletion and a pure insertion in separate stretches stay plain.
        {"a x b", "a b y", {"=a ", "-x ", "=b", "+ y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " -> " + c.revised);
        EXPECT_EQ(shown(diff_text_runs(c.base, c.revised, kDiffStamp)), c.runs);
    }
}

TEST(WordDiff, MarksCarryTheStampAndNoFormatting) {
    const auto runs = diff_text_runs("old word", "new word", kDiffStamp);
    ASSERT_EQ(runs.size(), 3U);
    for (const docs::Run& run : runs) {
        EXPECT_FALSE(run.bold || run.italic || run.font_family || run.size);
        if (run.revision) {
            EXPECT_EQ(run.revision->author, "Revisora");
            EXPECT_EQ(run.revision->timestamp_utc, "2026-03-14T09:26:53Z");
        }
    }
    const auto unstamped = diff_text_runs("a", "b", RevisionStamp{.author = "X"});
    ASSERT_EQ(unstamped.size(), 2U);
    EXPECT_EQ(unstamped[0].revision, (Revision{.type = RevisionType::Deletion, .author = "X"}));
    EXPECT_EQ(unstamped[1].revision, (Revision{.type = RevisionType::Insertion, .author = "X"}));
}

std::string words(std::size_t count, const std::string& changed_last) {
    std::string text;
    for (std::size_t k = 0; k + 1 < count; ++k) text += "w" + std::to_string(k) + " ";
    return text + changed_last;
}

TEST(WordDiff, LongTextsPastTheBoundBecomeOneReplacement) {
    // 1,000 words are 1,999 tokens: a 2,000 x 2,000 table still fits; one word more does not.
    const auto fine = diff_text_runs(words(1000, "old"), words(1000, "new"), kDiffStamp);
    EXPECT_EQ(shown(fine), (std::vector<std::string>{"=" + words(1000, ""), "-old", "+new"}));
    const auto coarse = diff_text_runs(words(1001, "old"), words(1001, "new"), kDiffStamp);
    EXPECT_EQ(shown(coarse), (std::vector<std::string>{"-" + words(1001, "old"), "+" + words(1001, "new")}));
}

}  // namespace
}  // namespace ondrel::docs::compare
