// The byte encodings of simple PDF fonts and the translation of glyph names into text. The four
// built-in encodings are tables of UTF-8 literals; glyph names go through the uniXXXX and uXXXX
// forms, a table of the names found in Latin text, and the letters with one accent that
// Differences arrays name by composition (Aacute, ccedilla).
#include "docs/pdf/tipos.hpp"

#include <algorithm>
#include <utility>

#include "core/text/utf8.hpp"

namespace ondrel::docs::pdf {

namespace {

constexpr const char* kStandard[256] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    " ", "!", "\x22", "#", "$", "%", "&", "\xE2\x80\x99",
    "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7",
    "8", "9", ":", ";", "<", "=", ">", "\x3F",
    "@", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "[", "\x5C", "]", "^", "_",
    "\xE2\x80\x98", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "{", "|", "}", "~", nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, "\xC2\xA1", "\xC2\xA2", "\xC2\xA3", "\xE2\x81\x84", "\xC2\xA5", "\xC6\x92", "\xC2\xA7",
    "\xC2\xA4", "'", "\xE2\x80\x9C", "\xC2\xAB", "\xE2\x80\xB9", "\xE2\x80\xBA", "fi", "fl",
    nullptr, "\xE2\x80\x93", "\xE2\x80\xA0", "\xE2\x80\xA1", "\xC2\xB7", nullptr, "\xC2\xB6", "\xE2\x80\xA2",
    "\xE2\x80\x9A", "\xE2\x80\x9E", "\xE2\x80\x9D", "\xC2\xBB", "\xE2\x80\xA6", "\xE2\x80\xB0", nullptr, "\xC2\xBF",
    nullptr, "`", "\xC2\xB4", "\xCB\x86", "\xCB\x9C", "\xC2\xAF", "\xCB\x98", "\xCB\x99",
    "\xC2\xA8", nullptr, "\xCB\x9A", "\xC2\xB8", nullptr, "\xCB\x9D", "\xCB\x9B", "\xCB\x87",
    "\xE2\x80\x94", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, "\xC3\x86", nullptr, "\xC2\xAA", nullptr, nullptr, nullptr, nullptr,
    "\xC5\x81", "\xC3\x98", "\xC5\x92", "\xC2\xBA", nullptr, nullptr, nullptr, nullptr,
    nullptr, "\xC3\xA6", nullptr, nullptr, nullptr, "\xC4\xB1", nullptr, nullptr,
    "\xC5\x82", "\xC3\xB8", "\xC5\x93", "\xC3\x9F", nullptr, nullptr, nullptr, nullptr,
};

constexpr const char* kWinAnsi[256] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    " ", "!", "\x22", "#", "$", "%", "&", "'",
    "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7",
    "8", "9", ":", ";", "<", "=", ">", "\x3F",
    "@", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "[", "\x5C", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "{", "|", "}", "~", "\xE2\x80\xA2",
    "\xE2\x82\xAC", "\xE2\x80\xA2", "\xE2\x80\x9A", "\xC6\x92", "\xE2\x80\x9E", "\xE2\x80\xA6", "\xE2\x80\xA0", "\xE2\x80\xA1",
    "\xCB\x86", "\xE2\x80\xB0", "\xC5\xA0", "\xE2\x80\xB9", "\xC5\x92", "\xE2\x80\xA2", "\xC5\xBD", "\xE2\x80\xA2",
    "\xE2\x80\xA2", "\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\xA2", "\xE2\x80\x93", "\xE2\x80\x94",
    "\xCB\x9C", "\xE2\x84\xA2", "\xC5\xA1", "\xE2\x80\xBA", "\xC5\x93", "\xE2\x80\xA2", "\xC5\xBE", "\xC5\xB8",
    "\xC2\xA0", "\xC2\xA1", "\xC2\xA2", "\xC2\xA3", "\xC2\xA4", "\xC2\xA5", "\xC2\xA6", "\xC2\xA7",
    "\xC2\xA8", "\xC2\xA9", "\xC2\xAA", "\xC2\xAB", "\xC2\xAC", "\xC2\xAD", "\xC2\xAE", "\xC2\xAF",
    "\xC2\xB0", "\xC2\xB1", "\xC2\xB2", "\xC2\xB3", "\xC2\xB4", "\xC2\xB5", "\xC2\xB6", "\xC2\xB7",
    "\xC2\xB8", "\xC2\xB9", "\xC2\xBA", "\xC2\xBB", "\xC2\xBC", "\xC2\xBD", "\xC2\xBE", "\xC2\xBF",
    "\xC3\x80", "\xC3\x81", "\xC3\x82", "\xC3\x83", "\xC3\x84", "\xC3\x85", "\xC3\x86", "\xC3\x87",
    "\xC3\x88", "\xC3\x89", "\xC3\x8A", "\xC3\x8B", "\xC3\x8C", "\xC3\x8D", "\xC3\x8E", "\xC3\x8F",
    "\xC3\x90", "\xC3\x91", "\xC3\x92", "\xC3\x93", "\xC3\x94", "\xC3\x95", "\xC3\x96", "\xC3\x97",
    "\xC3\x98", "\xC3\x99", "\xC3\x9A", "\xC3\x9B", "\xC3\x9C", "\xC3\x9D", "\xC3\x9E", "\xC3\x9F",
    "\xC3\xA0", "\xC3\xA1", "\xC3\xA2", "\xC3\xA3", "\xC3\xA4", "\xC3\xA5", "\xC3\xA6", "\xC3\xA7",
    "\xC3\xA8", "\xC3\xA9", "\xC3\xAA", "\xC3\xAB", "\xC3\xAC", "\xC3\xAD", "\xC3\xAE", "\xC3\xAF",
    "\xC3\xB0", "\xC3\xB1", "\xC3\xB2", "\xC3\xB3", "\xC3\xB4", "\xC3\xB5", "\xC3\xB6", "\xC3\xB7",
    "\xC3\xB8", "\xC3\xB9", "\xC3\xBA", "\xC3\xBB", "\xC3\xBC", "\xC3\xBD", "\xC3\xBE", "\xC3\xBF",
};

