#pragma once
// Wire names of the workbook model's enumerations. Every enumeration of the model that crosses
// the JSON or MessagePack boundary specialises EnumNames with its names in declaration order, so
// that the serialisers, the readers and the error texts ("unknown variant `x`, expected one of
// ...") all use one table. The tables are constexpr arrays: including this costs nothing.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace ondrel::sheets {

template <class E>
struct EnumNames;  // static constexpr std::array<std::string_view, N> names;

template <class E>
constexpr std::span<const std::string_view> wire_names() {
    return EnumNames<E>::names;
}

template <class E>
constexpr std::string_view wire_name(E value) {
    return EnumNames<E>::names[static_cast<std::size_t>(value)];
}

// Exact, case-sensitive match of a serialised name.
template <class E>
constexpr std::optional<E> from_wire_name(std::string_view name) {
    const auto& names = EnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<E>(i);
    }
    return std::nullopt;
}

}  // namespace ondrel::sheets
