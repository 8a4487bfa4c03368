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

// Bytes written as hex pairs, with 'quoted' runs of ASCII: "83 a4'name' a1'a'". Inline, so that
// the tests of the components whose records travel this way can use it too.
inline std::vector<std::uint8_t> bytes(std::string_view given) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < given.size();) {
        const char c = given[i];
        if (c == ' ') {
            ++i;
        } else if (c == '\'') {
            const std::size_t end = given.find('\'', i + 1);
            for (std::size_t j = i + 1; j < end; ++j) out.push_back(static_cast<std::uint8_t>(given[j]));
            i = end + 1;
        } else {
            out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(given.substr(i, 2)), nullptr, 16)));
            i += 2;
        }
    }
    return out;
}

inline std::string hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ' ';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0xF];
    }
    return out;
}

template <class T>
std::string from_msgpack_spec(std::string_view given) {
    const std::vector<std::uint8_t> input = bytes(given);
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
