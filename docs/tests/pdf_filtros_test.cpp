// Stream filters: each decoder's vectors, damaged input, the chain with its parameters, the image
// filters that stop decoding, the predictors and the size caps.
#include <gtest/gtest.h>

#include "docs/pdf/tipos.hpp"
#include "docs/tests/pdf_test_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::parsed;

PdfResult<DecodedStream> decode(std::string_view dict_text, std::string_view raw, PdfBudget* budget = nullptr) {
    const PdfObject dict = parsed(dict_text);
    return decode_stream_filters(*dict.as_dict(), raw, budget);
}

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

TEST(PdfFilters, TextAndRunLengthDecodersMatchTheirVectors) {
    struct Case {
        std::string_view filter;
        std::string raw;
        std::string expected;
    };
    const Case cases[] = {
        {"/ASCIIHexDecode", "4 1 4>", "\x41\x40"},
        {"/AHx", "616263", "abc"},
        {"/AHx", "6x1 6\n2>6364", "ab"},
        {"/ASCII85Decode", "87cURDZ", "Hello"},
        {"/A85", "<~87cURDZ~>", "Hello"},
        {"/A85", "z", std::string(4, '\0')},
        {"/A85", "87cURDzZ~>", "Hello"},  // a z inside a group is skipped
        {"/A85", "87cUR8", "Hell"},       // a lone last digit adds nothing
        {"/RunLengthDecode", bytes({0xFE, 0x41, 0x80}), "AAA"},
        {"/RL", bytes({0x02, 0x61, 0x62, 0x63}), "abc"},
        {"/RL", bytes({0x00, 0x61, 0xFF}), "a"},          // a repeat with no byte after it
        {"/RL", bytes({0x05, 0x61, 0x62}), "ab"},          // a literal run cut short
        {"/RL", bytes({0x80, 0x61, 0x62}), ""},
    };
    for (const auto& c : cases) {
        auto result = decode("<< /Filter " + std::string(c.filter) + " >>", c.raw);
        ASSERT_TRUE(result.has_value()) << c.filter << " " << c.raw;
        EXPECT_EQ(result->data, c.expected) << c.filter << " " << c.raw;
        EXPECT_FALSE(result->pending_filter.has_value());
    }
}

TEST(PdfFilters, InflateKeepsWhatDecodedAndRetriesRawDeflate) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "linha " + std::to_string(i) + "\n";
    const std::string zlib = testing::zlib_compress(text);
    struct Case {
        std::string name;
        std::string raw;
        std::string expected;
    };
    const Case cases[] = {
        {"zlib", zlib, text},
        {"raw deflate", testing::raw_deflate(text), text},
        {"empty", "", ""},
        {"bad trailer", zlib.substr(0, zlib.size() - 4) + "XXXX", text},
        {"garbage", "not deflate at all", ""},
    };
    for (const auto& c : cases) {
        auto result = decode("<< /Filter /FlateDecode >>", c.raw);
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(result->data, c.expected) << c.name;
    }
    // Cut in the middle: a prefix of the text, and not nothing.
    auto cut = decode("<< /Filter /Fl >>", std::string_view(zlib).substr(0, zlib.size() / 2));
    ASSERT_TRUE(cut.has_value());
    EXPECT_GT(cut->data.size(), 0u);
    EXPECT_LT(cut->data.size(), text.size());
    EXPECT_EQ(cut->data, text.substr(0, cut->data.size()));
}

TEST(PdfFilters, LzwDecodesWithAndWithoutEarlyChange) {
    // The example of the PDF reference for "-----A---B" (early change).
    const std::string example = bytes({0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01});
    auto decoded = decode("<< /Filter /LZWDecode >>", example);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->data, "-----A---B");
    // Without the end-of-data code: what decoded so far.
    auto cut = decode("<< /Filter /LZW >>", example.substr(0, 6));
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->data, std::string("-----A---B").substr(0, cut->data.size()));
    EXPECT_GT(cut->data.size(), 0u);
    // Long inputs from an independent encoder are in the interop tests.
}

