#pragma once
// Text lookups over slide timing markup. The animation code reads and patches p:timing as text
// (the kept markup must go back byte for byte), so these are exact, case-sensitive byte searches:
// attribute values are taken raw up to the next double quote, never entity-decoded.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::slides {

// A half-open byte range into a timing text.
struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;

    bool operator==(const ByteRange&) const = default;
};

// The first value of `name="` (no blank before it, so "id" also matches inside "spid") that reads
// as an unsigned 32-bit number; values that do not read are skipped.
std::optional<std::uint32_t> attr_u32(std::string_view text, std::string_view name);
// The value of the first ` name="` (with its blank), read as a number; only that one counts.
std::optional<std::uint32_t> attr_u32_first(std::string_view text, std::string_view name);
// The value of the first `name="`, copied.
std::optional<std::string> attr_string(std::string_view text, std::string_view name);
// The value of the first ` name="`, as a slice of `text`.
std::optional<std::string_view> attr_str(std::string_view text, std::string_view name);
// For a text that begins with `open`, the offset just after the `close` that ends that element,
// counting nested opens; absent when it is never closed.
std::optional<std::size_t> balanced_block_end(std::string_view text, std::string_view open, std::string_view close);

// Takes a time-node id from a slide's counter: the current value, the counter then one higher,
// staying at the largest u32 instead of wrapping.
std::uint32_t take_node_id(std::uint32_t& next_id);

}  // namespace ondrel::slides
