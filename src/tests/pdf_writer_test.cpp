// The PDF writer and the text helpers of the standard-font export: exact file bytes, number
// formatting, content operators, WinAnsi encoding, Helvetica widths, word wrap and colour texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/pdf_export/pdf_writer.hpp"
#include "src/pdf_export/text_metrics.hpp"

namespace ondrel::app::pdf_export {
namespace {

// The content stream of the single page of a written file.
std::string page_content(const std::string& file) {
    const auto begin = file.find("stream\n", file.rfind(" 0 obj\n<< /Length ")) + 7;
    return file.substr(begin, file.find("endstream", begin) - begin);
}

TEST(PdfWriter, EmptyPageListIsOneA4PageByteForByte) {
    const std::string expected = std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") +
        "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
        "2 0 obj\n<< /Type /Pages /Kids [7 0 R] /Count 1 >>\nendobj\n"
        "3 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n"
        "4 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>\nendobj\n"
        "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Oblique /Encoding /WinAnsiEncoding >>\nendobj\n"
        "6 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-BoldOblique /Encoding /WinAnsiEncoding >>\n"
        "endobj\n"
        "7 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R /F2 4 0 R "
        "/F3 5 0 R /F4 6 0 R >> >> /Contents 8 0 R >>\nendobj\n"
        "8 0 obj\n<< /Length 0 >>\nstream\nendstream\nendobj\n"
        "xref\n0 9\n0000000000 65535 f \n0000000015 00000 n \n0000000064 00000 n \n0000000121 00000 n \n"
        "0000000218 00000 n \n0000000320 00000 n \n0000000425 00000 n \n0000000534 00000 n \n0000000690 00000 n \n"
        "trailer\n<< /Size 9 /Root 1 0 R >>\nstartxref\n738\n%%EOF";
    EXPECT_EQ(write_pdf_document({}, {}), expected);
}

TEST(PdfWriter, TwoPagesAndOneImageNumberTheirObjects) {
    std::vector<PdfPage> pages(2);
    pages[0].width = 612;
    pages[0].height = 792;
    pages[1].width = 595.276;
    pages[0].ops.emplace_back(ImageOp{0, 10, 20, 30, 40});
    const PdfImage image{"JPEGDATA", 4, 2, PdfImageFilter::Dct, 1};
    const auto file = write_pdf_document(pages, {image});

    EXPECT_NE(file.find("/Kids [8 0 R 9 0 R] /Count 2"), std::string::npos);
    EXPECT_NE(file.find("7 0 obj\n<< /Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray "
                        "/BitsPerComponent 8 /Filter /DCTDecode /Length 8 >>\nstream\nJPEGDATA\nendstream"),
              std::string::npos);
    EXPECT_NE(file.find("8 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << "
                        "/F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R >> /XObject << /Im0 7 0 R >> >> /Contents 10 0 R"),
              std::string::npos);
    EXPECT_NE(file.find("[0 0 595.28 842]"), std::string::npos);
    EXPECT_NE(file.find("/XObject << /Im0 7 0 R >> >> /Contents 11 0 R"), std::string::npos);
    EXPECT_NE(file.find("q 30 0 0 40 10 20 cm /Im0 Do Q\n"), std::string::npos);
    EXPECT_NE(file.find("trailer\n<< /Size 12 /Root 1 0 R >>"), std::string::npos);
    EXPECT_NE(file.back(), '\n');

    // Every cross-reference entry is 20 bytes and points at the start of its object.
    const auto xref = file.rfind("xref\n0 12\n");
    ASSERT_NE(xref, std::string::npos);
    EXPECT_NE(file.find("startxref\n" + std::to_string(xref) + "\n%%EOF"), std::string::npos);
    const auto table = xref + 10;
    EXPECT_EQ(file.substr(table, 20), "0000000000 65535 f \n");
    for (int n = 1; n <= 11; ++n) {
        const auto entry = file.substr(table + 20 * static_cast<std::size_t>(n), 20);
        ASSERT_EQ(entry.substr(10), " 00000 n \n");
        const auto offset = std::stoull(entry.substr(0, 10));
        EXPECT_EQ(file.compare(offset, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0) << n;
    }
}

TEST(PdfWriter, ImageFiltersAndColourSpaces) {
    const std::vector<PdfImage> images = {
        {"a", 3, 1, PdfImageFilter::FlatePredicted, 3},
        {"b", 2, 2, PdfImageFilter::Flate, 3},
    };
    const auto file = write_pdf_document({}, images);
    EXPECT_NE(file.find("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << /Predictor "
                        "15 /Colors 3 /BitsPerComponent 8 /Columns 3 >> /Length 1 >>"),
              std::string::npos);
    EXPECT_NE(file.find("/Filter /FlateDecode /Length 1 >>"), std::string::npos);
    EXPECT_NE(file.find("/XObject << /Im0 7 0 R /Im1 8 0 R >>"), std::string::npos);
}

TEST(PdfWriter, FormatsNumbersWithAtMostTwoDecimals) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {595, "595"},   {12.5, "12.5"},  {0.333, "0.33"},  {72.004, "72"},
        {-3.25, "-3.25"}, {-0.001, "-0"}, {-0.004, "-0"},  {0, "0"},
        {std::nan(""), "0"}, {std::numeric_limits<double>::infinity(), "0"}, {1e6, "1000000"}, {0.1, "0.1"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_pdf_number(c.value), c.text) << c.value;
}

TEST(PdfWriter, TranslatesEachOperation) {
    const PdfColor red{1, 0, 0};
    const PdfColor blue{0, 0, 1};
    const struct {
        PdfOp op;
        const char* content;
    } cases[] = {
        {FillRectOp{1, 2, 3, 4, red}, "1 0 0 rg 1 2 3 4 re f\n"},
        {StrokeRectOp{1, 2, 3, 4, blue, 0.7}, "0 0 1 RG 0.7 w 1 2 3 4 re S\n"},
        {TextOp{"a(b)c\\d\tz", 50, 812.5, 9, {0.35, 0.35, 0.35}, StandardFont::HelveticaBold},
         "BT /F2 9 Tf 0.35 0.35 0.35 rg 50 812.5 Td (a\\(b\\)c\\\\d z) Tj ET\n"},
        {TextOp{"", 0, 0, 11, {}, StandardFont::HelveticaBoldOblique}, "BT /F4 11 Tf 0 0 0 rg 0 0 Td () Tj ET\n"},
        {TextOp{"\u20ac\u4e2d\u00e9", std::nan(""), 1, 10, {}, StandardFont::Helvetica},
         "BT /F1 10 Tf 0 0 0 rg 0 1 Td (\x80?\xE9) Tj ET\n"},
        {PathOp{red, std::nullopt, 1, std::nullopt, {{0, 0}, {1, 0}, {1, 1}}, true}, "q 1 0 0 rg 0 0 m 1 0 l 1 1 l h f Q\n"},
        {PathOp{red, blue, 2, std::nullopt, {{0, 0}, {5, 5}}, false}, "q 1 0 0 rg 0 0 1 RG 2 w 0 0 m 5 5 l B Q\n"},
        {PathOp{std::nullopt, blue, 0.5, std::pair{3.0, 1.5}, {{0, 0}, {5, 5}}, false},
         "q 0 0 1 RG 0.5 w [3 1.5] 0 d 0 0 m 5 5 l S Q\n"},
        {PathOp{red, blue, 1, std::nullopt, {}, true}, ""},
        // An image operation whose image does not exist is left out: "/Im0 Do" would be invalid.
        {ImageOp{0, 1, 2, 3, 4}, ""},
    };
    for (const auto& c : cases) {
        PdfPage page;
        page.ops.push_back(c.op);
        EXPECT_EQ(page_content(write_pdf_document({page}, {})), c.content) << c.content;
    }
}

TEST(PdfText, WinAnsiCodes) {
    const struct {
        std::uint32_t code_point;
        std::uint8_t byte;
    } cases[] = {
        {'A', 0x41}, {0xE9, 0xE9}, {0x20AC, 0x80}, {0x2014, 0x97}, {0x153, 0x9C},
        {0x80, 0x3F}, {0x7F, 0x3F}, {0x4E2D, 0x3F}, {0x2122, 0x99}, {0xA0, 0xA0},
    };
    for (const auto& c : cases) EXPECT_EQ(win_ansi_code(c.code_point), c.byte) << c.code_point;
    EXPECT_EQ(encode_pdf_text("\n"), " ");
    EXPECT_EQ(encode_pdf_text("\\"), "\\\\");
    EXPECT_TRUE(fits_win_ansi("Ação — “ok” €"));
    EXPECT_FALSE(fits_win_ansi("Ελλάδα"));
}

TEST(PdfText, MeasuresWithTheHelveticaTables) {
    EXPECT_DOUBLE_EQ(text_width("Hello", 10, false), 22.78);
    EXPECT_DOUBLE_EQ(text_width("Hello", 10, true), 24.45);
    EXPECT_DOUBLE_EQ(text_width("\t", 10, false), text_width(" ", 10, false));
    EXPECT_DOUBLE_EQ(text_width("\u0081", 1000, false), 556);
    EXPECT_DOUBLE_EQ(text_width("\u4e2d", 1000, true), 611);
    EXPECT_DOUBLE_EQ(text_width("\u00ff", 1000, true), 556);
}

TEST(PdfText, WrapsWordsGreedily) {
    using Lines = std::vector<std::string>;
    const double ab = text_width("ab", 10, false);
    const struct {
        const char* text;
        double max_width;
        Lines lines;
    } cases[] = {
        {"", 100, {""}},
        {"a b", 1000, {"a b"}},
        {"a b", 0, {"a", "b"}},
        {"a  b", 1000, {"a  b"}},
        {"ab ab", ab, {"ab", "ab"}},
        {"ab ab", text_width("ab ab", 10, false), {"ab ab"}},
        // The long word is cut; its last piece is joined by the next word when it fits.
        {"x abababab a", text_width("abab", 10, false), {"x", "abab", "abab", "a"}},
        {"x abababa i", text_width("abab", 10, false), {"x", "abab", "aba i"}},
    };
    for (const auto& c : cases) EXPECT_EQ(wrap_words(c.text, c.max_width, 10, false), c.lines) << c.text;
    EXPECT_EQ(wrap_words("ab", std::nan(""), 10, false), (Lines{"a", "b"}));
}

TEST(PdfText, ParsesColourTexts) {
    const auto orange = PdfColor{1, 128 / 255.0, 0};
    const struct {
        const char* text;
        std::optional<PdfColor> colour;
    } cases[] = {
        {"#ff8000", orange}, {"##ff8000", orange}, {"80ff8000", orange}, {"FF8000", orange},
        {"fff", std::nullopt}, {"gg0000", std::nullopt}, {"", std::nullopt}, {"auto", std::nullopt},
        {"ff80\u00e9", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_pdf_color(c.text), c.colour) << c.text;
}

TEST(PdfText, FormatsBrazilianNumbers) {
    const struct {
        double value;
        unsigned decimals;
        bool grouping;
        const char* text;
    } cases[] = {
        {1000, 0, true, "1.000"}, {100, 0, true, "100"}, {1234.5, 2, false, "1234,50"},
        {1234567.891, 2, true, "1.234.567,89"}, {0.5, 2, true, "0,50"}, {999, 0, true, "999"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_grouped_number(c.value, c.decimals, c.grouping), c.text);
}

}  // namespace
}  // namespace ondrel::app::pdf_export
