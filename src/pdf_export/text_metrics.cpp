// Widths come from the standard fonts' published metrics shared with the render engine's PDF
// writer, in thousandths of the font size by WinAnsi byte; codes without a glyph measure as the
// font's default width.
#include "src/pdf_export/text_metrics.hpp"

#include "render/pdf_export/standard_font_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ondrel::app::pdf_export {

namespace {

struct WinAnsiExtra {
    std::uint32_t code_point;
    std::uint8_t byte;
};

constexpr WinAnsiExtra kWinAnsiExtras[] = {
    {0x0152, 0x8C}, {0x0153, 0x9C}, {0x0160, 0x8A}, {0x0161, 0x9A}, {0x0178, 0x9F}, {0x017D, 0x8E},
    {0x017E, 0x9E}, {0x0192, 0x83}, {0x02C6, 0x88}, {0x02DC, 0x98}, {0x2013, 0x96}, {0x2014, 0x97},
    {0x2018, 0x91}, {0x2019, 0x92}, {0x201A, 0x82}, {0x201C, 0x93}, {0x201D, 0x94}, {0x201E, 0x84},
    {0x2020, 0x86}, {0x2021, 0x87}, {0x2022, 0x95}, {0x2026, 0x85}, {0x2030, 0x89}, {0x2039, 0x8B},
    {0x203A, 0x9B}, {0x20AC, 0x80}, {0x2122, 0x99},
};

std::optional<std::uint8_t> win_ansi_byte(std::uint32_t cp) {
    if (cp <= 0x7E || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<std::uint8_t>(cp);
    for (const auto& extra : kWinAnsiExtras) {
        if (extra.code_point == cp) return extra.byte;
    }
    return std::nullopt;
}

std::uint32_t glyph_width(std::uint8_t byte, bool bold) {
    // Helvetica and Helvetica-Bold are standard fonts 0 and 1 of the engine's table.
    const std::uint16_t width = render::pdf::standard_font_width(bold ? 1 : 0, byte < 32 ? ' ' : byte);  // controls measure as a space
    if (width != 0) return width;
    return bold ? 611 : 556;
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::vector<std::uint32_t> utf8_code_points(std::string_view text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        std::uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += length;
    }
    return out;
}

std::uint8_t win_ansi_code(std::uint32_t code_point) { return win_ansi_byte(code_point).value_or('?'); }

bool fits_win_ansi(std::string_view text) {
    for (const auto cp : utf8_code_points(text)) {
        if (cp >= 0x20 && !win_ansi_byte(cp)) return false;
    }
    return true;
}

std::string encode_pdf_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const auto cp : utf8_code_points(text)) {
        if (cp == '(' || cp == ')' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp < 0x20) {
            out += ' ';
        } else {
            out += static_cast<char>(win_ansi_code(cp));
        }
    }
    return out;
}

double text_width(std::string_view text, double size, bool bold) {
    std::uint64_t sum = 0;
    for (const auto cp : utf8_code_points(text)) sum += glyph_width(win_ansi_code(cp), bold);
    return static_cast<double>(sum) / 1000.0 * size;
}

std::vector<std::string> wrap_words(std::string_view text, double max_width, double size, bool bold) {
    if (text.empty()) return {""};
    if (!(max_width > 0) || !std::isfinite(max_width)) max_width = std::numeric_limits<double>::min();
    std::vector<std::string> lines;
    std::string current;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t space = text.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? text.size() : space;
        const std::string_view word = text.substr(start, end - start);
        if (text_width(word, size, bold) > max_width) {
            if (!current.empty()) lines.push_back(std::exchange(current, {}));
            std::string piece;
            for (const auto cp : utf8_code_points(word)) {
                std::string with = piece;
                append_utf8(with, cp);
                if (!piece.empty() && text_width(with, size, bold) > max_width) {
                    lines.push_back(std::exchange(piece, {}));
                    append_utf8(piece, cp);
                } else {
                    piece = std::move(with);
                }
            }
            current = std::move(piece);
        } else {
            std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
            if (!current.empty() && text_width(candidate, size, bold) > max_width) {
                lines.push_back(std::exchange(current, std::string(word)));
            } else {
                current = std::move(candidate);
            }
        }
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    if (!current.empty()) lines.push_back(std::move(current));
    if (lines.empty()) lines.emplace_back();
    return lines;
}

std::optional<PdfColor> parse_pdf_color(std::string_view text) {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    if (text.size() == 8) text.remove_prefix(2);
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    double parts[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = hex(text[2 * i]);
        const int lo = hex(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        parts[i] = (hi * 16 + lo) / 255.0;
    }
    return PdfColor{parts[0], parts[1], parts[2]};
}

std::string format_grouped_number(double value, unsigned decimals, bool grouping) {
    // Room for the 309 integer digits of the largest double, the point and the decimals; to_chars
    // rounds as printf's "%.*f" does, without its cost.
    std::string text(312 + std::size_t{decimals}, '\0');
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, static_cast<int>(decimals));
    text.resize(error == std::errc{} ? static_cast<std::size_t>(end - text.data()) : 0);
    const std::size_t point = text.find('.');
    std::string integer = text.substr(0, point);
    if (grouping) {
        for (std::size_t pos = integer.size(); pos > 3; pos -= 3) integer.insert(pos - 3, ".");
    }
    if (point == std::string::npos) return integer;
    return integer + "," + text.substr(point + 1);
}

}  // namespace ondrel::app::pdf_export