constexpr const char* kMacRoman[256] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    " ", "!", "\x22", "#", "$", "%", "&", "'",
    "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7",
    "8", "9", ":", ";", "<", "=", ">", "\x3F",
    "@", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "[", "\x5C", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "{", "|", "}", "~", nullptr,
    "\xC3\x84", "\xC3\x85", "\xC3\x87", "\xC3\x89", "\xC3\x91", "\xC3\x96", "\xC3\x9C", "\xC3\xA1",
    "\xC3\xA0", "\xC3\xA2", "\xC3\xA4", "\xC3\xA3", "\xC3\xA5", "\xC3\xA7", "\xC3\xA9", "\xC3\xA8",
    "\xC3\xAA", "\xC3\xAB", "\xC3\xAD", "\xC3\xAC", "\xC3\xAE", "\xC3\xAF", "\xC3\xB1", "\xC3\xB3",
    "\xC3\xB2", "\xC3\xB4", "\xC3\xB6", "\xC3\xB5", "\xC3\xBA", "\xC3\xB9", "\xC3\xBB", "\xC3\xBC",
    "\xE2\x80\xA0", "\xC2\xB0", "\xC2\xA2", "\xC2\xA3", "\xC2\xA7", "\xE2\x80\xA2", "\xC2\xB6", "\xC3\x9F",
    "\xC2\xAE", "\xC2\xA9", "\xE2\x84\xA2", "\xC2\xB4", "\xC2\xA8", "\xE2\x89\xA0", "\xC3\x86", "\xC3\x98",
    "\xE2\x88\x9E", "\xC2\xB1", "\xE2\x89\xA4", "\xE2\x89\xA5", "\xC2\xA5", "\xC2\xB5", "\xE2\x88\x82", "\xE2\x88\x91",
    "\xE2\x88\x8F", "\xCF\x80", "\xE2\x88\xAB", "\xC2\xAA", "\xC2\xBA", "\xCE\xA9", "\xC3\xA6", "\xC3\xB8",
    "\xC2\xBF", "\xC2\xA1", "\xC2\xAC", "\xE2\x88\x9A", "\xC6\x92", "\xE2\x89\x88", "\xE2\x88\x86", "\xC2\xAB",
    "\xC2\xBB", "\xE2\x80\xA6", "\xC2\xA0", "\xC3\x80", "\xC3\x83", "\xC3\x95", "\xC5\x92", "\xC5\x93",
    "\xE2\x80\x93", "\xE2\x80\x94", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x98", "\xE2\x80\x99", "\xC3\xB7", "\xE2\x97\x8A",
    "\xC3\xBF", "\xC5\xB8", "\xE2\x81\x84", "\xE2\x82\xAC", "\xE2\x80\xB9", "\xE2\x80\xBA", "fi", "fl",
    "\xE2\x80\xA1", "\xC2\xB7", "\xE2\x80\x9A", "\xE2\x80\x9E", "\xE2\x80\xB0", "\xC3\x82", "\xC3\x8A", "\xC3\x81",
    "\xC3\x8B", "\xC3\x88", "\xC3\x8D", "\xC3\x8E", "\xC3\x8F", "\xC3\x8C", "\xC3\x93", "\xC3\x94",
    "\xEF\xA3\xBF", "\xC3\x92", "\xC3\x9A", "\xC3\x9B", "\xC3\x99", "\xC4\xB1", "\xCB\x86", "\xCB\x9C",
    "\xC2\xAF", "\xCB\x98", "\xCB\x99", "\xCB\x9A", "\xC2\xB8", "\xCB\x9D", "\xCB\x9B", "\xCB\x87",
};

