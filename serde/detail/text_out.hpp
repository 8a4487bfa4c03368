#pragma once
// Appends text to a std::string through a raw pointer: the string is grown ahead (doubling) and
// cut to the written length when the writer is done, so that each token costs a bounds check and a
// copy rather than a call into std::string.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "serde/json.hpp"

namespace ondrel::serde::detail {

class TextOut {
public:
    explicit TextOut(std::string& target) : s_(target), length_(target.size()) {
        resize_uninitialised(s_.capacity() > length_ + 64 ? s_.capacity() : length_ + 256);
    }
    ~TextOut() { s_.resize(length_); }
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    // Room for n more bytes; write through the pointer, then commit the end.
    char* room(std::size_t n) {
        if (length_ + n > s_.size()) grow(n);
        return s_.data() + length_;
    }
    void commit(char* end) { length_ = static_cast<std::size_t>(end - s_.data()); }

    void put(char c) { *room(1) = c, ++length_; }
    void put(std::string_view text) {
        char* p = room(text.size());
        std::memcpy(p, text.data(), text.size());
        length_ += text.size();
    }
    std::size_t size() const { return length_; }
    // The bytes written from `from` on (valid until the next write).
    std::string_view written_since(std::size_t from) const { return {s_.data() + from, length_ - from}; }

private:
    void grow(std::size_t n) { resize_uninitialised(std::max(s_.size() * 2, length_ + n + 256)); }
    // The bytes past length_ are written before they are read: no need to zero them.
    void resize_uninitialised(std::size_t n) {
        s_.resize_and_overwrite(n, [](char*, std::size_t size) { return size; });
    }

    std::string& s_;
    std::size_t length_;
};

// JSON string with the product's escapes: \" \\ \b \t \n \f \r, other control characters as
// \u00xx with lower-case digits, everything else (the solidus, DEL, non-ASCII) as it is.
void write_json_string(TextOut& out, std::string_view text);
// The layout of number_text.hpp; not-finite floats as null.
void write_json_f64(TextOut& out, double value);
void write_json_f32(TextOut& out, float value);
void write_json_u64(TextOut& out, std::uint64_t value);
void write_json_i64(TextOut& out, std::int64_t value);
// A whole tree, compact; canonical: every object's members in ascending key order.
void write_json_tree(TextOut& out, const Json& value, bool canonical);
// A whole tree, indented, its first line at `depth` levels.
void write_json_tree_pretty(TextOut& out, const Json& value, int depth);

}  // namespace ondrel::serde::detail
