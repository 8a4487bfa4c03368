#pragma once
// The one set of text helpers through which the spreadsheet part readers and writers read
// attribute values, resolve and write XML escapes and write numbers into SpreadsheetML text. All
// are pure and never fail: invalid UTF-8 and malformed references are handled as each says.
//
// A result that may be the argument itself is a MaybeOwnedText: a view of the argument when
// nothing had to change (no allocation), a new text otherwise. Keep a copy of a borrowed result
// when the argument does not outlive it.
#include "core/xml/reader.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ondrel::sheets {

class MaybeOwnedText {
public:
    static MaybeOwnedText borrowed(std::string_view text) { return MaybeOwnedText(text); }
    static MaybeOwnedText owned(std::string text) { return MaybeOwnedText(std::move(text)); }

    std::string_view view() const { return owned_ ? std::string_view(*owned_) : borrowed_; }
    bool is_borrowed() const { return !owned_.has_value(); }
    std::string to_string() && { return owned_ ? std::move(*owned_) : std::string(borrowed_); }
    bool operator==(std::string_view other) const { return view() == other; }

private:
    explicit MaybeOwnedText(std::string_view b) : borrowed_(b) {}
    explicit MaybeOwnedText(std::string s) : owned_(std::move(s)) {}
    std::string_view borrowed_;
    std::optional<std::string> owned_;
};

// The unescaped value of the first attribute whose name, or whose local part, equals `name` or
// its local part (so "r:id" also finds "id" and "x:id", and "id" finds "r:id"). Malformed
// attributes are passed over; a matching value that is not UTF-8 reads as the empty text; a
// `name` that is not UTF-8 finds nothing.
std::optional<std::string> read_attr(const xml::Event& tag, std::string_view name);

// read_attr of several names (at most eight) in one walk over the attributes: out[i] for names[i]
// (the sizes are equal). For the elements read by the thousand (hyperlinks, relationships, notes).
void read_attrs(const xml::Event& tag, std::span<const std::string_view> names, std::span<std::optional<std::string>> out);

// Resolves the five predefined entities and decimal or hexadecimal character references (any
// Unicode scalar value, U+0000 included) in one pass; anything else stays as written. The input
// itself when it holds no "&".
MaybeOwnedText unescape_xml(std::string_view text);

// unescape_xml of one attribute's raw value: absent (or the empty text) when it is not UTF-8.
std::optional<MaybeOwnedText> unescape_attr_value(const xml::Attribute& attribute);
MaybeOwnedText unescape_attr_value_or_empty(const xml::Attribute& attribute);

// The local part of a raw element name. lossy: after the last ":", invalid UTF-8 repaired with
// U+FFFD; strict: after the first ":", the empty text for invalid UTF-8; first_colon_lossy: after
// the first ":", repaired.
std::string local_name_lossy(std::string_view name);
std::string local_name_strict(std::string_view name);
std::string local_name_first_colon_lossy(std::string_view name);
// local_name_strict without the copy, for walks that compare each element's name.
std::string_view local_name_strict_view(std::string_view name);

// Three escapers of "&", "<", ">", "\"" and "'" (as "&amp;", "&lt;", "&gt;", "&quot;",
// "&apos;") that give the same characters and differ in what they hand back: escape_xml the input
// itself when nothing needs escaping; escape_xml_string always a new text, built in one pass;
// escape_xml_text always a new text, made by five whole-text replacements.
MaybeOwnedText escape_xml(std::string_view text);
std::string escape_xml_string(std::string_view text);
std::string escape_xml_text(std::string_view text);

// Appends ` name="value"` with the value escaped, as the readers keep attributes they pass on.
void append_raw_attribute(std::string& out, std::string_view name, std::string_view value);

// "0" for NaN and infinities; whole values below 1e15 in magnitude as integers ("0" for -0);
// others as the shortest decimal that reads back the same, never with an exponent.
std::string format_xml_number(double value);

// The `val` of a boolean run property: absent without `val`; true for "1" or "true" in any ASCII
// letter case; false for anything else (no trimming).
std::optional<bool> read_bool_val_attr(const xml::Event& tag);

}  // namespace ondrel::sheets