constexpr const char* kPdfDoc[256] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    " ", "!", "\x22", "#", "$", "%", "&", "'",
    "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7",
    "8", "9", ":", ";", "<", "=", ">", "\x3F",
    "@", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "[", "\x5C", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "{", "|", "}", "~", nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "\xC2\xA0", "\xC2\xA1", "\xC2\xA2", "\xC2\xA3", "\xC2\xA4", "\xC2\xA5", "\xC2\xA6", "\xC2\xA7",
    "\xC2\xA8", "\xC2\xA9", "\xC2\xAA", "\xC2\xAB", "\xC2\xAC", "\xC2\xAD", "\xC2\xAE", "\xC2\xAF",
    "\xC2\xB0", "\xC2\xB1", "\xC2\xB2", "\xC2\xB3", "\xC2\xB4", "\xC2\xB5", "\xC2\xB6", "\xC2\xB7",
    "\xC2\xB8", "\xC2\xB9", "\xC2\xBA", "\xC2\xBB", "\xC2\xBC", "\xC2\xBD", "\xC2\xBE", "\xC2\xBF",
    "\xC3\x80", "\xC3\x81", "\xC3\x82", "\xC3\x83", "\xC3\x84", "\xC3\x85", "\xC3\x86", "\xC3\x87",
    "\xC3\x88", "\xC3\x89", "\xC3\x8A", "\xC3\x8B", "\xC3\x8C", "\xC3\x8D", "\xC3\x8E", "\xC3\x8F",
    "\xC3\x90", "\xC3\x91", "\xC3\x92", "\xC3\x93", "\xC3\x94", "\xC3\x95", "\xC3\x96", "\xC3\x97",
    "\xC3\x98", "\xC3\x99", "\xC3\x9A", "\xC3\x9B", "\xC3\x9C", "\xC3\x9D", "\xC3\x9E", "\xC3\x9F",
    "\xC3\xA0", "\xC3\xA1", "\xC3\xA2", "\xC3\xA3", "\xC3\xA4", "\xC3\xA5", "\xC3\xA6", "\xC3\xA7",
    "\xC3\xA8", "\xC3\xA9", "\xC3\xAA", "\xC3\xAB", "\xC3\xAC", "\xC3\xAD", "\xC3\xAE", "\xC3\xAF",
    "\xC3\xB0", "\xC3\xB1", "\xC3\xB2", "\xC3\xB3", "\xC3\xB4", "\xC3\xB5", "\xC3\xB6", "\xC3\xB7",
    "\xC3\xB8", "\xC3\xB9", "\xC3\xBA", "\xC3\xBB", "\xC3\xBC", "\xC3\xBD", "\xC3\xBE", "\xC3\xBF",
};

