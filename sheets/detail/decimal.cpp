#include "sheets/detail/decimal.hpp"

#include <charconv>
#include <limits>

namespace ondrel::sheets::detail {
namespace {

// Digits only after an optional sign; `negative` tells which sign was written.
std::optional<std::uint64_t> magnitude(std::string_view text, bool allow_minus, bool& negative,
                                       std::uint64_t limit) {
    negative = false;
    if (!text.empty() && (text[0] == '+' || (allow_minus && text[0] == '-'))) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > limit) return std::nullopt;
    }
    return value;
}

template <class U>
std::optional<U> parse_unsigned(std::string_view text) {
    bool negative = false;
    const auto v = magnitude(text, false, negative, std::numeric_limits<U>::max());
    if (!v) return std::nullopt;
    return static_cast<U>(*v);
}

}  // namespace

std::optional<std::uint32_t> parse_u32(std::string_view text) { return parse_unsigned<std::uint32_t>(text); }
std::optional<std::uint8_t> parse_u8(std::string_view text) { return parse_unsigned<std::uint8_t>(text); }

std::optional<std::uint64_t> parse_u64(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::int16_t> parse_i16(std::string_view text) {
    bool negative = false;
    // 32768 is allowed through so that "-32768" parses; the positive side is checked below.
    const auto v = magnitude(text, true, negative, 32768);
    if (!v) return std::nullopt;
    if (negative) return static_cast<std::int16_t>(-static_cast<std::int32_t>(*v));
    if (*v > 32767) return std::nullopt;
    return static_cast<std::int16_t>(*v);
}

std::optional<double> parse_f64(std::string_view text) {
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text[0] == '+' || text[0] == '-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    // from_chars also takes "nan(...)", which is not a number we accept.
    if (text.find('(') != std::string_view::npos) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too large is infinity and too small is zero, as a reader of decimal text expects.
        const bool neg = text[0] == '-';
        const auto exp = text.find_first_of("eE");
        const bool tiny = exp != std::string_view::npos && text.find('-', exp) != std::string_view::npos;
        if (end != text.data() + text.size()) return std::nullopt;
        if (tiny) return neg ? -0.0 : 0.0;
        return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace ondrel::sheets::detail