TEST(PdfFilters, ChainsApplyParametersByPosition) {
    // Columns 5, PNG Up rows: [2 1 1 1 1 1 | 2 1 1 1 1 1] gives 1 1 1 1 1, 2 2 2 2 2.
    const std::string rows = bytes({2, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1});
    const std::string flated = testing::zlib_compress(rows);
    // ASCII85 of the deflated rows, written by a tiny encoder here.
    std::string a85;
    for (std::size_t i = 0; i < flated.size(); i += 4) {
        std::uint32_t v = 0;
        const std::size_t n = std::min<std::size_t>(4, flated.size() - i);
        for (std::size_t k = 0; k < 4; ++k) v = v * 256 + (k < n ? static_cast<unsigned char>(flated[i + k]) : 0);
        char group[5];
        for (int k = 4; k >= 0; --k) {
            group[k] = static_cast<char>('!' + v % 85);
            v /= 85;
        }
        a85.append(group, n + 1);
    }
    a85 += "~>";
    const std::string predicted = bytes({1, 1, 1, 1, 1, 2, 2, 2, 2, 2});
    struct Case {
        std::string dict;
        std::string expected;
    };
    const Case cases[] = {
        {"<< /Filter [/ASCII85Decode /FlateDecode] /DecodeParms [null << /Predictor 12 /Columns 5 >>] >>", predicted},
        {"<< /Filter [/A85 /Fl] /DecodeParms << /Predictor 12 /Columns 5 >> >>", rows},
        {"<< /F [/A85 /Fl] /DP [null << /Predictor 12 /Columns 5 >>] >>", predicted},
        {"<< /Filter [/A85 /Crypt /Fl] /DecodeParms [null null << /Predictor 15 /Columns 5 >>] >>", predicted},
        {"<< /Filter [/A85 1 /Fl] /DecodeParms [null << /Predictor 12 /Columns 5 >>] >>", predicted},
    };
    for (const auto& c : cases) {
        auto result = decode(c.dict, a85);
        ASSERT_TRUE(result.has_value()) << c.dict;
        EXPECT_EQ(result->data, c.expected) << c.dict;
    }
}

TEST(PdfFilters, ImageFiltersStopTheChainAndUnknownFiltersFail) {
    const std::string jpeg = "\xFF\xD8 jpeg bytes";
    const std::string flated = testing::zlib_compress(jpeg);
    auto stop = decode("<< /Filter [/FlateDecode /DCTDecode] >>", flated);
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->data, jpeg);
    EXPECT_EQ(stop->pending_filter, "DCTDecode");
    auto first = decode("<< /Filter [/DCTDecode /FlateDecode] >>", flated);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->data, flated);
    EXPECT_EQ(first->pending_filter, "DCTDecode");
    for (std::string_view filter : {"JPXDecode", "CCITTFaxDecode", "CCF", "JBIG2Decode", "DCT"}) {
        auto r = decode("<< /Filter /" + std::string(filter) + " >>", "x");
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->pending_filter, filter);
    }
    auto none = decode("<< /Length 3 >>", "abc");
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->data, "abc");
    EXPECT_FALSE(none->pending_filter.has_value());
    auto indirect = decode("<< /Filter 5 0 R >>", "abc");  // unresolved here: no filter
    ASSERT_TRUE(indirect.has_value());
    EXPECT_EQ(indirect->data, "abc");

    for (std::string_view filter : {"Foo", "X", "ABCDEFGHIJKLMNOP", "flatedecode"}) {
        auto r = decode("<< /Filter [/AHx /" + std::string(filter) + "] >>", "41");
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message(), "PDF malformado: filtro desconhecido " + std::string(filter));
    }
    auto odd = decode("<< /Filter /F#FFo >>", "x");
    ASSERT_FALSE(odd.has_value());
    EXPECT_EQ(odd.error().message(), "PDF malformado: filtro desconhecido F\xEF\xBF\xBDo");
}