std::optional<std::string_view> from_table(const char* const (&table)[256], std::uint8_t byte) {
    const char* text = table[byte];
    if (!text) return std::nullopt;
    return std::string_view(text);
}

// Glyph names with their text, sorted by name for a binary search. The non-breaking and soft-hyphen
// names give the plain space and hyphen, the f-ligatures plain letters, circle the black circle.
constexpr std::pair<std::string_view, std::string_view> kGlyphNames[] = {
    {"AE", "\u00C6"}, {"Eth", "\u00D0"}, {"Euro", "\u20AC"}, {"H18533", "\u25CF"}, {"H18551", "\u25E6"},
    {"H22073", "\u25A1"}, {"Lslash", "\u0141"}, {"OE", "\u0152"}, {"Oslash", "\u00D8"}, {"Scaron", "\u0160"},
    {"Thorn", "\u00DE"}, {"Ydieresis", "\u0178"}, {"Zcaron", "\u017D"}, {"acute", "\u00B4"}, {"ae", "\u00E6"},
    {"ampersand", "&"}, {"arrowright", "\u2192"}, {"asciicircum", "^"}, {"asciitilde", "~"}, {"asterisk", "*"},
    {"at", "@"}, {"backslash", "\\"}, {"bar", "|"}, {"braceleft", "{"}, {"braceright", "}"}, {"bracketleft", "["},
    {"bracketright", "]"}, {"brokenbar", "\u00A6"}, {"bullet", "\u2022"}, {"cedilla", "\u00B8"}, {"cent", "\u00A2"},
    {"checkmark", "\u2713"}, {"circle", "\u25CF"}, {"circumflex", "\u02C6"}, {"colon", ":"}, {"comma", ","},
    {"copyright", "\u00A9"}, {"currency", "\u00A4"}, {"dagger", "\u2020"}, {"daggerdbl", "\u2021"},
    {"degree", "\u00B0"}, {"dieresis", "\u00A8"}, {"divide", "\u00F7"}, {"dollar", "$"}, {"dotlessi", "\u0131"},
    {"eight", "8"}, {"ellipsis", "\u2026"}, {"emdash", "\u2014"}, {"endash", "\u2013"}, {"equal", "="},
    {"eth", "\u00F0"}, {"exclam", "!"}, {"exclamdown", "\u00A1"}, {"ff", "ff"}, {"ffi", "ffi"}, {"ffl", "ffl"},
    {"fi", "fi"}, {"five", "5"}, {"fl", "fl"}, {"florin", "\u0192"}, {"four", "4"}, {"fraction", "\u2044"},
    {"germandbls", "\u00DF"}, {"grave", "`"}, {"greater", ">"}, {"guillemotleft", "\u00AB"},
    {"guillemotright", "\u00BB"}, {"guilsinglleft", "\u2039"}, {"guilsinglright", "\u203A"}, {"hyphen", "-"},
    {"less", "<"}, {"logicalnot", "\u00AC"}, {"lslash", "\u0142"}, {"macron", "\u00AF"}, {"middot", "\u00B7"},
    {"minus", "-"}, {"mu", "\u00B5"}, {"multiply", "\u00D7"}, {"nbspace", " "}, {"nine", "9"},
    {"nonbreakingspace", " "}, {"numbersign", "#"}, {"oe", "\u0153"}, {"one", "1"}, {"onehalf", "\u00BD"},
    {"onequarter", "\u00BC"}, {"onesuperior", "\u00B9"}, {"openbullet", "\u25E6"}, {"ordfeminine", "\u00AA"},
    {"ordmasculine", "\u00BA"}, {"oslash", "\u00F8"}, {"paragraph", "\u00B6"}, {"parenleft", "("},
    {"parenright", ")"}, {"percent", "%"}, {"period", "."}, {"periodcentered", "\u00B7"},
    {"perthousand", "\u2030"}, {"plus", "+"}, {"plusminus", "\u00B1"}, {"question", "?"},
    {"questiondown", "\u00BF"}, {"quotedbl", "\""}, {"quotedblbase", "\u201E"}, {"quotedblleft", "\u201C"},
    {"quotedblright", "\u201D"}, {"quoteleft", "\u2018"}, {"quoteright", "\u2019"}, {"quotesinglbase", "\u201A"},
    {"quotesingle", "'"}, {"registered", "\u00AE"}, {"scaron", "\u0161"}, {"section", "\u00A7"},
    {"semicolon", ";"}, {"seven", "7"}, {"sfthyphen", "-"}, {"six", "6"}, {"slash", "/"}, {"space", " "},
    {"square", "\u25A1"}, {"sterling", "\u00A3"}, {"thorn", "\u00FE"}, {"three", "3"},
    {"threequarters", "\u00BE"}, {"threesuperior", "\u00B3"}, {"tilde", "\u02DC"}, {"trademark", "\u2122"},
    {"two", "2"}, {"twosuperior", "\u00B2"}, {"underscore", "_"}, {"yen", "\u00A5"}, {"zcaron", "\u017E"},
    {"zero", "0"},
};

