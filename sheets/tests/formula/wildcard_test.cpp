// The wildcard matchers against the plain recursive matching that tries every split of the text
// at every "*": the same answers on every short pattern and text, without its running time.
#include "sheets/formula/wildcard.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace ondrel::sheets::formula {
namespace {

// Every text of length 0 to `max_length` over the alphabet.
std::vector<std::string> all_texts(std::string_view alphabet, std::size_t max_length) {
    std::vector<std::string> out{""};
    for (std::size_t begin = 0, length = 1; length <= max_length; ++length) {
        const std::size_t end = out.size();
        for (std::size_t i = begin; i < end; ++i) {
            for (char c : alphabet) out.push_back(out[i] + c);
        }
        begin = end;
    }
    return out;
}

std::vector<char32_t> chars(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

// Items against the text from position t: ANY_RUN tries every number of skipped characters.
bool reference_match(std::span<const char32_t> text, std::span<const char32_t> items, bool prefix) {
    if (items.empty()) return prefix || text.empty();
    if (items[0] == kAnyRun) {
        for (std::size_t k = 0; k <= text.size(); ++k) {
            if (reference_match(text.subspan(k), items.subspan(1), prefix)) return true;
        }
        return false;
    }
    if (text.empty()) return false;
    if (items[0] != kAnyOne && items[0] != text[0]) return false;
    return reference_match(text.subspan(1), items.subspan(1), prefix);
}

TEST(Wildcards, LookupPatternsCompileWithTheirEscape) {
    const struct {
        const char* pattern;
        std::vector<char32_t> items;
    } cases[] = {
        {"a~*b", {U'a', U'*', U'b'}},
        {"ab~", {U'a', U'b'}},
        {"~~?", {U'~', kAnyOne}},
        {"*~?", {kAnyRun, U'?'}},
        {"~a", {U'a'}},
        {"é*", {U'é', kAnyRun}},
    };
    for (const auto& c : cases) EXPECT_EQ(compile_pattern(c.pattern), c.items) << c.pattern;
}

TEST(Wildcards, LookupPrefixMatchAgreesWithTryingEverySplit) {
    const auto texts = all_texts("ab*", 5);
    for (const std::string& pattern : all_texts("a*?~", 5)) {
        const auto items = compile_pattern(pattern);
        for (const std::string& text : texts) {
            EXPECT_EQ(pattern_prefix_match(chars(text), items), reference_match(chars(text), items, true))
                << pattern << " on " << text;
        }
    }
}

TEST(Wildcards, CriterionMatchAgreesWithTryingEverySplit) {
    const auto texts = all_texts("aAb", 5);
    for (const std::string& pattern : all_texts("ab*?", 5)) {
        std::vector<char32_t> items = chars(pattern);
        for (char32_t& c : items) c = c == U'*' ? kAnyRun : c == U'?' ? kAnyOne : c;
        for (const std::string& text : texts) {
            std::vector<char32_t> lowered = chars(text);
            for (char32_t& c : lowered) c = c == U'A' ? U'a' : c;
            EXPECT_EQ(wildcard_match(pattern, text), reference_match(lowered, items, false))
                << pattern << " on " << text;
        }
    }
}

TEST(Wildcards, FullLowerCaseMappingOnBothSides) {
    const struct {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"ÁGUA*", "água fria", true},
        {"á?ua", "ÁGUA", true},
        {"i̇*", "İstanbul", true},  // İ lower-cases to i and a combining dot
        {"?stanbul", "İstanbul", false},  // ... which are two characters
        {"??stanbul", "İstanbul", true},
        {"~*", "~x", true},  // "~" is an ordinary character in criteria
        {"~*", "*", false},
        {"a*", "ba", false},  // the whole text must match
    };
    for (const auto& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.text), c.match) << c.pattern << " on " << c.text;
}

// Trying every split at every "*" takes time that grows with a power of the text length; these
// patterns against 10,000 characters would not finish.
TEST(Wildcards, HostilePatternsFinishAtOnce) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "ab";
    std::string stars;
    for (int i = 0; i < 300; ++i) stars += "*a";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(wildcard_match(stars + "*c", text));
    EXPECT_TRUE(wildcard_match(stars + "*", text));
    EXPECT_TRUE(wildcard_match(stars + "b", text));
    EXPECT_FALSE(pattern_prefix_match(chars(text), compile_pattern(stars + "*c")));
    EXPECT_TRUE(pattern_prefix_match(chars(text), compile_pattern(stars + "?")));
    EXPECT_FALSE(pattern_prefix_match(chars(text), compile_pattern(stars + "~*")));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

}  // namespace
}  // namespace ondrel::sheets::formula
