// Fonts of the PDF reader: the built-in encodings, glyph names, CMaps, base-font names, font
// dictionaries (simple, Type3 and composite) and the decoding of shown strings into codes, texts
// and advances.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "docs/pdf/tipos.hpp"
#include "docs/tests/pdf_test_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::OpenedPdf;
using testing::one_page_pdf;
using testing::parsed;
using testing::stream_body;

using Text = std::optional<std::string>;

Text as_text(std::optional<std::string_view> v) { return v ? Text(std::string(*v)) : std::nullopt; }

TEST(PdfEncodings, BuiltInEncodingsGiveTheirCharacters) {
    struct Case {
        const char* encoding;
        std::uint8_t byte;
        Text expected;
    };
    const Case cases[] = {
        {"WinAnsiEncoding", 0x41, "A"},
        {"WinAnsiEncoding", 0x9D, "\u2022"},  // unassigned in code page 1252: bullet
        {"WinAnsiEncoding", 0x80, "\u20AC"},
        {"WinAnsiEncoding", 0x7F, "\u2022"},
        {"WinAnsiEncoding", 0xA0, "\u00A0"},
        {"WinAnsiEncoding", 0xE7, "\u00E7"},
        {"WinAnsiEncoding", 0x1F, std::nullopt},
        {"StandardEncoding", 0x27, "\u2019"},
        {"StandardEncoding", 0x60, "\u2018"},
        {"StandardEncoding", 0xAE, "fi"},
        {"StandardEncoding", 0xE8, "\u0141"},
        {"StandardEncoding", 0xB0, std::nullopt},
        {"StandardEncoding", 0xE7, std::nullopt},
        {"MacRomanEncoding", 0xDB, "\u20AC"},
        {"MacRomanEncoding", 0xDE, "fi"},
        {"MacRomanEncoding", 0x80, "\u00C4"},
        {"MacRomanEncoding", 0xA5, "\u2022"},
        {"MacRomanEncoding", 0xF0, "\uF8FF"},
        {"MacRomanEncoding", 0x8E, "\u00E9"},
        {"MacRomanEncoding", 0x7F, std::nullopt},
        {"PDFDocEncoding", 0x7E, "~"},
        {"PDFDocEncoding", 0xE9, "\u00E9"},
        {"PDFDocEncoding", 0x95, std::nullopt},
    };
    for (const Case& c : cases) {
        ByteDecoder decoder = builtin_encoding_decoder(c.encoding);
        ASSERT_NE(decoder, nullptr) << c.encoding;
        EXPECT_EQ(as_text(decoder(c.byte)), c.expected) << c.encoding << " " << int(c.byte);
    }
    for (const char* unknown : {"winansiencoding", "Identity-H", ""}) {
        EXPECT_EQ(builtin_encoding_decoder(unknown), nullptr) << unknown;
    }
}

