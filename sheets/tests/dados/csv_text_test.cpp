#include "sheets/csv_import.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ondrel::sheets {
namespace {

std::vector<std::optional<CsvRecord>> all_records(std::string_view text, char32_t delimiter = U',') {
    CsvRecordReader reader(text, delimiter);
    std::vector<std::optional<CsvRecord>> out;
    for (;;) {
        auto record = next_csv_record(reader);
        out.push_back(record);
        if (!record) break;
    }
    // Once the end is reached, the reader stays at the end.
    EXPECT_FALSE(next_csv_record(reader).has_value());
    return out;
}

TEST(CsvDecoding, WholeFile) {
    struct Case {
        std::string bytes;
        bool legacy;
        std::string text;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF" "a\xC3\xA7" "b", true, "a\xC3\xA7" "b"},  // the mark wins over the legacy flag
        {"\xEF\xBB\xBF" "x", false, "x"},
        {"\x80", true, "\xE2\x82\xAC"},                            // euro sign
        {"\x80", false, "\xEF\xBF\xBD"},
        {"caf\xE9;\x9D", true, "caf\xC3\xA9;\xC2\x9D"},             // an unassigned byte keeps its value
        {"\xEF\xBB", true, "\xC3\xAF\xC2\xBB"},                    // two bytes are no mark
        {"a\xF0\x9F\x98" "b", false, "a\xEF\xBF\xBD" "b"},
        {"\xFF\xFEx", false, "\xEF\xBF\xBD\xEF\xBF\xBDx"},          // whole-file decoding looks for no UTF-16 mark
        {"", false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_csv_text(c.bytes, c.legacy), c.text) << c.bytes;
}

TEST(CsvDecoding, StreamedChunksGiveTheSameTextAsOneChunk) {
    using E = CsvStreamDecoder::Encoding;
    struct Case {
        std::string bytes;
        E encoding;
        std::string text;
    };
    const Case cases[] = {
        {"a\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80z", E::utf_8, "a\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80z"},
        {"ab\xF0\x9F", E::utf_8, "ab\xEF\xBF\xBD"},  // a cut sequence at the very end
        {"\xEF\xBB\xBFok", E::windows_1252, "ok"},
        {"\x80\xE9", E::windows_1252, "\xE2\x82\xAC\xC3\xA9"},
        // UTF-16LE "a,ç" then U+1F600 as a surrogate pair, and UTF-16BE "ਅ" (U+0A05).
        {std::string("\xFF\xFE" "a\0,\0\xE7\0\x3D\xD8\x00\xDE", 12), E::utf_8, "a,\xC3\xA7\xF0\x9F\x98\x80"},
        {std::string("\xFE\xFF\x0A\x05\x00\x0A", 6), E::windows_1252, "\xE0\xA8\x85\n"},
        // A lone low surrogate; at the end, a high surrogate with an odd byte is one error.
        {std::string("\xFF\xFE\x00\xDC" "b\0\x00\xD8" "a", 9), E::utf_8, "\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        for (std::size_t chunk = 1; chunk <= c.bytes.size(); ++chunk) {
            CsvStreamDecoder decoder(c.encoding, true);
            std::string out;
            for (std::size_t at = 0; at < c.bytes.size(); at += chunk) {
                decoder.decode(std::string_view(c.bytes).substr(at, chunk), false, out);
            }
            decoder.decode({}, true, out);
            EXPECT_EQ(out, c.text) << "chunk " << chunk;
        }
    }
}

TEST(CsvDecoding, ReadErrorEndsTheCharactersAndIsKept) {
    // Reading a folder fails (EISDIR) after the open succeeds.
    auto reader = CsvByteReader::open(std::filesystem::temp_directory_path(), 1024);
    ASSERT_TRUE(reader.has_value());
    DecodingCharSource source(std::move(*reader), 64, CsvStreamDecoder(CsvStreamDecoder::Encoding::utf_8, true));
    EXPECT_FALSE(next_decoded_char(source).has_value());
    ASSERT_TRUE(source.read_error.has_value());
    EXPECT_EQ(*source.read_error, EISDIR);
    EXPECT_FALSE(CsvByteReader::open("/nonexistent/dir/x.csv", 16).has_value());
}

TEST(CsvRecords, SplittingRules) {
    using R = std::optional<CsvRecord>;
    struct Case {
        std::string text;
        std::vector<R> records;  // ends with the none that marks the end
    };
    const Case cases[] = {
        {"", {std::nullopt}},
        {"\n", {CsvRecord{}, std::nullopt}},
        {"a,b\r\n", {CsvRecord{"a", "b"}, std::nullopt}},
        {"a,b\n\n", {CsvRecord{"a", "b"}, CsvRecord{}, std::nullopt}},
        {"a\rb\r\nc\n", {CsvRecord{"a"}, CsvRecord{"b"}, CsvRecord{"c"}, std::nullopt}},
        {"a\r", {CsvRecord{"a"}, std::nullopt}},
        {"\"x\"\"y\",z", {CsvRecord{"x\"y", "z"}, std::nullopt}},
        {"\"a,b\r\nc\"\n", {CsvRecord{"a,b\r\nc"}, std::nullopt}},
        {"ab\"c,d\"e", {CsvRecord{"abc,de"}, std::nullopt}},
        {"\"open\nstill,open", {CsvRecord{"open\nstill,open"}, std::nullopt}},
        {"\"\"", {CsvRecord{""}, std::nullopt}},
        {",", {CsvRecord{"", ""}, std::nullopt}},
        {"a,,\n", {CsvRecord{"a", "", ""}, std::nullopt}},
        {" a , b ", {CsvRecord{" a ", " b "}, std::nullopt}},
        {"\"q\"", {CsvRecord{"q"}, std::nullopt}},
        {"\"q\"\r\nx", {CsvRecord{"q"}, CsvRecord{"x"}, std::nullopt}},
        {"1,2\n3,4,5\n6", {CsvRecord{"1", "2"}, CsvRecord{"3", "4", "5"}, CsvRecord{"6"}, std::nullopt}},
        {"\xC3\xA7,\xE2\x82\xAC", {CsvRecord{"\xC3\xA7", "\xE2\x82\xAC"}, std::nullopt}},
    };
    for (const Case& c : cases) EXPECT_EQ(all_records(c.text), c.records) << c.text;
}

TEST(CsvRecords, OtherDelimiters) {
    EXPECT_EQ(all_records("a;b,c\td", U';'), (std::vector<std::optional<CsvRecord>>{CsvRecord{"a", "b,c\td"}, std::nullopt}));
    EXPECT_EQ(all_records("a;b,c\td", U'\t'), (std::vector<std::optional<CsvRecord>>{CsvRecord{"a;b,c", "d"}, std::nullopt}));
    // A delimiter outside ASCII is matched as a whole character, not as bytes.
    EXPECT_EQ(all_records("x\xC2\xA7y\xC2\xA8z", U'\u00A7'),
              (std::vector<std::optional<CsvRecord>>{CsvRecord{"x", "y\xC2\xA8z"}, std::nullopt}));
}

TEST(CsvRecords, StreamedReaderMatchesTheInMemoryReader) {
    const std::string text = "h1,h2\r\n1,\"a\r\nb\"\r\n\r\n\"x\"\"y\",\xC3\xA7\xE2\x82\xAC\rlast";
    const auto path = std::filesystem::temp_directory_path() / "ondrel_csv_streamed_test.csv";
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    const auto expected = all_records(text);
    for (const std::size_t chunk : {1, 2, 3, 7, 64}) {
        auto reader = CsvByteReader::open(path, 5);
        ASSERT_TRUE(reader.has_value());
        CsvStreamedRecordReader records(
            DecodingCharSource(std::move(*reader), chunk, CsvStreamDecoder(CsvStreamDecoder::Encoding::utf_8, true)), U',');
        std::vector<std::optional<CsvRecord>> got;
        for (;;) {
            auto record = next_csv_record_streamed(records);
            got.push_back(record);
            if (!record) break;
        }
        EXPECT_EQ(got, expected) << "chunk " << chunk;
        EXPECT_FALSE(records.source.read_error.has_value());
    }
    std::filesystem::remove(path);
}

TEST(CsvFields, NumbersUnderEachDecimalSeparator) {
    struct Case {
        std::string_view field;
        char32_t decimal;
        std::optional<double> number;
    };
    const Case cases[] = {
        {"1.234,5", U',', 1234.5}, {"1.234", U',', 1234},     {"1,5", U',', 1.5},
        {"0,5", U',', 0.5},        {",5", U',', 0.5},         {"1.5", U',', 1.5},
        {".5", U',', 0.5},         {"1.234.56", U',', {}},    {"00,5", U',', {}},
        {"1.234.567,25", U',', 1234567.25}, {"1,2,3", U',', {}}, {"1.234,5.6", U',', {}},
        {"1,234.5", U'.', 1234.5}, {"1,5", U'.', {}},         {".5", U'.', 0.5},
        {"5.", U'.', {}},          {"007", U'.', {}},         {"0", U'.', 0},
        {"+5", U'.', 5},           {"-", U'.', {}},           {"+", U'.', {}},
        {"+-5", U'.', {}},         {"--5", U'.', {}},         {"1,234,567", U'.', 1234567},
        {"0,123", U'.', {}},       {"1,23", U'.', {}},        {"1,234,", U'.', {}},
        {"1e5", U'.', 100000},     {"1E+05", U'.', 100000},   {"1e", U'.', {}},
        {"e5", U'.', {}},          {"1e999", U'.', {}},       {"1e-999", U'.', 0},
        {"2,5e3", U',', 2500},     {"1e5.5", U'.', {}},       {"1e+", U'.', {}},
        {" 5", U'.', {}},          {"5 ", U'.', {}},          {"5%", U'.', {}},
        {"R$5", U'.', {}},         {"", U'.', {}},            {"12345678901234567890", U'.', 12345678901234567890.0},
        {"0.000", U'.', 0},        {"-1,5", U',', -1.5},      {"1x5", U'x', 1.5},
    };
    for (const Case& c : cases) {
        const auto got = parse_csv_number(c.field, c.decimal);
        EXPECT_EQ(got, c.number) << c.field << " with " << static_cast<char>(c.decimal);
    }
    const auto negative_zero = parse_csv_number("-0", U'.');
    ASSERT_TRUE(negative_zero.has_value());
    EXPECT_TRUE(std::signbit(*negative_zero));
    const auto underflow = parse_csv_number("-1e-999", U'.');
    ASSERT_TRUE(underflow.has_value());
    EXPECT_TRUE(*underflow == 0 && std::signbit(*underflow));
}

TEST(CsvFields, ThousandsGroups) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"1.234", "1234"}, {"12.345.678", "12345678"}, {"123.456", "123456"}, {"1234.567", {}},
        {"0.123", {}},     {"1.23", {}},               {"1.234.", {}},        {".234", {}},
        {"1..234", {}},    {"1234", {}},               {"1.2a4", {}},
    };
    for (const auto& [text, digits] : cases) EXPECT_EQ(ungroup_thousands(text, U'.'), digits) << text;
}

TEST(CsvFields, TextsThatCouldBeFormulasGetAnApostrophe) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"=SUM(A1)", "'=SUM(A1)"}, {"+5", "'+5"},   {"-5", "-5"},     {"-abc", "'-abc"},
        {"\tx", "'\tx"},           {"\rx", "'\rx"}, {"@cmd", "'@cmd"}, {" =x", " =x"},
        {"", ""},                  {"-", "'-"},     {"-5 ", "-5 "},   {"- 5", "'- 5"},
        {"a=b", "a=b"},            {"-1.234,5", "'-1.234,5"},
    };
    for (const auto& [field, stored] : cases) EXPECT_EQ(sanitize_csv_text(field, U'.'), stored) << field;
    EXPECT_EQ(sanitize_csv_text("-1.234,5", U','), "-1.234,5");
}

}  // namespace
}  // namespace ondrel::sheets
