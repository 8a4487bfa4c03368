#pragma once
// IMAP server responses (RFC 3501 section 7) read from one complete response: the line and the
// literals it carries. The reader is iterative and bounded: nesting depth and element count are
// capped, so a hostile server can make it fail but not recurse or grow without end.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::mail::imap {

// One value of a response: atom, number, string (quoted or literal, raw bytes), NIL or list.
struct Value {
    enum class Kind { Atom, Number, String, Nil, List };
    Kind kind = Kind::Nil;
    std::string text;          // atom text, string bytes, number digits
    std::uint64_t number = 0;  // Number only
    std::vector<Value> items;  // List only

    bool is_nil() const { return kind == Kind::Nil; }
    bool is_list() const { return kind == Kind::List; }
    bool is_string_like() const { return kind == Kind::String || kind == Kind::Atom || kind == Kind::Number; }
    // The bytes of a string, atom or number; none for NIL or a list.
    std::optional<std::string> nstring() const;
};

struct Response {
    enum class Kind { Untagged, Tagged, Continuation };
    Kind kind = Kind::Untagged;
    std::string tag;                      // Tagged only
    std::optional<std::uint32_t> number;  // "* 12 EXISTS", "* 3 FETCH ..."
    std::string name;                     // upper-cased: OK, NO, BAD, BYE, PREAUTH, EXISTS, FETCH, LIST, CAPABILITY...
    std::string text;                     // status responses and continuations: the rest of the line, as sent
    std::vector<Value> values;            // data responses: the values after the name
};

inline constexpr std::size_t kMaxValueDepth = 64;
inline constexpr std::size_t kMaxValueCount = 1'000'000;

// `bytes` is one whole response: its final CRLF and every literal's bytes included. Errors are
// the text that follows "parse: ".
std::expected<Response, std::string> parse_response(std::string_view bytes);

// Status responses carry optional "[CODE ...]" before their text; the code's first word,
// upper-cased, or empty.
std::string response_code(std::string_view text);

}  // namespace ondrel::mail::imap
