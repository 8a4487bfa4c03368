#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/pdf_export/pdf_primitives.hpp"
#include "render/pdf_export/svg_path.hpp"

namespace ondrel::render::pdf {
namespace {

TEST(PdfNumber, ThreeDecimalsTiesToEvenNoExponent) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1, "1"}, {0.5, "0.5"}, {2.0 / 3.0, "0.667"}, {0.0004, "0"}, {-0.0004, "0"}, {-1.25, "-1.25"},
        {1234567.0001, "1234567"}, {100, "100"}, {-0.0, "0"}, {-0.0001, "0"}, {0.0625, "0.062"},
        {1.0005, "1"}, {std::nan(""), "0"}, {std::numeric_limits<double>::infinity(), "0"},
        {-std::numeric_limits<double>::infinity(), "0"}, {10, "10"}, {-3, "-3"}, {0.1, "0.1"},
        {-0.0015, "-0.002"}, {2.0005, "2.001"}, {0.0125, "0.013"}, {-7.1004, "-7.1"}, {123.4567, "123.457"},
        {1e12 + 0.25, "1000000000000.25"}, {0.9996, "1"}, {-0.9996, "-1"}, {0.0006, "0.001"},
    };
    for (const Case& c : cases) EXPECT_EQ(pdf_number(c.value), c.text) << c.value;
    const std::string big = pdf_number(1e300);
    EXPECT_EQ(big.size(), 301u);
    EXPECT_EQ(big.find_first_not_of("0123456789"), std::string::npos);
}

TEST(PdfLiteralString, EscapesParenthesesBackslashAndNonPrintables) {
    EXPECT_EQ(pdf_literal_string("a(b)c"), "(a\\(b\\)c)");
    EXPECT_EQ(pdf_literal_string("\\"), "(\\\\)");
    EXPECT_EQ(pdf_literal_string(std::string("\t\xE9", 2)), "(\\011\\351)");
    EXPECT_EQ(pdf_literal_string(""), "()");
}

TEST(EncodeWinAnsi, MapsCodePage1252AndFlagsReplacements) {
    struct Case {
        const char* utf8;
        std::string bytes;
        bool replaced;
    };
    const Case cases[] = {
        {"\u00E9", "\xE9", false},   {"\t", "?", true},          {"\u20AC", "\x80", false},
        {"\u2019\u2014", "\x92\x97", false}, {"\u05D0", "?", true}, {"a\x7F", "a?", true},
        {"\u0178", "\x9F", false},   {"\xFF", "?", true},        {"A~ \u00A0", "A~ \xA0", false},
    };
    for (const Case& c : cases) {
        const WinAnsiText out = encode_winansi(c.utf8);
        EXPECT_EQ(out.bytes, c.bytes) << c.utf8;
        EXPECT_EQ(out.replaced, c.replaced) << c.utf8;
    }
}

TEST(PdfStreamObject, LengthExtraAndObjectNumbers) {
    EXPECT_EQ(pdf_stream_object("", ""), "<< /Length 0 >>\nstream\n\nendstream");
    EXPECT_EQ(pdf_stream_object(" /Type /X", "abc"), "<< /Length 3 /Type /X >>\nstream\nabc\nendstream");
    ObjectTable table;
    EXPECT_EQ(push_pdf_object(table, "a"), 1u);
    EXPECT_EQ(push_pdf_object(table, "b"), 2u);
    EXPECT_EQ(table[1], "b");
}

TEST(SvgPathToPdf, CommandsAndErrors) {
    struct Case {
        const char* data;
        bool ok;
        const char* out;
    };
    const Case cases[] = {
        {"", true, ""},
        {" ,\t\n", true, ""},
        {"10 10", false, ""},
        {"M 10 10 20 20", true, "10 10 m\n20 20 l\n"},
        {"m 10 10 20 20", true, "10 10 m\n30 30 l\n"},
        {"L 1 1", false, ""},
        {"Z", true, ""},
        {"M0 0 Z 5 5", false, "0 0 m\nh\n"},
        {"M0 0 Q 3 3 6 0", true, "0 0 m\n2 2 4 2 6 0 c\n"},
        {"M0 0 A 0 5 0 0 1 10 0", true, "0 0 m\n0 0 10 0 10 0 c\n"},
        {"M0 0 B 1 1", false, "0 0 m\n"},
        {"M0 0 e 1 1", false, "0 0 m\n"},
        {"M1-2L.5.5", true, "1 -2 m\n0.5 0.5 l\n"},
        {"M0 0 H 5 V 7 h 1 v -2", true, "0 0 m\n5 0 l\n5 7 l\n6 7 l\n6 5 l\n"},
        {"M0 0 C 1 1 2 2 3 3 S 5 5 6 6", true, "0 0 m\n1 1 2 2 3 3 c\n4 4 5 5 6 6 c\n"},
        {"M0 0 Q 1 1 2 0 T 4 0", true, "0 0 m\n0.667 0.667 1.333 0.667 2 0 c\n2.667 -0.667 3.333 -0.667 4 0 c\n"},
        {"M1e1 2E-1", true, "10 0.2 m\n"},
        {"M1e 2", false, ""},
        {"M 5.", false, ""},
        {"M .", false, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(svg_path_to_pdf(c.data, 0, 0, out), c.ok) << c.data;
        EXPECT_EQ(out, c.out) << c.data;
    }
}

int curve_count(const std::string& ops) {
    int n = 0;
    for (std::size_t at = 0; (at = ops.find(" c\n", at)) != std::string::npos; ++at) ++n;
    return n;
}

TEST(SvgPathToPdf, ArcsBecomeOneToFourCurves) {
    std::string half;
    ASSERT_TRUE(svg_path_to_pdf("M0 0 A 5 5 0 0 1 10 0", 0, 0, half));
    EXPECT_EQ(curve_count(half), 2);
    EXPECT_NE(half.find(" 10 0 c\n"), std::string::npos);

    std::string full;  // nearly a full turn: the large arc flag keeps it under four quarters
    ASSERT_TRUE(svg_path_to_pdf("M0 0 A 10 10 0 1 0 0.01 0", 0, 0, full));
    EXPECT_EQ(curve_count(full), 4);

    // Radii too small for the end points are scaled until the arc just fits: a half circle.
    std::string small;
    ASSERT_TRUE(svg_path_to_pdf("M0 0 A 1 1 0 0 1 10 0", 0, 0, small));
    EXPECT_EQ(curve_count(small), 2);
    EXPECT_NE(small.find(" 5 -5 c\n"), std::string::npos) << small;

    std::string flags;  // flags written together with the next number
    ASSERT_TRUE(svg_path_to_pdf("M0 0 A10 10 0 1120 20", 0, 0, flags));
    EXPECT_NE(flags.find(" 20 20 c\n"), std::string::npos) << flags;

    std::string offset;
    ASSERT_TRUE(svg_path_to_pdf("M1 2 L3 4", 10, 20, offset));
    EXPECT_EQ(offset, "11 22 m\n13 24 l\n");
}

}  // namespace
}  // namespace ondrel::render::pdf
