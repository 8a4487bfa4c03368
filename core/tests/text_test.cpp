#include "core/text/case_mapping.hpp"
#include "core/text/quoted.hpp"
#include "core/text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ondrel::text {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Utf8, ValidationFollowsTheWellFormedTable) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"ação", true},
        {"\xF0\x9F\x98\x80", true},        // U+1F600
        {"\xF4\x8F\xBF\xBF", true},        // U+10FFFF
        {"\xED\x9F\xBF", true},            // U+D7FF, just below the surrogates
        {"\xC0\xAF", false},               // overlong "/"
        {"\xE0\x80\xAF", false},           // overlong
        {"\xED\xA0\x80", false},           // surrogate U+D800
        {"\xF4\x90\x80\x80", false},       // above U+10FFFF
        {"\xF0\x9F\x98", false},           // truncated at the end
        {"a\x80", false},                  // lone continuation
        {"\xFF", false},
        {std::string("a\0b", 3), true},    // NUL is a valid character
    };
    for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(Utf8, LossyConversionReplacesEachMaximalSubpart) {
    const std::string R = kReplacement;
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"ação", "ação"},
        {"a\xF0\x9F\x98" "b", "a" + R + "b"},    // one truncated sequence: one replacement
        {"\xFF\xFF", R + R},
        {"\xC0\xAF", R + R},                    // C0 is never a lead byte
        {"\xED\xA0\x80", R + R + R},            // ED A0 is refused at the second byte
        {"\xE2\x82", R},                        // cut-off euro sign at the end
        {"\xE2\x82\xAC\xE2", "€" + R},
        {"\xF1\x80\x41", R + "A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_utf8_lossy(c.bytes), c.text) << c.bytes;
        EXPECT_TRUE(is_valid_utf8(to_utf8_lossy(c.bytes)));
    }
}

TEST(Utf8, EncodesEachLengthAtItsBoundaries) {
    struct Case {
        char32_t code_point;
        std::string bytes;
    };
    const Case cases[] = {
        {U'\0', std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFD, kReplacement},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        std::string out = "a";
        append_utf8(out, c.code_point);
        EXPECT_EQ(out, "a" + c.bytes) << static_cast<std::uint32_t>(c.code_point);
    }
}

TEST(Utf8, CountsCodePoints) {
    EXPECT_EQ(count_code_points(""), 0u);
    EXPECT_EQ(count_code_points("ação"), 4u);
    EXPECT_EQ(count_code_points("e\xCC\x81"), 2u);  // e + combining acute: two code points
    EXPECT_EQ(count_code_points("\xF0\x9F\x98\x80x"), 2u);
}

TEST(Utf8, TrimsUnicodeWhiteSpaceOnly) {
    struct Case {
        std::string text;
        std::string both, start, end;
    };
    const Case cases[] = {
        {"  a b \t\n", "a b", "a b \t\n", "  a b"},
        {"\xC2\xA0" "x" "\xE3\x80\x80", "x", "x\xE3\x80\x80", "\xC2\xA0x"},  // NBSP, ideographic
        {"\xC2\x85" "x" "\xE2\x80\xA8", "x", "x\xE2\x80\xA8", "\xC2\x85x"},  // NEL, line sep.
        // Zero-width space and the byte-order mark are not White_Space.
        {"\xE2\x80\x8Bx\xEF\xBB\xBF", "\xE2\x80\x8Bx\xEF\xBB\xBF", "\xE2\x80\x8Bx\xEF\xBB\xBF",
         "\xE2\x80\x8Bx\xEF\xBB\xBF"},
        {" \xE2\x80\x80\xE2\x80\x8A ", "", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trim(c.text), c.both) << c.text;
        EXPECT_EQ(trim_start(c.text), c.start) << c.text;
        EXPECT_EQ(trim_end(c.text), c.end) << c.text;
    }
}

TEST(Quoted, EscapesWhatDoesNotShowAsItself) {
    struct Case {
        std::string text, quoted;
    };
    const Case cases[] = {
        {"", R"("")"},
        {R"(C:\Users\ana "x".docx)", R"("C:\\Users\\ana \"x\".docx")"},
        {"a\tb\rc\nd", R"("a\tb\rc\nd")"},
        {std::string("a\0b", 3), R"("a\0b")"},
        {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
        {"ação 'sim'", "\"ação 'sim'\""},
        {"a\xC2\x85" "b\xC2\x9F", R"("a\u{85}b\u{9f}")"},            // C1 controls
        {"fatura\xE2\x80\xAExslx.exe", R"("fatura\u{202e}xslx.exe")"},  // right-to-left override
        {"a\xC2\xA0" "b\xE2\x80\xA8" "c", R"("a\u{a0}b\u{2028}c")"},  // no-break space, line separator
        {"\xEE\x80\x80\xF0\x9F\x98\x80", "\"\\u{e000}\xF0\x9F\x98\x80\""},  // private use; emoji kept
        {"e\xCC\x81 \xC3\xA9", "\"e\\u{301} \xC3\xA9\""},  // combining acute; precomposed kept
        {"\xFF\x80ok\xE2\x82", "\"\xFF\x80ok\xE2\x82\""},  // invalid bytes copied as they are
    };
    for (const Case& c : cases) EXPECT_EQ(text::quoted(c.text), c.quoted) << c.text;
}

TEST(Quoted, EchoesOfOutsideTextAreCutAndDefused) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string excerpt, message;
    };
    const Case cases[] = {
        {"curto", 5, R"("curto")", "curto"},
        {"comprido", 5, R"("compr…")", "compr…"},
        {"açãoçãoção", 5, "\"açãoç…\"", "açãoç…"},  // cut by characters, not bytes
        {"a\xE2\x80\xAE" "bc", 8, R"("a\u{202e}bc")", R"(a\u{202e}bc)"},  // override defused in both
        {"x\xE2\x81\xA6y\xE2\x81\xA9", 8, R"("x\u{2066}y\u{2069}")", R"(x\u{2066}y\u{2069})"},
        {"linha 1\nlinha 2", 40, R"("linha 1\nlinha 2")", "linha 1\nlinha 2"},  // a message keeps its lines
        {"e\xCC\x81", 8, R"("e\u{301}")", "e\xCC\x81"},  // a message keeps its combining marks
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::quoted_excerpt(c.text, c.max), c.excerpt) << c.text;
        EXPECT_EQ(text::bounded_message(c.text, c.max), c.message) << c.text;
    }
    EXPECT_EQ(text::quoted_excerpt(std::string(10 << 20, 'x')).size(), 200 + 2 + std::string_view("…").size());
}

TEST(CaseMapping, FullMappingWithoutLocale) {
    struct Case {
        std::string text, lower, upper;
    };
    const Case cases[] = {
        {"Ação Ç", "ação ç", "AÇÃO Ç"},
        {"straße", "straße", "STRASSE"},
        {"ﬁm", "ﬁm", "FIM"},
        {"İstanbul", "i\xCC\x87stanbul", "İSTANBUL"},
        {"ΟΔΟΣ ΣΑ", "οδος σα", "ΟΔΟΣ ΣΑ"},  // final sigma only at the end of a word
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_lower(c.text), c.lower) << c.text;
        EXPECT_EQ(to_upper(c.text), c.upper) << c.text;
    }
}

}  // namespace
}  // namespace ondrel::text
