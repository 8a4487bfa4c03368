// The JSON value as code builds and reads it, and the text the writers make of it.
#include "core/text/utf8.hpp"
#include "serde/json.hpp"
#include "serde/number_text.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

namespace ondrel::serde {
namespace {

struct FloatText {
    double value;
    std::string text;
    friend void PrintTo(const FloatText& c, std::ostream* os) { *os << c.text; }
};

class FloatLayout : public testing::TestWithParam<FloatText> {};

TEST_P(FloatLayout, Writes) {
    std::string out;
    append_f64(out, GetParam().value);
    EXPECT_EQ(out, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FloatLayout,
    testing::Values(FloatText{1.0, "1.0"}, FloatText{0.5, "0.5"}, FloatText{100, "100.0"}, FloatText{1e15, "1000000000000000.0"},
                    FloatText{1e16, "1e+16"}, FloatText{1.5e16, "1.5e+16"}, FloatText{0.00001, "0.00001"},
                    FloatText{0.000001, "1e-6"}, FloatText{2.5e-7, "2.5e-7"}, FloatText{12.5, "12.5"},
                    FloatText{0.001, "0.001"}, FloatText{-3.25, "-3.25"}, FloatText{0.0, "0.0"}, FloatText{-0.0, "-0.0"},
                    FloatText{123456789.125, "123456789.125"}, FloatText{9007199254740993.0, "9007199254740992.0"},
                    FloatText{5e-324, "5e-324"}, FloatText{std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
                    FloatText{std::nan(""), "NaN"}, FloatText{-INFINITY, "-inf"}));

// The significant digits and the decimal exponent of the first one, from a number's text.
std::pair<std::string, int> digits_of(std::string_view text) {
    int exponent_part = 0;
    if (const auto e = text.find('e'); e != std::string_view::npos) {
        exponent_part = std::stoi(std::string(text.substr(e + 1)));
        text = text.substr(0, e);
    }
    std::string digits;
    int point = -1;
    for (const char c : text) {
        if (c == '.') point = static_cast<int>(digits.size());
        if (c >= '0' && c <= '9') digits += c;
    }
    if (point < 0) point = static_cast<int>(digits.size());
    std::size_t lead = 0;
    while (lead + 1 < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return {digits, point - static_cast<int>(lead) - 1 + exponent_part};
}

// Values with few decimals take a fast path; its digits must be the shortest that read back, as
// the general algorithm (std::to_chars) finds them.
TEST(FloatLayout, FewDecimalsGiveTheShortestDigits) {
    std::uint64_t state = 0x853C49E6748FEA9Bull;
    for (int i = 0; i < 200000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const int k = static_cast<int>((state >> 33) % 10);
        const std::uint64_t limit = i % 3 == 0 ? (std::uint64_t{1} << 53) : 100000000;
        const double value = static_cast<double>((state >> 7) % limit) / std::pow(10.0, k) * ((state & 1) ? -1 : 1);
        if (value == 0) continue;
        std::string ours;
        append_f64(ours, value);
        char general[64];
        const auto end = std::to_chars(general, general + sizeof general, value, std::chars_format::scientific).ptr;
        ASSERT_EQ(digits_of(ours), digits_of({general, static_cast<std::size_t>(end - general)})) << ours;
    }
}

TEST(JsonWrite, NotFiniteFloatsAreNull) {
    EXPECT_EQ(to_json_text(Json::array({Json(std::nan("")), Json(INFINITY), Json(-INFINITY)})), "[null,null,null]");
}

TEST(JsonWrite, EscapesOnlyWhatItMust) {
    EXPECT_EQ(to_json_text(Json("q\"b\\t\tn\nc\x01 e\x1f é\x7f/")), R"("q\"b\\t\tn\nc\u0001 e\u001f é)"
                                                                      "\x7f"
                                                                      R"(/")");
    EXPECT_EQ(to_json_text(Json(std::string("a\0b", 3))), R"("a\u0000b")");
}

TEST(JsonWrite, TextThatIsNotUtf8BecomesReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        std::string in, out;
    } cases[] = {
        {"Jos\xE9 (Latin-1)", "Jos" + fffd + " (Latin-1)"},
        {"\x80\xBF", fffd + fffd},                                   // stray continuation bytes
        {"\xC0\xAF", fffd + fffd},                                   // overlong '/'
        {"\xED\xA0\x80", fffd + fffd + fffd},                        // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},            // past U+10FFFF
        {"abcdefgh\xE2\x82", "abcdefgh" + fffd + fffd},              // cut at the end, after a fast run
        {"\xFF\"x", fffd + "\\\"x"},                                // followed by an escape
        {"é€😀 中文 valid", "é€😀 中文 valid"},                          // well-formed, kept as is
    };
    for (const auto& c : cases) {
        const std::string written = to_json_text(Json(c.in));
        EXPECT_EQ(written, "\"" + c.out + "\"") << c.in;
        EXPECT_TRUE(text::is_valid_utf8(written)) << c.in;
        auto back = parse_json(written);
        ASSERT_TRUE(back) << c.in;
        // Keys are text too.
        EXPECT_TRUE(text::is_valid_utf8(to_json_text(Json::object({{c.in, 1}})))) << c.in;
    }
}

TEST(JsonWrite, Integers) {
    EXPECT_EQ(to_json_text(Json::array({Json(0), Json(-1), Json(std::numeric_limits<std::int64_t>::min()),
                                        Json(std::numeric_limits<std::uint64_t>::max())})),
              "[0,-1,-9223372036854775808,18446744073709551615]");
}

TEST(JsonWrite, Pretty) {
    const Json value = Json::object({{"b", Json::array({Json(1), Json::array()})}, {"a", Json::object()}});
    EXPECT_EQ(to_json_text_pretty(value), "{\n  \"a\": {},\n  \"b\": [\n    1,\n    []\n  ]\n}");
    EXPECT_EQ(to_json_text_pretty(Json::array()), "[]");
}

TEST(JsonValue, KindsAndCheckedAccess) {
    EXPECT_EQ(Json().kind(), JsonKind::Null);
    EXPECT_EQ(Json(true).kind(), JsonKind::Bool);
    EXPECT_EQ(Json(7).kind(), JsonKind::UInt);
    EXPECT_EQ(Json(-7).kind(), JsonKind::NegInt);
    EXPECT_EQ(Json(7u).kind(), JsonKind::UInt);
    EXPECT_EQ(Json(7.0).kind(), JsonKind::Float);
    EXPECT_EQ(Json("x").kind(), JsonKind::String);

    EXPECT_EQ(Json(7).get_f64(), 7.0);
    EXPECT_EQ(Json(-7).get_i64(), -7);
    EXPECT_EQ(Json(-7).get_u64(), std::nullopt);
    EXPECT_EQ(Json(std::numeric_limits<std::uint64_t>::max()).get_i64(), std::nullopt);
    EXPECT_EQ(Json(7.0).get_u64(), std::nullopt);
    EXPECT_EQ(Json("7").get_f64(), std::nullopt);
    EXPECT_EQ(Json(false).get_bool(), false);
    EXPECT_EQ(Json(1).get_bool(), std::nullopt);
    EXPECT_EQ(Json("abc").get_string(), "abc");
}

TEST(JsonValue, StringsShortAndLong) {
    for (std::size_t n : {0u, 1u, 14u, 15u, 100u, 100000u}) {
        const std::string text(n, 'x');
        Json v(text);
        EXPECT_EQ(v.as_string(), text);
        Json copy = v;
        Json moved = std::move(v);
        EXPECT_EQ(copy.as_string(), text);
        EXPECT_EQ(moved.as_string(), text);
        EXPECT_TRUE(v.is_null());  // NOLINT(bugprone-use-after-move): moving leaves null
    }
}

TEST(JsonValue, SortedObjectSetFindErase) {
    Json o = Json::object();
    o.set("b", 1);
    o.set("a", 2);
    o.set("c", 3);
    o.set("b", 4);
    EXPECT_EQ(to_json_text(o), R"({"a":2,"b":4,"c":3})");
    ASSERT_NE(o.find("c"), nullptr);
    EXPECT_EQ(*o.find("c"), Json(3));
    EXPECT_EQ(o.find("d"), nullptr);
    EXPECT_TRUE(o["d"].is_null());
    EXPECT_TRUE(Json(5)["a"].is_null());
    EXPECT_TRUE(o.erase("a"));
    EXPECT_FALSE(o.erase("a"));
    EXPECT_EQ(to_json_text(o), R"({"b":4,"c":3})");
}

TEST(JsonValue, AsWrittenObjectKeepsOrder) {
    Json o = Json::object_as_written();
    o.push_member("z", 1);
    o.push_member("a", 2);
    o.push_member("z", 3);
    EXPECT_EQ(*o.find("z"), Json(3));
    o.set("z", 4);  // replaces the last occurrence
    EXPECT_EQ(to_json_text(o), R"({"z":1,"a":2,"z":4})");
    o.sort_keys();
    EXPECT_TRUE(o.keys_sorted());
    EXPECT_EQ(to_json_text(o), R"({"a":2,"z":4})");
}

TEST(JsonValue, EqualityIgnoresObjectOrderButNotNumberForm) {
    const auto sorted = parse_json(R"({"a":1,"b":[1,2]})");
    const auto written = parse_json(R"({"b":[1,2],"a":0,"a":1})", {.keep_text_order = true});
    ASSERT_TRUE(sorted && written);
    EXPECT_EQ(*sorted, *written);
    EXPECT_NE(Json(1), Json(1.0));
    EXPECT_NE(Json::array({Json(1)}), Json::array({Json(1), Json(2)}));
}

TEST(JsonValue, ArraysGrowAndCopyDeeply) {
    Json a = Json::array();
    for (int i = 0; i < 1000; ++i) a.push_back(Json::object({{"i", Json(i)}}));
    Json b = a;
    b[999].set("i", -1);
    EXPECT_EQ(a.size(), 1000u);
    EXPECT_EQ(a[999]["i"], Json(999));
    EXPECT_EQ(b[999]["i"], Json(-1));
    a = b;
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace ondrel::serde
