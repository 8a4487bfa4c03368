#pragma once
// Helpers of the engine's test tables: run one input through a reader and describe the outcome as
// the value written back as compact JSON, or as the error text.
#include "serde/serde.hpp"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::serde::testing_support {

// The value read from a parsed tree (the IPC path).
template <class T>
std::string from_tree(std::string_view text) {
    const auto parsed = parse_json(text);
    if (!parsed) return "parse: " + parsed.error().message();
    const auto value = from_json<T>(*parsed);
    return value ? to_json(*value) : value.error().message();
}

// The value read from the text itself.
template <class T>
std::string from_text(std::string_view text) {
    const auto value = from_json_text<T>(text);
    return value ? to_json(*value) : value.error().message();
}

// Bytes written as hex pairs, with 'quoted' runs of ASCII: "83 a4'name' a1'a'".
std::vector<std::uint8_t> bytes(std::string_view spec);
std::string hex(const std::vector<std::uint8_t>& bytes);

template <class T>
std::string from_msgpack_spec(std::string_view spec) {
    const std::vector<std::uint8_t> input = bytes(spec);
    const auto value = from_msgpack<T>(input);
    return value ? to_json(*value) : value.error().message();
}

using Reader = std::string (*)(std::string_view);

struct Case {
    const char* what;
    Reader read;
    std::string input;
    std::string expected;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.what << ": " << c.input.substr(0, 80); }
};

}  // namespace ondrel::serde::testing_support
