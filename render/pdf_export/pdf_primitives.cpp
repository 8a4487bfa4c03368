#include "render/pdf_export/pdf_primitives.hpp"

#include <zlib.h>

#include <cmath>
#include <cstdio>

#include "render/text/utf8_walk.hpp"

namespace ondrel::render::pdf {

void append_number(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += '0';
        return;
    }
    // Fast path: away from a tie the nearest thousandth is the rounded product, and it prints as
    // an integer. Near a tie only the exact binary value decides, which printf rounds exactly.
    const double thousandths = value * 1000;
    if (std::fabs(value) < 1e9) {
        const double fraction = thousandths - std::floor(thousandths);
        if (std::fabs(fraction - 0.5) > 1e-6) {
            const long long n = std::llround(thousandths);
            if (n == 0) {
                out += '0';
                return;
            }
            const unsigned long long magnitude = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
            if (n < 0) out += '-';
            out += std::to_string(magnitude / 1000);
            unsigned long long decimals = magnitude % 1000;
            if (decimals != 0) {
                char digits[4] = {static_cast<char>('0' + decimals / 100), static_cast<char>('0' + decimals / 10 % 10),
                                  static_cast<char>('0' + decimals % 10), 0};
                std::size_t length = 3;
                while (digits[length - 1] == '0') --length;
                out += '.';
                out.append(digits, length);
            }
            return;
        }
    }
    // glibc's printf rounds the exact binary value, ties to even: what the format asks for.
    char buffer[400];
    int n = std::snprintf(buffer, sizeof buffer, "%.3f", value);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) {
        out += '0';
        return;
    }
    std::string_view text(buffer, static_cast<std::size_t>(n));
    if (text.find('.') != std::string_view::npos) {
        while (!text.empty() && text.back() == '0') text.remove_suffix(1);
        if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    }
    if (text.empty() || text == "-0") {
        out += '0';
        return;
    }
    out += text;
}

std::string pdf_number(double value) {
    std::string out;
    append_number(out, value);
    return out;
}

std::string pdf_literal_string(std::string_view bytes) {
    std::string out = "(";
    for (const unsigned char c : bytes) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 32 && c <= 126) {
            out += static_cast<char>(c);
        } else {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        }
    }
    out += ')';
    return out;
}

namespace {

// The characters Windows-1252 places at bytes 128 to 159 (0 where the byte has none).
constexpr char32_t cp1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

int winansi_byte(char32_t c) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i) {
        if (cp1252_high[i] != 0 && cp1252_high[i] == c) return 128 + i;
    }
    return -1;
}

}  // namespace

WinAnsiText encode_winansi(std::string_view utf8) {
    WinAnsiText out;
    out.bytes.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const CodePoint decoded = decode_utf8_at(utf8, at);
        const int byte = winansi_byte(decoded.value);
        if (byte < 0) {
            out.bytes += '?';
            out.replaced = true;
        } else {
            out.bytes += static_cast<char>(byte);
        }
        at += decoded.length;
    }
    return out;
}

std::string pdf_stream_object(std::string_view extra, std::string_view data) {
    std::string out = "<< /Length ";
    out += std::to_string(data.size());
    out += extra;
    out += " >>\nstream\n";
    out += data;
    out += "\nendstream";
    return out;
}

std::string flate_compress(std::string_view data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(data.data()),
                             static_cast<uLong>(data.size()), 6);
    if (rc != Z_OK) return {};
    out.resize(size);
    return out;
}

std::string pdf_flate_stream_object(std::string_view extra, std::string_view data) {
    std::string entries(extra);
    entries += " /Filter /FlateDecode";
    return pdf_stream_object(entries, flate_compress(data));
}

std::uint32_t push_pdf_object(ObjectTable& table, std::string body) {
    table.push_back(std::move(body));
    return static_cast<std::uint32_t>(table.size());
}

}  // namespace ondrel::render::pdf