TEST(PdfFilters, PredictorsUndoPngAndTiffRows) {
    struct Case {
        std::string params;
        std::string in;
        std::string expected;
    };
    const Case cases[] = {
        {"<< /Predictor 12 /Columns 3 >>", bytes({2, 1, 1, 1, 2, 1, 1, 1}), bytes({1, 1, 1, 2, 2, 2})},
        {"<< /Predictor 12 /Columns 3 >>", bytes({1, 5}), bytes({5, 5, 5})},  // short last piece padded
        {"<< /Predictor 10 /Columns 2 >>", bytes({0, 7, 8, 9, 3, 4}), bytes({7, 8, 3, 4})},
        // Average and Paeth over a first row of 10 20 and a second row.
        {"<< /Predictor 13 /Columns 2 >>", bytes({1, 10, 10, 3, 1, 1}), bytes({10, 20, 6, 14})},
        {"<< /Predictor 14 /Columns 2 >>", bytes({0, 10, 20, 4, 1, 1}), bytes({10, 20, 11, 21})},
        {"<< /Predictor 12 /Columns 2 /Colors 2 >>", bytes({1, 1, 2, 3, 4}), bytes({1, 2, 4, 6})},
        {"<< /Predictor 11 /Columns 3 /BitsPerComponent 4 >>", bytes({1, 0x12, 0x34}), bytes({0x12, 0x46})},
        {"<< /Predictor 2 /Columns 3 >>", bytes({1, 2, 3, 10, 20, 30}), bytes({1, 3, 6, 10, 30, 60})},
        {"<< /Predictor 2 /Columns 2 /Colors 2 >>", bytes({1, 2, 3, 4}), bytes({1, 2, 4, 6})},
        {"<< /Predictor 2 /Columns 3 /BitsPerComponent 4 >>", bytes({1, 2, 3}), bytes({1, 2, 3})},
        {"<< /Predictor 1 /Columns 3 >>", bytes({2, 1, 1, 1}), bytes({2, 1, 1, 1})},
        {"<< /Columns 3 >>", bytes({2, 1, 1, 1}), bytes({2, 1, 1, 1})},
        {"<< /Predictor 12 /Columns 0 >>", bytes({1, 5, 1, 6}), bytes({5, 6})},  // Columns clamped to 1
        // A lone row of 16 MiB declared, 3 bytes given: not padded to its declared length.
        {"<< /Predictor 12 /Columns 16777216 >>", bytes({1, 5, 1, 1}), bytes({5, 6, 7})},
    };
    for (const auto& c : cases) {
        const PdfObject params = parsed(c.params);
        auto out = apply_decode_predictor(c.in, params.as_dict());
        ASSERT_TRUE(out.has_value()) << c.params;
        EXPECT_EQ(*out, c.expected) << c.params;
    }
    auto unchanged = apply_decode_predictor("abc", nullptr);
    ASSERT_TRUE(unchanged.has_value());
    EXPECT_EQ(*unchanged, "abc");
}

TEST(PdfFilters, OutputCapsEndInTooLarge) {
    // Run-length: each two-byte run gives 128 bytes; one run past the cap fails.
    std::string runs;
    const std::uint64_t runs_needed = MAX_DECODED_BYTES / 128;
    runs.reserve(runs_needed * 2 + 2);
    for (std::uint64_t i = 0; i < runs_needed; ++i) runs.append("\x81\x00", 2);
    auto exact = decode("<< /Filter /RL >>", runs);
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(exact->data.size(), MAX_DECODED_BYTES);
    exact.value().data.clear();
    auto over = decode("<< /Filter /RL >>", runs + std::string("\x00\x01", 2));
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), PdfError::grande_demais());

    // Inflate: exactly the cap succeeds, one byte more fails.
    auto inflated = decode("<< /Filter /FlateDecode >>", testing::zlib_zeros(MAX_DECODED_BYTES));
    ASSERT_TRUE(inflated.has_value());
    EXPECT_EQ(inflated->data.size(), MAX_DECODED_BYTES);
    inflated.value().data.clear();
    auto bomb = decode("<< /Filter /FlateDecode >>", testing::zlib_zeros(MAX_DECODED_BYTES + 1));
    ASSERT_FALSE(bomb.has_value());
    EXPECT_EQ(bomb.error(), PdfError::grande_demais());

    // The predictor's padding counts: one input byte cannot make a 1 GiB row.
    const PdfObject huge_row = parsed("<< /Predictor 12 /Columns 16777216 /Colors 32 /BitsPerComponent 16 >>");
    auto padded = apply_decode_predictor("\x01", huge_row.as_dict());
    ASSERT_FALSE(padded.has_value());
    EXPECT_EQ(padded.error(), PdfError::grande_demais());
}

TEST(PdfFilters, BudgetCountsEveryDecodedByteAndTheDeadline) {
    const std::string zeros = testing::zlib_zeros(40u << 20);
    // An import that has decoded all but 50 MiB: one 40 MiB stream fits, the next does not, and
    // after that nothing decodes, not even a stream without filters.
    PdfBudget budget;
    budget.decoded_bytes = MAX_IMPORT_DECODED_BYTES - (50u << 20);
    EXPECT_TRUE(decode("<< /Filter /FlateDecode >>", zeros, &budget).has_value());
    EXPECT_EQ(budget.decoded_bytes, MAX_IMPORT_DECODED_BYTES - (10u << 20));
    auto over = decode("<< /Filter /FlateDecode >>", zeros, &budget);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), PdfError::grande_demais());
    EXPECT_TRUE(budget.exhausted);
    EXPECT_FALSE(decode("<< /Filter /AHx >>", "41", &budget).has_value());

    PdfBudget late;
    late.deadline = Clock::now() - std::chrono::seconds(1);
    auto timed_out = decode("<< /Filter /FlateDecode >>", zeros, &late);
    ASSERT_FALSE(timed_out.has_value());
    EXPECT_EQ(timed_out.error(), PdfError::tempo_esgotado());
}

}  // namespace
}  // namespace ondrel::docs::pdf
