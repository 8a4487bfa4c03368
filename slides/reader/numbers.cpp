// Integer parsing with from_chars after our own sign rule: from_chars alone rejects "+" and
// would accept a prefix of "12abc", both of which the file formats read differently.
#include "slides/reader/numbers.hpp"

#include <charconv>
#include <system_error>

namespace ondrel::slides {
namespace {

template <class T>
std::optional<T> parse_integer(std::string_view text, bool allow_minus) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    } else if (!text.empty() && text.front() == '-') {
        if (!allow_minus || text.size() == 1 || text[1] == '+' || text[1] == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    T value{};
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::int64_t> parse_owned_i64(std::string_view text) { return parse_integer<std::int64_t>(text, true); }
std::optional<std::int32_t> parse_i32(std::string_view text) { return parse_integer<std::int32_t>(text, true); }
std::optional<std::uint32_t> parse_owned_u32(std::string_view text) { return parse_integer<std::uint32_t>(text, false); }
std::optional<std::uint8_t> parse_u8(std::string_view text) { return parse_integer<std::uint8_t>(text, false); }

std::optional<double> parse_owned_f64(std::string_view text) {
    // from_chars is locale-independent and reads no hexadecimal without being asked; only the
    // leading "+" it refuses is ours to take.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

}  // namespace ondrel::slides
