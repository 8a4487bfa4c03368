#pragma once
// How the worksheet pass reads the values of its attributes: the flag spellings of each kind of
// element, the blanks XML ignores around text, and values decoded without a copy when they hold
// nothing to decode.
#include "core/text/utf8.hpp"
#include "sheets/detail/xml_attr.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::styles::scan {

// "true" or "1" (strict); loose flags also take "True".
inline bool strict_flag(const std::optional<std::string>& v) { return v && (*v == "true" || *v == "1"); }
inline bool loose_flag(const std::optional<std::string>& v) { return v && (*v == "true" || *v == "True" || *v == "1"); }
// True unless written exactly "0" or "false".
inline bool unless_off(const std::optional<std::string>& v) { return !v || (*v != "0" && *v != "false"); }

// Column and row flags: trimmed, then "true", "on" or "1".
inline bool layout_flag(std::optional<std::string_view> v) {
    if (!v) return false;
    const std::string_view t = text::trim(*v);
    return t == "true" || t == "on" || t == "1";
}

// Text without the blanks XML ignores around it.
inline std::string_view trim_xml_space(std::string_view t) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!t.empty() && blank(t.front())) t.remove_prefix(1);
    while (!t.empty() && blank(t.back())) t.remove_suffix(1);
    return t;
}

// A raw value that needs no decoding is used in place: cell references are by far the most
// frequent attribute of a worksheet.
inline std::optional<std::string_view> plain_value(std::string_view raw, std::string& scratch) {
    const bool plain_ascii = std::all_of(raw.begin(), raw.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && c != '&';
    });
    if (plain_ascii) return raw;
    auto decoded = detail::decode_attr_value(raw);
    if (!decoded) return std::nullopt;
    scratch = std::move(*decoded);
    return std::string_view(scratch);
}

}  // namespace ondrel::sheets::styles::scan