std::optional<std::string_view> named_glyph(std::string_view name) {
    constexpr auto begin = std::begin(kGlyphNames);
    constexpr auto end = std::end(kGlyphNames);
    const auto it = std::lower_bound(begin, end, name, [](const auto& entry, std::string_view key) {
        return entry.first < key;
    });
    if (it == end || it->first != name) return std::nullopt;
    return it->second;
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool all_hex(std::string_view text) { return std::all_of(text.begin(), text.end(), is_hex_digit); }

std::uint32_t hex_value(std::string_view digits) {
    std::uint32_t value = 0;
    for (char c : digits) {
        const std::uint32_t d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * 16 + d;
    }
    return value;
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::optional<std::string> translate_glyph_part(std::string_view name) {
    if (name.size() >= 7 && name.starts_with("uni") && (name.size() - 3) % 4 == 0 && all_hex(name.substr(3))) {
        return utf16_to_utf8(uni_hex_code_units(name.substr(3)));
    }
    if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u' && all_hex(name.substr(1))) {
        const std::uint32_t cp = hex_value(name.substr(1));
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return std::nullopt;
        std::string out;
        text::append_utf8(out, static_cast<char32_t>(cp));
        return out;
    }
    if (auto text = named_glyph(name)) return std::string(*text);
    if (name.size() == 1 && is_ascii_letter(name[0])) return std::string(name);
    return compose_accented_glyph_name(name);
}

}  // namespace

std::optional<std::string_view> decode_standard_byte(std::uint8_t byte) { return from_table(kStandard, byte); }
std::optional<std::string_view> decode_win_ansi_byte(std::uint8_t byte) { return from_table(kWinAnsi, byte); }
std::optional<std::string_view> decode_mac_roman_byte(std::uint8_t byte) { return from_table(kMacRoman, byte); }
std::optional<std::string_view> decode_pdf_doc_byte(std::uint8_t byte) { return from_table(kPdfDoc, byte); }

ByteDecoder builtin_encoding_decoder(std::string_view name) {
    if (name == "StandardEncoding") return decode_standard_byte;
    if (name == "MacRomanEncoding") return decode_mac_roman_byte;
    if (name == "WinAnsiEncoding") return decode_win_ansi_byte;
    if (name == "PDFDocEncoding") return decode_pdf_doc_byte;
    return nullptr;
}

std::vector<std::uint16_t> uni_hex_code_units(std::string_view digits) {
    std::vector<std::uint16_t> units;
    units.reserve(digits.size() / 4);
    for (std::size_t i = 0; i + 4 <= digits.size(); i += 4) {
        units.push_back(static_cast<std::uint16_t>(hex_value(digits.substr(i, 4))));
    }
    return units;
}

std::string utf16_to_utf8(const std::vector<std::uint16_t>& units) {
    std::string out;
    out.reserve(units.size() * 3);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            text::append_utf8(out, cp);
            ++i;
            continue;
        }
        text::append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? U'\uFFFD' : static_cast<char32_t>(u));
    }
    return out;
}

