#include "serde/detail/json_lexer.hpp"

#include "core/text/utf8.hpp"
#include "serde/detail/utf8_error.hpp"
#include "serde/json_builder.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ondrel::serde::detail {
namespace {

// Bytes that end the fast scan of a string: the quote, the backslash, control characters and every
// byte of a multi-byte sequence (checked separately).
constexpr std::array<bool, 256> make_plain_table() {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x80; ++c) table[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return table;
}
constexpr std::array<bool, 256> kPlain = make_plain_table();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Marks (high bit of the byte) the bytes that end the fast scan of a string: '"', '\\', control
// characters and bytes of multi-byte sequences. Marks above the first true one may be spurious
// (a borrow of the subtraction); the lowest mark is always exact.
std::uint64_t special_bytes(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const auto zero_bytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    const std::uint64_t below_space = (w - kOnes * 0x20) & ~w & kHigh;
    return zero_bytes(w ^ (kOnes * '"')) | zero_bytes(w ^ (kOnes * '\\')) | below_space | (w & kHigh);
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}


// Powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

bool JsonLexer::fail_at(const char* at, const char* reason) {
    if (reason_ == nullptr) {
        error_at_ = at;
        reason_ = reason;
    }
    return false;
}

void JsonLexer::position(std::size_t offset, std::size_t& line, std::size_t& column) const {
    line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (begin_[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    column = text::count_code_points({begin_ + line_start, offset - line_start}) + 1;
}

JsonParseError JsonLexer::error() const {
    JsonParseError e;
    e.reason = reason_ != nullptr ? reason_ : "";
    e.offset = static_cast<std::size_t>(error_at_ - begin_);
    position(e.offset, e.line, e.column);
    return e;
}

bool JsonLexer::read_string(Json& out) {
    std::string_view text;
    if (!read_string(text)) return false;
    // Unescaped short strings lie in the text; when 14 bytes can be read there, copy them at once.
    const bool in_text = text.data() >= begin_ && text.data() < end_;
    if (text.size() <= 14 && in_text && end_ - text.data() >= 14) {
        out = JsonBuilder::short_string(text.data(), text.size());
    } else {
        out = Json(text);
    }
    return true;
}

bool JsonLexer::read_string(std::string_view& out) {
    const char* start = ++p_;
    const char* q = start;
    bool non_ascii = false;
    // Fast path: a string without escapes, 8 bytes at a time. Multi-byte sequences are checked as
    // a whole at the end.
    for (;;) {
        if (end_ - q >= 8) {
            std::uint64_t w;
            std::memcpy(&w, q, 8);
            const std::uint64_t marks = special_bytes(w);
            if (marks == 0) {
                q += 8;
                continue;
            }
            q += std::countr_zero(marks) / 8;
        } else {
            while (q < end_ && kPlain[static_cast<unsigned char>(*q)]) ++q;
            if (q == end_) break;
        }
        if (static_cast<unsigned char>(*q) < 0x80) break;
        non_ascii = true;
        ++q;
    }
    if (q < end_ && *q == '"') {
        const std::string_view run(start, static_cast<std::size_t>(q - start));
        if (non_ascii && !text::is_valid_utf8(run)) {
            return fail_at(start + find_utf8_fault(run).valid_up_to, "UTF-8 inválido numa string");
        }
        p_ = q + 1;
        out = run;
        return true;
    }
    return read_escaped_string(start, q, non_ascii, out);
}

bool JsonLexer::read_escaped_string(const char* start, const char* q, bool non_ascii, std::string_view& out) {
    // Copy what was scanned and decode the rest byte by byte.
    const std::string_view scanned(start, static_cast<std::size_t>(q - start));
    if (non_ascii && !text::is_valid_utf8(scanned)) {
        const Utf8Fault fault = find_utf8_fault(scanned);
        // A sequence cut by the end of the scan may still be completed by the bytes that follow.
        if (fault.error_length != 0) return fail_at(start + fault.valid_up_to, "UTF-8 inválido numa string");
        q = start + fault.valid_up_to;
    }
    buffer_.assign(start, q);
    p_ = q;
    for (;;) {
        if (p_ >= end_) return fail("o texto acaba dentro de uma string");
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"') break;
        if (c == '\\') {
            if (!read_escape(buffer_)) return false;
            continue;
        }
        if (c < 0x20) return fail("caractere de controle sem escape numa string");
        if (c < 0x80) {
            buffer_.push_back(static_cast<char>(c));
            ++p_;
            continue;
        }
        const std::size_t n = utf8_sequence_length({p_, static_cast<std::size_t>(end_ - p_)});
        if (n == 0) return fail("UTF-8 inválido numa string");
        buffer_.append(p_, n);
        p_ += n;
    }
    ++p_;
    out = buffer_;
    return true;
}

bool JsonLexer::read_escape(std::string& out) {
    const char* at = p_;
    ++p_;  // backslash
    if (p_ >= end_) return fail("o texto acaba dentro de uma string");
    const char c = *p_++;
    switch (c) {
        case '"': out.push_back('"'); return true;
        case '\\': out.push_back('\\'); return true;
        case '/': out.push_back('/'); return true;
        case 'b': out.push_back('\b'); return true;
        case 'f': out.push_back('\f'); return true;
        case 'n': out.push_back('\n'); return true;
        case 'r': out.push_back('\r'); return true;
        case 't': out.push_back('\t'); return true;
        case 'u': break;
        default: return fail_at(at, "escape inválido numa string");
    }
    const auto read_hex4 = [&](char32_t& value) {
        if (end_ - p_ < 4) return fail_at(at, "escape \\u incompleto");
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hex_value(p_[i]);
            if (h < 0) return fail_at(at, "escape \\u com dígito hexadecimal inválido");
            value = value * 16 + static_cast<char32_t>(h);
        }
        p_ += 4;
        return true;
    };
    char32_t cp = 0;
    if (!read_hex4(cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_at(at, "surrogate baixo isolado num escape \\u");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
            return fail_at(at, "surrogate alto isolado num escape \\u");
        }
        p_ += 2;
        char32_t low = 0;
        if (!read_hex4(low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) return fail_at(at, "surrogate alto isolado num escape \\u");
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    text::append_utf8(out, cp);
    return true;
}

bool JsonLexer::read_number(Json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ >= end_ || !is_digit(*p_)) return fail_at(start, "número inválido");
    // One pass: the first 19 significant digits go into `significand`; `exact` says whether they
    // are all of them. Leading zeros (of a fraction) are not significant.
    std::uint64_t significand = 0;
    int significant = 0;
    bool exact = true;
    const auto take_digits = [&] {
        const char* first = p_;
        while (p_ < end_ && is_digit(*p_)) {
            const auto digit = static_cast<std::uint64_t>(*p_ - '0');
            if (significant < 19) {
                significand = significand * 10 + digit;
                significant += significand != 0;
            } else {
                exact = false;
            }
            ++p_;
        }
        return static_cast<int>(p_ - first);
    };
    const char* digits = p_;
    if (*p_ == '0') {
        ++p_;
    } else {
        take_digits();
    }
    const auto int_digits = static_cast<int>(p_ - digits);
    int frac_digits = 0;
    bool is_float = false;
    if (p_ < end_ && *p_ == '.') {
        ++p_;
        if (p_ >= end_ || !is_digit(*p_)) return fail_at(start, "número inválido");
        frac_digits = take_digits();
        is_float = true;
    }
    std::int64_t exponent = 0;
    bool negative_exponent = false;
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) negative_exponent = *p_++ == '-';
        if (p_ >= end_ || !is_digit(*p_)) return fail_at(start, "número inválido");
        while (p_ < end_ && is_digit(*p_)) {
            if (exponent < 100000) exponent = exponent * 10 + (*p_ - '0');
            ++p_;
        }
        is_float = true;
    }

    if (!is_float) {
        if (exact && int_digits <= 19) {
            if (!negative) {
                out = Json(significand);
                return true;
            }
            // "-0" is a float (negative zero); below -2^63 a negative integer is a float too.
            if (significand == 0) {
                out = Json(-0.0);
                return true;
            }
            if (significand <= (std::uint64_t{1} << 63)) {
                out = Json(static_cast<std::int64_t>(0 - significand));
                return true;
            }
        } else if (int_digits == 20 && !negative) {
            // Up to 18446744073709551615.
            std::uint64_t value = 0;
            bool fits = true;
            for (const char* d = digits; d < p_ && fits; ++d) {
                const auto digit = static_cast<std::uint64_t>(*d - '0');
                fits = value <= (UINT64_MAX - digit) / 10;
                value = value * 10 + digit;
            }
            if (fits) {
                out = Json(value);
                return true;
            }
        }
    } else if (exact && significand <= (std::uint64_t{1} << 53) && exponent < 100000) {
        // Exact when the significand fits a double's 53 bits and the power of ten is exact.
        const std::int64_t power = (negative_exponent ? -exponent : exponent) - frac_digits;
        if (power >= -22 && power <= 22) {
            double value = static_cast<double>(significand);
            value = power < 0 ? value / kExactPowers[-power] : value * kExactPowers[power];
            out = Json(negative ? -value : value);
            return true;
        }
    }
    // Everything else (integers beyond 64 bits included) is read by the general float reader.
    double value = 0;
    const auto result = std::from_chars(start, p_, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow has no double to stand for it.
        if (!negative_exponent) return fail_at(start, "número fora do intervalo de um double");
        value = negative ? -0.0 : 0.0;
    } else if (result.ec != std::errc() || result.ptr != p_) {
        return fail_at(start, "número inválido");
    }
    out = Json(value);
    return true;
}

bool JsonLexer::read_byte_run(std::size_t min_count, std::vector<std::uint8_t>& out) {
    const auto is_space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    out.clear();
    const char* p = p_;
    while (true) {
        if (p >= end_ || !is_digit(*p)) return false;
        unsigned value = static_cast<unsigned>(*p++ - '0');
        if (value == 0) {
            if (p < end_ && is_digit(*p)) return false;  // a leading zero: the general parser says why
        } else {
            for (int more = 0; more < 2 && p < end_ && is_digit(*p); ++more) value = value * 10 + static_cast<unsigned>(*p++ - '0');
            if (value > 255) return false;
        }
        if (p < end_ && (*p == '.' || *p == 'e' || *p == 'E' || is_digit(*p))) return false;
        out.push_back(static_cast<std::uint8_t>(value));
        while (p < end_ && is_space(*p)) ++p;
        if (p >= end_) return false;
        if (*p == ']') {
            if (out.size() < min_count) return false;
            p_ = p + 1;
            return true;
        }
        if (*p != ',') return false;
        ++p;
        while (p < end_ && is_space(*p)) ++p;
    }
}

bool JsonLexer::read_literal(Json& out) {
    const auto rest = static_cast<std::size_t>(end_ - p_);
    if (rest >= 4 && std::memcmp(p_, "true", 4) == 0) {
        p_ += 4;
        out = Json(true);
        return true;
    }
    if (rest >= 5 && std::memcmp(p_, "false", 5) == 0) {
        p_ += 5;
        out = Json(false);
        return true;
    }
    if (rest >= 4 && std::memcmp(p_, "null", 4) == 0) {
        p_ += 4;
        out = Json();
        return true;
    }
    return fail("valor JSON inválido");
}

}  // namespace ondrel::serde::detail
