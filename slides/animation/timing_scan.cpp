#include "slides/animation/timing_scan.hpp"

#include <limits>

#include "slides/reader/numbers.hpp"

namespace ondrel::slides {
namespace {

std::string pattern_of(std::string_view name, bool blank) {
    std::string pattern;
    if (blank) pattern += ' ';
    pattern.append(name);
    pattern += "=\"";
    return pattern;
}

// The value after the first occurrence of `pattern` at or after `from`, and the offset of its
// closing quote.
std::optional<std::pair<std::string_view, std::size_t>> value_after(std::string_view text, std::string_view pattern,
                                                                    std::size_t from) {
    const std::size_t at = text.find(pattern, from);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t begin = at + pattern.size();
    const std::size_t close = text.find('"', begin);
    if (close == std::string_view::npos) return std::nullopt;
    return std::pair{text.substr(begin, close - begin), close};
}

}  // namespace

std::optional<std::uint32_t> attr_u32(std::string_view text, std::string_view name) {
    const std::string pattern = pattern_of(name, false);
    std::size_t from = 0;
    while (const auto found = value_after(text, pattern, from)) {
        if (const auto number = parse_owned_u32(found->first)) return number;
        from = found->second;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> attr_u32_first(std::string_view text, std::string_view name) {
    const auto found = value_after(text, pattern_of(name, true), 0);
    if (!found) return std::nullopt;
    return parse_owned_u32(found->first);
}

std::optional<std::string> attr_string(std::string_view text, std::string_view name) {
    const auto found = value_after(text, pattern_of(name, false), 0);
    if (!found) return std::nullopt;
    return std::string(found->first);
}

std::optional<std::string_view> attr_str(std::string_view text, std::string_view name) {
    const auto found = value_after(text, pattern_of(name, true), 0);
    if (!found) return std::nullopt;
    return found->first;
}

std::optional<std::size_t> balanced_block_end(std::string_view text, std::string_view open, std::string_view close) {
    // Signed: a text that does not begin with `open` may meet closes first.
    std::int64_t depth = 0;
    std::size_t at = 0;
    // The next open is remembered while it lies ahead, so a text with many closes and no more
    // opens is not searched to its end once per close.
    std::size_t next_open = text.find(open);
    for (;;) {
        const std::size_t next_close = text.find(close, at);
        if (next_close == std::string_view::npos) return std::nullopt;
        if (next_open != std::string_view::npos && next_open < at) next_open = text.find(open, at);
        if (next_open < next_close) {
            ++depth;
            at = next_open + open.size();
            continue;
        }
        at = next_close + close.size();
        if (depth == 1) return at;
        --depth;
    }
}

std::uint32_t take_node_id(std::uint32_t& next_id) {
    const std::uint32_t id = next_id;
    if (next_id != std::numeric_limits<std::uint32_t>::max()) ++next_id;
    return id;
}

}  // namespace ondrel::slides
