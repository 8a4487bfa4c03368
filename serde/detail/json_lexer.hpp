#pragma once
// The token level of JSON text, shared by the tree parser and by the record reader that reads JSON
// text directly: white space, strings (escapes decoded, UTF-8 checked), numbers in their three
// forms, literals, and the first error with its position.
#include "serde/json.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::serde::detail {

class JsonLexer {
public:
    explicit JsonLexer(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    void skip_space() {
        // Compact text has no white space: the first byte usually settles it.
        if (p_ < end_ && static_cast<unsigned char>(*p_) > ' ') return;
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    bool at_end() const { return p_ >= end_; }
    // The next byte, or 0 at the end of the text.
    char peek() const { return p_ < end_ ? *p_ : '\0'; }
    void advance() { ++p_; }
    std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }
    std::string_view text_between(std::size_t from, std::size_t to) const {
        return {begin_ + from, to - from};
    }

    // At a '"': reads the string. The view points into the text or into a buffer of the lexer,
    // valid until the next string is read.
    bool read_string(std::string_view& out);
    bool read_string(Json& out);
    // At '-' or a digit.
    bool read_number(Json& out);
    // At 't', 'f' or 'n'.
    bool read_literal(Json& out);
    // Just inside a '[' (white space skipped): reads the rest of the array when it is a run of at
    // least `min_count` integers 0..255 written plainly, up to and past its ']'. Otherwise reads
    // nothing and answers false, leaving the array to the general parser (and its messages).
    bool read_byte_run(std::size_t min_count, std::vector<std::uint8_t>& out);

    // Records the first error (later ones are ignored) and returns false.
    bool fail(const char* reason) { return fail_at(p_, reason); }
    bool fail_at(const char* at, const char* reason);
    bool failed() const { return reason_ != nullptr; }
    JsonParseError error() const;
    // Line and column (counted from 1, the column in characters) of a byte offset.
    void position(std::size_t offset, std::size_t& line, std::size_t& column) const;

private:
    [[gnu::noinline]] bool read_escaped_string(const char* start, const char* q, bool non_ascii, std::string_view& out);
    bool read_escape(std::string& out);

    const char* begin_;
    const char* p_;
    const char* end_;
    const char* error_at_ = nullptr;
    const char* reason_ = nullptr;
    std::string buffer_;
};

}  // namespace ondrel::serde::detail