TEST(PdfEncodings, GlyphNamesGiveText) {
    const std::pair<std::string, Text> cases[] = {
        {"A", "A"},
        {"one", "1"},
        {"Aacute", "\u00C1"},
        {"ccedilla", "\u00E7"},
        {"atilde", "\u00E3"},
        {"Scaron", "\u0160"},  // from the name table, also composable
        {"Ydieresis", "\u0178"},
        {"Amacron", std::nullopt},  // no such composition
        {"Zgrave", std::nullopt},
        {"uni00E9", "\u00E9"},
        {"uni00410042", "AB"},
        {"uniD835DC00", "\U0001D400"},
        {"uniD800", "\uFFFD"},
        {"uni00E", std::nullopt},
        {"u1F600", "\U0001F600"},
        {"u00E9", "\u00E9"},
        {"uD800", std::nullopt},
        {"u110000", std::nullopt},
        {"T_h", "Th"},
        {"f_i", "fi"},
        {"f__i", std::nullopt},
        {"T_foo", std::nullopt},
        {"a.sc", "a"},
        {"uni0041.alt", "A"},
        {".notdef", std::nullopt},
        {"g123", std::nullopt},
        {"fi", "fi"},
        {"ffl", "ffl"},
        {"nbspace", " "},
        {"minus", "-"},
        {"circle", "\u25CF"},
        {"bullet", "\u2022"},
        {"H18551", "\u25E6"},
        {"\xC3\xA9", std::nullopt},  // starts with a non-ASCII character
        {"\xFF", std::nullopt},      // not UTF-8
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(glyph_name_to_unicode(name), expected) << name;
}

TEST(PdfCMaps, MappingSectionsFillTheTables) {
    struct Case {
        std::string name;
        std::string program;
        std::vector<std::pair<std::uint32_t, std::string>> texts;
        std::vector<std::uint32_t> without_text;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> cids;
    };
    const Case cases[] = {
        {"bfchar: UTF-16, one Latin-1 byte, surrogate pair",
         "2 beginbfchar <0041> <0042> <01> <41> <0003> <D835DC00> endbfchar",
         {{0x41, "B"}, {1, "A"}, {3, "\U0001D400"}}, {}, {}},
        {"bfchar: one byte above 127 is its Latin-1 character", "beginbfchar <05> <E9> endbfchar", {{5, "\u00E9"}}, {}, {}},
        {"bfrange with a string destination",
         "beginbfrange <0020> <0022> <0041> endbfrange", {{0x20, "A"}, {0x21, "B"}, {0x22, "C"}}, {0x23}, {}},
        {"bfrange increments the low surrogate's partner unit",
         "beginbfrange <0001> <0002> <D835DC00> endbfrange", {{1, "\U0001D400"}, {2, "\U0001D401"}}, {}, {}},
        {"bfrange with an array: strings only, codes past high unchanged",
         "beginbfrange <0001> <0003> [<0041> /x <0042>] <0005> <0005> [<0043> <0044>] endbfrange",
         {{1, "A"}, {2, "B"}, {5, "C"}}, {3, 6}, {}},
        {"bfrange of 65,537 codes is skipped, the next triple still counts",
         "beginbfrange <00000000> <00010001> <0041> <0030> <0030> <0058> endbfrange", {{0x30, "X"}}, {0, 1}, {}},
        {"a name as low abandons the section; later sections count",
         "beginbfrange /x <0001> <0041> <0002> <0002> <0042> endbfrange beginbfchar <0009> <0043> endbfchar",
         {{9, "C"}}, {2}, {}},
        {"strings of five bytes are never codes",
         "beginbfchar <0000000041> <0041> <0002> <0044> endbfchar", {{2, "D"}}, {0x41}, {}},
        {"cidrange and cidchar, negative CID as 0",
         "begincidrange <0000> <00FF> 100 endcidrange begincidchar <0003> -7 <0004> 9.9 endcidchar", {}, {},
         {{5, 105}, {3, 0}, {4, 9}, {0xFF, 355}}},
        {"no begin keyword", "/CIDInit /ProcSet findresource begin 12 dict begin endcmap", {}, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CMapTables t = parse_cmap(c.program);
        for (const auto& [code, text] : c.texts) {
            auto it = t.text_by_code.find(code);
            ASSERT_NE(it, t.text_by_code.end()) << code;
            EXPECT_EQ(it->second, text) << code;
        }
        for (std::uint32_t code : c.without_text) EXPECT_FALSE(t.text_by_code.contains(code)) << code;
        for (const auto& [code, cid] : c.cids) {
            auto it = t.cid_by_code.find(code);
            ASSERT_NE(it, t.cid_by_code.end()) << code;
            EXPECT_EQ(it->second, cid) << code;
        }
        if (c.cids.empty()) { EXPECT_TRUE(t.cid_by_code.empty()); }
    }
}

TEST(PdfCMaps, CodespaceRangesKeepTheirLengthAndOrder) {
    const CMapTables t = parse_cmap("begincodespacerange <00> <80> <8140> <9FFC> <01> endcodespacerange");
    const std::vector<CodespaceRange> expected = {{1, 0x00, 0x80}, {2, 0x8140, 0x9FFC}};
    EXPECT_EQ(t.codespace_ranges, expected);
    EXPECT_EQ(parse_cmap("beginbfrange <0000> <FFFF> <0000> endbfrange").text_by_code.size(), 65'536u);
}

// Without an overall cap, ranges of 65,537 codes each would let one CMap insert billions of codes
// within its token budget.
TEST(PdfCMaps, OneCMapMapsAtMostAMillionCodes) {
    std::string program = "beginbfrange\n";
    for (int i = 0; i < 17; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "<%04X0000> <%04XFFFF> <0041>\n", i, i);
        program += line;
    }
    program += "endbfrange beginbfchar <7FFF0000> <0042> endbfchar";
    const CMapTables t = parse_cmap(program);
    EXPECT_EQ(t.text_by_code.size(), MAX_CMAP_CODES);
    EXPECT_TRUE(t.text_by_code.contains(0x000F'FFFF));
    EXPECT_FALSE(t.text_by_code.contains(0x0010'0000));
    EXPECT_FALSE(t.text_by_code.contains(0x7FFF'0000));
}

TEST(PdfFonts, BaseFontNamesGiveFamilyAndStyle) {
    struct Case {
        std::string name;
        std::string family;
        bool bold, italic;
    };
    const Case cases[] = {
        {"ABCDEF+TimesNewRomanPS-BoldItalicMT", "Times New Roman", true, true},
        {"Arial,Bold", "Arial", true, false},
        {"Helvetica-Oblique", "Arial", false, true},
        {"CourierNewPSMT", "Courier New", false, false},
        {"", "Arial", false, false},
        {"ABCDEF+Calibri-Bold", "Calibri", true, false},
        {"ABCDEf+Calibri", "ABCDEf+Calibri", false, false},  // not a subset tag
        {"BookAntiqua-Demi", "Book Antiqua", true, false},
        {"MinionPro-Semibold", "Minion Pro", true, false},
        {"ZapfDingbats", "Wingdings", false, false},
        {"Times-Roman", "Times New Roman", false, false},
        {"ArialMT", "Arial", false, false},
        {"ArialMTStd", "Arial MT", false, false},  // Std goes last, after MT
        {"Lato-Black", "Lato", true, false},
    };
    for (const Case& c : cases) {
        const BaseFontName parsed_name = parse_base_font_name(c.name);
        EXPECT_EQ(parsed_name.family, c.family) << c.name;
        EXPECT_EQ(parsed_name.bold, c.bold) << c.name;
        EXPECT_EQ(parsed_name.italic, c.italic) << c.name;
    }
    const PdfFont helvetica = standard_pdf_font("Helvetica");
    EXPECT_EQ(helvetica.family, "Arial");
    EXPECT_EQ(helvetica.code_table[0x80], "\u20AC");
    EXPECT_FALSE(helvetica.code_table[0x1F].has_value());
}

struct FontCase {
    std::string name;
    std::string dict;
    std::vector<std::pair<std::string, std::string>> objects;  // extra objects numbered from 5
    std::function<void(const PdfFont&)> check;
};

std::vector<std::pair<std::uint32_t, std::string>> numbered(const std::vector<std::pair<std::string, std::string>>& objects) {
    std::vector<std::pair<std::uint32_t, std::string>> out;
    for (const auto& [number, body] : objects) out.emplace_back(static_cast<std::uint32_t>(std::stoul(number)), body);
    return out;
}

void check_fonts(const std::vector<FontCase>& cases) {
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedPdf pdf(one_page_pdf("", "<< >>", numbered(c.objects)));
        ASSERT_TRUE(pdf.ok());
        const PdfObject dict = parsed(c.dict);
        ASSERT_NE(dict.as_dict(), nullptr);
        c.check(load_pdf_font(pdf.file(), *dict.as_dict()));
    }
}

TEST(PdfFonts, SimpleFontDictionaries) {
    check_fonts({
        {"empty dictionary: Arial from StandardEncoding", "<< >>", {}, [](const PdfFont& f) {
             EXPECT_EQ(f.family, "Arial");
             EXPECT_FALSE(f.bold || f.italic || f.is_composite);
             EXPECT_EQ(f.code_table[0x27], "\u2019");
             EXPECT_TRUE(f.widths.empty());
             EXPECT_EQ(f.default_width, 0);
         }},
        {"an indirect Subtype is not followed", "<< /Subtype 5 0 R /BaseFont /Arial >>", {{"5", "/TrueType"}},
         [](const PdfFont& f) { EXPECT_EQ(f.code_table[0x27], "\u2019"); }},
        {"TrueType defaults to PDFDocEncoding", "<< /Subtype /TrueType /BaseFont /Arial >>", {},
         [](const PdfFont& f) {
             EXPECT_EQ(f.code_table[0x27], "'");
             EXPECT_FALSE(f.code_table[0x80].has_value());
         }},
        {"ZapfDingbats: symbolic without the Wingdings positions", "<< /BaseFont /ZapfDingbats >>", {},
         [](const PdfFont& f) {
             EXPECT_EQ(f.family, "Wingdings");
             EXPECT_EQ(f.code_table[183], "\u2022");
             EXPECT_EQ(f.code_table[32], " ");
             EXPECT_EQ(f.code_table[108], "l");
         }},
        {"Wingdings subset", "<< /BaseFont /ABCDEF+Wingdings-Regular /Encoding /WinAnsiEncoding >>", {},
         [](const PdfFont& f) {
             EXPECT_EQ(f.family, "Wingdings");
             EXPECT_EQ(f.code_table[216], "\u27A2");
             EXPECT_EQ(f.code_table[108], "\u2022");
             EXPECT_EQ(f.code_table[113], "\u25A1");
             EXPECT_EQ(f.code_table[252], "\u2713");
             EXPECT_EQ(f.code_table[0x41], "A");
             EXPECT_FALSE(f.code_table[0x80].has_value());  // the named encoding is not used
         }},
        {"Differences forms", "<< /Encoding << /BaseEncoding /WinAnsiEncoding /Differences [0 /a /b 65 /foo /Eacute 300 /c] >> >>",
         {}, [](const PdfFont& f) {
             EXPECT_EQ(f.code_table[0], "a");
             EXPECT_EQ(f.code_table[1], "b");
             EXPECT_FALSE(f.code_table[65].has_value());
             EXPECT_EQ(f.code_table[66], "\u00C9");
             EXPECT_EQ(f.code_table[255], "c");
             EXPECT_EQ(f.code_table[0x80], "\u20AC");
         }},
        {"Differences given by reference", "<< /Encoding 5 0 R >>",
         {{"5", "<< /Differences 6 0 R >>"}, {"6", "[32 /uni00A0 /ccedilla]"}}, [](const PdfFont& f) {
             EXPECT_EQ(f.code_table[32], "\u00A0");
             EXPECT_EQ(f.code_table[33], "\u00E7");
         }},
        {"Widths from FirstChar, MissingWidth", "<< /FirstChar 32 /Widths [250 5 0 R 300] /FontDescriptor << /MissingWidth 400 >> >>",
         {{"5", "333"}}, [](const PdfFont& f) {
             EXPECT_EQ(f.widths.at(32), 250);
             EXPECT_EQ(f.widths.at(33), 333);
             EXPECT_EQ(f.widths.at(34), 300);
             EXPECT_EQ(f.widths.size(), 3u);
             EXPECT_EQ(f.default_width, 400);
         }},
        {"negative and huge FirstChar", "<< /FirstChar -5 /Widths [100 200 300] >>", {}, [](const PdfFont& f) {
             EXPECT_EQ(f.widths.size(), 1u);
             EXPECT_EQ(f.widths.at(0), 300);
         }},
        {"FirstChar past the code range", "<< /FirstChar 9223372036854775807 /Widths [100 200] >>", {}, [](const PdfFont& f) {
             EXPECT_EQ(f.widths.size(), 1u);
             EXPECT_EQ(f.widths.at(0xFFFFFFFF), 200);
         }},
        {"Type3 FontMatrix", "<< /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] >>", {},
         [](const PdfFont& f) { EXPECT_EQ(f.font_matrix_scale, 0.01); }},
        {"FontMatrix of another subtype is ignored", "<< /Subtype /Type1 /FontMatrix [0.01 0 0 0.01 0 0] >>", {},
         [](const PdfFont& f) { EXPECT_FALSE(f.font_matrix_scale.has_value()); }},
        {"ToUnicode wins over the code table", "<< /ToUnicode 5 0 R >>",
         {{"5", stream_body("", "beginbfchar <41> <00E9> endbfchar")}},
         [](const PdfFont& f) { EXPECT_EQ(f.text_by_code.at(0x41), "\u00E9"); }},
    });
}

TEST(PdfFonts, DescriptorValues) {
    struct Case {
        std::string descriptor;
        bool bold, italic;
        double ascent, descent;
        std::string family;
    };
    const Case cases[] = {
        {"<< /FontWeight 600 >>", true, false, 0.75, -0.25, "Arial"},
        {"<< /FontWeight 599.9 >>", false, false, 0.75, -0.25, "Arial"},
        {"<< /Flags 262144 >>", true, false, 0.75, -0.25, "Arial"},
        {"<< /Flags 64 /ItalicAngle 0 >>", false, true, 0.75, -0.25, "Arial"},
        {"<< /ItalicAngle -0.5 >>", false, false, 0.75, -0.25, "Arial"},
        {"<< /ItalicAngle -0.6 >>", false, true, 0.75, -0.25, "Arial"},
        {"<< /Ascent 2000 /Descent -1000 >>", false, false, 0.75, -0.25, "Arial"},
        {"<< /Ascent 1999 /Descent -212 >>", false, false, 1.999, -0.212, "Arial"},
        {"<< /FontFamily (  Garamond ) >>", false, false, 0.75, -0.25, "Garamond"},
        {"<< /FontFamily (Gar\xE2mond) >>", false, false, 0.75, -0.25, "Arial"},
    };
    for (const Case& c : cases) {
        OpenedPdf pdf(one_page_pdf(""));
        ASSERT_TRUE(pdf.ok());
        const PdfObject dict = parsed("<< /BaseFont /Arial /FontDescriptor " + c.descriptor + " >>");
        const PdfFont f = load_pdf_font(pdf.file(), *dict.as_dict());
        EXPECT_EQ(f.bold, c.bold) << c.descriptor;
        EXPECT_EQ(f.italic, c.italic) << c.descriptor;
        EXPECT_DOUBLE_EQ(f.ascent, c.ascent) << c.descriptor;
        EXPECT_DOUBLE_EQ(f.descent, c.descent) << c.descriptor;
        EXPECT_EQ(f.family, c.family) << c.descriptor;
    }
}

TEST(PdfFonts, CompositeFontDictionaries) {
    const std::string cmap =
        "begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange begincidrange <8140> <8142> 600 endcidrange";
    check_fonts({
        {"W arrays and ranges", "<< /Subtype /Type0 /DescendantFonts [<< /DW 800 /W [1 [500 600] 10 20 250 5] >>] >>", {},
         [](const PdfFont& f) {
             EXPECT_TRUE(f.is_composite);
             EXPECT_EQ(f.widths.at(1), 500);
             EXPECT_EQ(f.widths.at(2), 600);
             EXPECT_EQ(f.widths.at(10), 250);
             EXPECT_EQ(f.widths.at(20), 250);
             EXPECT_EQ(f.widths.at(5), 0);  // a lone trailing start CID
             EXPECT_FALSE(f.widths.contains(21));
             EXPECT_EQ(f.default_width, 800);
         }},
        {"a W range of 70,000 CIDs sets nothing", "<< /Subtype /Type0 /DescendantFonts [<< /W [0 70000 300] >>] >>", {},
         [](const PdfFont& f) {
             EXPECT_TRUE(f.widths.empty());
             EXPECT_EQ(f.default_width, 1000);
         }},
        {"Identity-H without ToUnicode", "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts 5 0 R >>",
         {{"5", "[6 0 R]"}, {"6", "<< /FontDescriptor << /Flags 262144 >> >>"}}, [](const PdfFont& f) {
             const std::vector<CodespaceRange> expected = {{2, 0, 0xFFFF}};
             EXPECT_EQ(f.codespace_ranges, expected);
             EXPECT_TRUE(f.cid_by_code.empty());
             EXPECT_TRUE(f.bold);  // from the descendant's descriptor
         }},
        {"embedded Encoding CMap", "<< /Subtype /Type0 /Encoding 5 0 R >>", {{"5", stream_body("", cmap)}},
         [](const PdfFont& f) {
             EXPECT_EQ(f.codespace_ranges.size(), 2u);
             EXPECT_EQ(f.cid_by_code.at(0x8141), 601u);
         }},
    });
}

PdfFont simple_font(std::string family, bool bold = false) {
    PdfFont font = standard_pdf_font("Helvetica");
    font.family = std::move(family);
    font.bold = bold;
    return font;
}

TEST(PdfShownStrings, AdvancesFollowWidthsDefaultsAndStandardMetrics) {
    PdfFont with_widths = simple_font("Arial");
    with_widths.widths = {{65, 0}, {66, 700}};
    with_widths.default_width = 450;
    PdfFont type3 = simple_font("Arial");
    type3.widths = {{65, 500}};
    type3.font_matrix_scale = 0.001;
    struct Case {
        std::string name;
        PdfFont font;
        std::uint8_t code;
        double advance;
    };
    const Case cases[] = {
        {"Times A", simple_font("Times New Roman"), 65, 0.722},
        {"Times A bold", simple_font("Times New Roman", true), 65, 0.7581},
        {"Helvetica at sign", simple_font("Arial"), 64, 1.015},
        {"Helvetica quotesingle", simple_font("Arial"), 39, 0.191},
        {"Times tilde", simple_font("Times New Roman"), 126, 0.541},
        {"Courier any code", simple_font("Courier New"), 200, 0.6},
        {"Courier bold is not widened", simple_font("Courier New", true), 65, 0.6},
        {"code outside ASCII", simple_font("Arial"), 200, 0.52},
        {"width 0 falls back to MissingWidth", with_widths, 65, 0.45},
        {"own width", with_widths, 66, 0.7},
        {"Type3 matrix scale", type3, 65, 0.5},
    };
    for (const Case& c : cases) {
        const auto glyphs = decode_pdf_text(c.font, std::string(1, static_cast<char>(c.code)));
        ASSERT_EQ(glyphs.size(), 1u) << c.name;
        EXPECT_NEAR(glyphs[0].advance, c.advance, 1e-9) << c.name;
    }
    EXPECT_TRUE(decode_pdf_text(simple_font("Arial"), "").empty());
}

TEST(PdfShownStrings, CompositeCodesFollowTheCodespace) {
    PdfFont identity;
    identity.is_composite = true;
    identity.codespace_ranges = {{2, 0, 0xFFFF}};
    identity.default_width = 1000;
    PdfFont mixed = identity;
    mixed.codespace_ranges = {{1, 0x00, 0x80}, {2, 0x8140, 0x9FFC}};
    mixed.cid_by_code = {{0x8140, 7}};
    mixed.widths = {{7, 250}, {0x8140, 900}};
    mixed.text_by_code = {{0x41, "A"}};
    struct Case {
        std::string name;
        PdfFont font;
        std::string bytes;
        std::vector<std::uint32_t> codes;
        std::vector<Text> texts;
        std::vector<double> advances;
        std::vector<bool> word_spaces;
    };
    const Case cases[] = {
        {"two-byte codes, a lone last byte", identity, std::string("\x00\x41\x00", 3), {0x41, 0x00},
         {std::nullopt, std::nullopt}, {1, 1}, {false, false}},
        {"0x0020 is no word space", identity, std::string("\x00\x20", 2), {0x20}, {std::nullopt}, {1}, {false}},
        {"mixed lengths, width by CID", mixed, "\x41\x81\x40", {0x41, 0x8140}, {"A", std::nullopt}, {1, 0.25},
         {false, false}},
        {"a code in no range takes the shortest length", mixed, "\xA0\x20", {0xA0, 0x20}, {std::nullopt, std::nullopt},
         {1, 1}, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto glyphs = decode_pdf_text(c.font, c.bytes);
        ASSERT_EQ(glyphs.size(), c.codes.size());
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_EQ(glyphs[i].code, c.codes[i]);
            EXPECT_EQ(glyphs[i].text, c.texts[i]);
            EXPECT_DOUBLE_EQ(glyphs[i].advance, c.advances[i]);
            EXPECT_EQ(glyphs[i].is_word_space, c.word_spaces[i]);
        }
    }
    const auto space = decode_pdf_text(simple_font("Arial"), " ");
    ASSERT_EQ(space.size(), 1u);
    EXPECT_TRUE(space[0].is_word_space);
    EXPECT_EQ(space[0].text, " ");
}

}  // namespace
}  // namespace ondrel::docs::pdf
