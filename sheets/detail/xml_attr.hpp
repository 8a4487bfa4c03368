#pragma once
// Attribute values as the spreadsheet readers take them: names compared by their local part (a
// namespace prefix is ignored), the last occurrence of a name counting, values decoded as UTF-8
// with entities and character references resolved; a value that is not UTF-8 counts as absent.
#include "core/xml/reader.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::detail {

// The raw (escaped) value of the last well-formed attribute with that local name.
std::optional<std::string_view> last_raw_attr(const xml::Event& tag, std::string_view local);

// Raw value decoded: none when it is not valid UTF-8.
std::optional<std::string> decode_attr_value(std::string_view raw);

// One pass over the attributes for the elements met by the thousand (cells, rows, cell formats):
// entry i is the raw value of the last attribute whose local name is names[i].
template <std::size_t N>
std::array<std::optional<std::string_view>, N> raw_attrs(const xml::Event& tag,
                                                         const std::array<std::string_view, N>& names) {
    std::array<std::optional<std::string_view>, N> out;
    auto cursor = tag.attributes();
    while (auto a = cursor.next()) {
        if (!*a) continue;
        const std::string_view name = (*a)->local_name();
        for (std::size_t i = 0; i < N; ++i) {
            if (names[i] == name) out[i] = (*a)->raw_value;
        }
    }
    return out;
}

// last_raw_attr, decoded.
std::optional<std::string> attr_text(const xml::Event& tag, std::string_view local);

// attr_text read as a whole number or a float (decimal.hpp); none when absent or unparsable.
std::optional<std::uint32_t> attr_u32(const xml::Event& tag, std::string_view local);
std::optional<double> attr_f64(const xml::Event& tag, std::string_view local);

}  // namespace ondrel::sheets::detail