std::optional<std::string> compose_accented_glyph_name(std::string_view name) {
    if (name.size() < 2 || !is_ascii_letter(name[0])) return std::nullopt;
    static constexpr std::pair<std::string_view, char32_t> kAccents[] = {
        {"grave", 0x300}, {"acute", 0x301}, {"circumflex", 0x302}, {"tilde", 0x303},
        {"dieresis", 0x308}, {"ring", 0x30A}, {"cedilla", 0x327}, {"caron", 0x30C},
    };
    // The 57 letters with one mark: base letter, mark, precomposed character.
    static constexpr struct {
        char base;
        char32_t mark;
        char32_t composed;
    } kComposed[] = {
        {'A', 0x300, 0xC0}, {'A', 0x301, 0xC1}, {'A', 0x302, 0xC2}, {'A', 0x303, 0xC3}, {'A', 0x308, 0xC4},
        {'A', 0x30A, 0xC5}, {'a', 0x300, 0xE0}, {'a', 0x301, 0xE1}, {'a', 0x302, 0xE2}, {'a', 0x303, 0xE3},
        {'a', 0x308, 0xE4}, {'a', 0x30A, 0xE5}, {'C', 0x327, 0xC7}, {'c', 0x327, 0xE7}, {'E', 0x300, 0xC8},
        {'E', 0x301, 0xC9}, {'E', 0x302, 0xCA}, {'E', 0x308, 0xCB}, {'e', 0x300, 0xE8}, {'e', 0x301, 0xE9},
        {'e', 0x302, 0xEA}, {'e', 0x308, 0xEB}, {'I', 0x300, 0xCC}, {'I', 0x301, 0xCD}, {'I', 0x302, 0xCE},
        {'I', 0x308, 0xCF}, {'i', 0x300, 0xEC}, {'i', 0x301, 0xED}, {'i', 0x302, 0xEE}, {'i', 0x308, 0xEF},
        {'U', 0x300, 0xD9}, {'U', 0x301, 0xDA}, {'U', 0x302, 0xDB}, {'U', 0x308, 0xDC}, {'u', 0x300, 0xF9},
        {'u', 0x301, 0xFA}, {'u', 0x302, 0xFB}, {'u', 0x308, 0xFC}, {'N', 0x303, 0xD1}, {'n', 0x303, 0xF1},
        {'O', 0x300, 0xD2}, {'O', 0x301, 0xD3}, {'O', 0x302, 0xD4}, {'O', 0x303, 0xD5}, {'O', 0x308, 0xD6},
        {'o', 0x300, 0xF2}, {'o', 0x301, 0xF3}, {'o', 0x302, 0xF4}, {'o', 0x303, 0xF5}, {'o', 0x308, 0xF6},
        {'Y', 0x301, 0xDD}, {'y', 0x301, 0xFD}, {'y', 0x308, 0xFF}, {'S', 0x30C, 0x160}, {'s', 0x30C, 0x161},
        {'Z', 0x30C, 0x17D}, {'z', 0x30C, 0x17E},
    };
    const std::string_view rest = name.substr(1);
    const auto accent = std::find_if(std::begin(kAccents), std::end(kAccents), [&](const auto& a) { return a.first == rest; });
    if (accent == std::end(kAccents)) return std::nullopt;
    for (const auto& entry : kComposed) {
        if (entry.base == name[0] && entry.mark == accent->second) {
            std::string out;
            text::append_utf8(out, entry.composed);
            return out;
        }
    }
    return std::nullopt;
}

std::optional<std::string> glyph_name_to_unicode(std::string_view name) {
    if (!text::is_valid_utf8(name)) return std::nullopt;
    name = name.substr(0, name.find('.'));
    if (name.empty()) return std::nullopt;
    if (name.find('_') == std::string_view::npos) return translate_glyph_part(name);
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t cut = name.find('_', start);
        const std::string_view part = name.substr(start, cut == std::string_view::npos ? cut : cut - start);
        if (part.empty()) return std::nullopt;
        auto text = translate_glyph_part(part);
        if (!text) return std::nullopt;
        out += *text;
        if (cut == std::string_view::npos) return out;
        start = cut + 1;
    }
}

}  // namespace ondrel::docs::pdf
