#include "serde/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace ondrel::serde {
namespace {

constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* copy_text(char* out, const char* text) {
    const std::size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return out + n;
}

}  // namespace

char* write_u64(char* out, std::uint64_t value) {
    char buffer[20];
    char* p = buffer + sizeof buffer;
    while (value >= 100) {
        const auto pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        p -= 2;
        std::memcpy(p, kDigitPairs + pair, 2);
    }
    if (value >= 10) {
        p -= 2;
        std::memcpy(p, kDigitPairs + value * 2, 2);
    } else {
        *--p = static_cast<char>('0' + value);
    }
    const auto n = static_cast<std::size_t>(buffer + sizeof buffer - p);
    std::memcpy(out, p, n);
    return out + n;
}

char* write_i64(char* out, std::int64_t value) {
    if (value >= 0) return write_u64(out, static_cast<std::uint64_t>(value));
    *out++ = '-';
    // Negate in unsigned arithmetic so that the smallest value does not overflow.
    return write_u64(out, 0 - static_cast<std::uint64_t>(value));
}

namespace {

char* layout_digits(char* out, bool negative, const char* digits, std::size_t count, int exponent) {
    if (negative) *out++ = '-';
    if (exponent >= -5 && exponent <= 15) {
        if (exponent < 0) {
            out = copy_text(out, "0.");
            for (int i = -1; i > exponent; --i) *out++ = '0';
            std::memcpy(out, digits, count);
            return out + count;
        }
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (count <= whole) {
            std::memcpy(out, digits, count);
            out += count;
            for (std::size_t i = count; i < whole; ++i) *out++ = '0';
            return copy_text(out, ".0");
        }
        std::memcpy(out, digits, whole);
        out += whole;
        *out++ = '.';
        std::memcpy(out, digits + whole, count - whole);
        return out + (count - whole);
    }
    *out++ = digits[0];
    if (count > 1) {
        *out++ = '.';
        std::memcpy(out, digits + 1, count - 1);
        out += count - 1;
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    return write_u64(out, static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent));
}

// Lays out the shortest round-trip digits that to_chars gave as "[-]d[.ddd]e(+|-)xx".
char* layout_scientific(char* out, const char* sci, const char* sci_end) {
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[20];
    std::size_t count = 0;
    while (*p != 'e') {
        if (*p != '.') digits[count++] = *p;
        ++p;
    }
    ++p;  // 'e'
    const bool negative_exponent = *p == '-';
    ++p;
    int exponent = 0;
    std::from_chars(p, sci_end, exponent);
    return layout_digits(out, negative, digits, count, negative_exponent ? -exponent : exponent);
}

// Doubles with few decimals (most sheet values: 1234.56, 0.25, 42.0) without the general
// algorithm. Take the smallest k for which v * 10^k is a whole number m below 2^53 such that
// m / 10^k gives v back exactly (a correctly rounded division of exact values, so the decimal
// m * 10^-k reads back to v). It is the shortest decimal unless one with k - 1 decimals also reads
// back to v; such a one would make floor(m / 10) or ceil(m / 10) read back too (the values that
// read back to v form an interval), so those two are checked, and the general path decides when
// either does (v * 10^(k-1) was not whole in floating point although the decimal exists).
// Returns nullptr when the value needs the general path.
char* write_short_decimal(char* out, double value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    constexpr double kLimit = 9007199254740992.0;  // 2^53
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-9 && magnitude < kLimit)) return nullptr;
    for (int k = 0; k < 10; ++k) {
        const double scaled = magnitude * kPowers[k];
        if (scaled >= kLimit) return nullptr;
        const double whole = std::floor(scaled);
        if (whole != scaled || whole / kPowers[k] != magnitude) continue;
        if (k > 0) {
            const double fewer = std::floor(whole / 10);
            if (fewer / kPowers[k - 1] == magnitude || (fewer + 1) / kPowers[k - 1] == magnitude) return nullptr;
        }
        char digits[20];
        char* end = write_u64(digits, static_cast<std::uint64_t>(whole));
        std::size_t count = static_cast<std::size_t>(end - digits);
        const int exponent = static_cast<int>(count) - 1 - k;
        while (count > 1 && digits[count - 1] == '0') --count;
        return layout_digits(out, value < 0, digits, count, exponent);
    }
    return nullptr;
}

template <class F>
char* write_float(char* out, F value) {
    if (std::isnan(value)) return copy_text(out, "NaN");
    if (std::isinf(value)) return copy_text(out, value < 0 ? "-inf" : "inf");
    if (value == 0) return copy_text(out, std::signbit(value) ? "-0.0" : "0.0");
    if constexpr (std::is_same_v<F, double>) {
        if (char* end = write_short_decimal(out, value)) return end;
    }
    char sci[kNumberTextMax];
    const auto result = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    return layout_scientific(out, sci, result.ptr);
}

}  // namespace

char* write_f64(char* out, double value) { return write_float(out, value); }

char* write_f32(char* out, float value) { return write_float(out, value); }

void append_u64(std::string& out, std::uint64_t value) {
    char buffer[kNumberTextMax];
    out.append(buffer, write_u64(buffer, value));
}

void append_i64(std::string& out, std::int64_t value) {
    char buffer[kNumberTextMax];
    out.append(buffer, write_i64(buffer, value));
}

void append_f64(std::string& out, double value) {
    char buffer[kNumberTextMax];
    out.append(buffer, write_f64(buffer, value));
}

}  // namespace ondrel::serde
