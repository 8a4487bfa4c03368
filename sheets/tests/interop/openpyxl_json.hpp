#pragma once
// Reading the JSON reports that the interop tests' openpyxl scripts print.
#include "serde/json.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ondrel::sheets::testing {

// The member, or null when absent.
inline const serde::Json& at(const serde::Json& object, std::string_view key) {
    static const serde::Json kNull;
    const serde::Json* v = object.find(key);
    return v ? *v : kNull;
}

inline std::optional<std::string> text_of(const serde::Json& j) {
    if (const auto s = j.get_string()) return std::string(*s);
    return std::nullopt;
}

// "FFRRGGBB" as the model keeps it.
inline std::optional<std::string> model_rgb(const serde::Json& j) {
    auto t = text_of(j);
    if (t && t->size() == 8) t->erase(0, 2);
    return t;
}

// The elements of an array; none for anything else (openpyxl gives null for an absent list).
inline std::span<const serde::Json> list(const serde::Json& j) {
    if (!j.is_array()) return {};
    return j.items();
}

}  // namespace ondrel::sheets::testing
