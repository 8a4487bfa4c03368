#pragma once
// Reading the JSON reports that the interop tests' openpyxl scripts print.
#include "serde/json.hpp"

#include <algorithm>
#include <charconv>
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

// The member at a "/"-separated path of keys and array indices; null when absent.
inline const serde::Json& member_at(const serde::Json& root, std::string_view path) {
    static const serde::Json kAbsent;
    const serde::Json* at = &root;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        std::size_t index = 0;
        if (at->is_array() && std::from_chars(step.data(), step.data() + step.size(), index).ec == std::errc{}) {
            if (index >= at->items().size()) return kAbsent;
            at = &at->items()[index];
        } else {
            at = at->find(step);
        }
        if (!at) return kAbsent;
    }
    return *at;
}

// Numbers compare by value (one writer gives 2 where another gives 2.0); everything else as JSON.
inline bool same_json(const serde::Json& a, const serde::Json& b) {
    const auto x = a.get_f64();
    const auto y = b.get_f64();
    if (x && y) return *x == *y;
    if (a.is_array() && b.is_array()) return std::ranges::equal(a.items(), b.items(), same_json);
    if (a.is_object() && b.is_object()) {
        if (a.members().size() != b.members().size()) return false;
        return std::ranges::all_of(a.members(), [&](const serde::JsonMember& m) {
            const serde::Json* other = b.find(m.key());
            return other && same_json(m.value, *other);
        });
    }
    return a == b;
}

}  // namespace ondrel::sheets::testing
