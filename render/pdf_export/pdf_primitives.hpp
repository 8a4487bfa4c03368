#pragma once
// Small formatting pieces of the PDF writer: how numbers, strings and streams are written, and the
// object table that hands out object numbers. Every number the writer emits goes through
// pdf_number, so its exact output shapes the whole file (and keeps it byte-for-byte repeatable).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::render::pdf {

// Three decimals at most (exact ties to the even digit), trailing zeros and point removed, no
// exponent; "-0" and non-finite values are written "0".
std::string pdf_number(double value);
void append_number(std::string& out, double value);

// "(...)" with "(", ")" and "\" escaped and bytes outside 32..126 as three octal digits.
std::string pdf_literal_string(std::string_view bytes);

struct WinAnsiText {
    std::string bytes;
    bool replaced = false;  // some character had no WinAnsi byte and became "?"
};

// One byte of Windows code page 1252 per character; invalid UTF-8 counts as replaced.
WinAnsiText encode_winansi(std::string_view utf8);

// "<< /Length n{extra} >>\nstream\n{data}\nendstream"; extra starts with a space when present.
std::string pdf_stream_object(std::string_view extra, std::string_view data);

// The stream Flate-compressed (level 6), with " /Filter /FlateDecode" after `extra`.
std::string pdf_flate_stream_object(std::string_view extra, std::string_view data);

// zlib-wrapped deflate of data at level 6.
std::string flate_compress(std::string_view data);

// Indirect objects in number order: the body at position i is object i + 1.
using ObjectTable = std::vector<std::string>;

// Appends the body and returns its object number.
std::uint32_t push_pdf_object(ObjectTable& table, std::string body);

}  // namespace ondrel::render::pdf
