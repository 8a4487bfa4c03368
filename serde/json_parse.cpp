// JSON text to tree. The parser is iterative: containers being read are frames on an explicit
// stack and their finished elements wait on a scratch stack, so that each array and object is
// allocated once at its exact size when it closes, and deep nesting cannot exhaust the C++ stack.
#include "serde/detail/json_tree_parser.hpp"
#include "serde/json.hpp"
#include "serde/json_builder.hpp"
#include "serde/number_text.hpp"

#include <vector>

namespace ondrel::serde {
namespace detail {
namespace {

struct Frame {
    std::size_t start;  // first scratch slot of this container
    bool object;
};

// At the '"' of a key: reads it onto the scratch stack with the colon after it.
bool read_key(JsonLexer& lexer, std::vector<Json>& scratch) {
    if (lexer.peek() != '"') return lexer.fail("esperava uma chave entre aspas");
    Json key;
    if (!lexer.read_string(key)) return false;
    scratch.push_back(std::move(key));
    lexer.skip_space();
    if (lexer.peek() != ':') return lexer.fail("esperava ':' depois da chave");
    lexer.advance();
    lexer.skip_space();
    return true;
}

}  // namespace

bool parse_json_value(JsonLexer& lexer, const ParseOptions& options, std::uint32_t depth, Json& out) {
    std::vector<Frame> frames;
    std::vector<Json> scratch;
    Json value;
    for (;;) {
        lexer.skip_space();
        switch (lexer.peek()) {
            case '{':
            case '[': {
                const bool object = lexer.peek() == '{';
                if (depth + frames.size() >= options.max_depth) {
                    return lexer.fail("aninhamento de arrays e objetos fundo demais");
                }
                lexer.advance();
                lexer.skip_space();
                if (lexer.peek() == (object ? '}' : ']')) {
                    lexer.advance();
                    value = object ? JsonBuilder::object(nullptr, 0, options.keep_text_order) : Json::array();
                    break;
                }
                frames.push_back({scratch.size(), object});
                if (object && !read_key(lexer, scratch)) return false;
                continue;
            }
            case '"':
                if (!lexer.read_string(value)) return false;
                break;
            case 't':
            case 'f':
            case 'n':
                if (!lexer.read_literal(value)) return false;
                break;
            case '\0':
                if (lexer.at_end()) return lexer.fail("o texto acaba onde se esperava um valor");
                return lexer.fail("caractere inesperado onde se esperava um valor");
            default: {
                const char c = lexer.peek();
                if (c != '-' && (c < '0' || c > '9')) return lexer.fail("caractere inesperado onde se esperava um valor");
                if (!lexer.read_number(value)) return false;
                break;
            }
        }
        // A value is complete: hand it to the container it belongs to, closing containers that end.
        for (;;) {
            if (frames.empty()) {
                out = std::move(value);
                return true;
            }
            const Frame frame = frames.back();
            scratch.push_back(std::move(value));
            lexer.skip_space();
            const char c = lexer.peek();
            if (c == ',') {
                lexer.advance();
                lexer.skip_space();
                if (frame.object && !read_key(lexer, scratch)) return false;
                break;
            }
            if (c == (frame.object ? '}' : ']')) {
                lexer.advance();
                const std::size_t count = scratch.size() - frame.start;
                value = frame.object
                            ? JsonBuilder::object(scratch.data() + frame.start, count / 2, options.keep_text_order)
                            : JsonBuilder::array(scratch.data() + frame.start, count);
                scratch.resize(frame.start);
                frames.pop_back();
                continue;
            }
            if (lexer.at_end()) return lexer.fail("o texto acaba dentro de um array ou objeto");
            return lexer.fail(frame.object ? "esperava ',' ou '}'" : "esperava ',' ou ']'");
        }
    }
}

}  // namespace detail

std::string JsonParseError::message() const {
    std::string out = reason;
    out += " na linha ";
    append_u64(out, line);
    out += ", coluna ";
    append_u64(out, column);
    return out;
}

std::expected<Json, JsonParseError> parse_json(std::string_view text, ParseOptions options) {
    detail::JsonLexer lexer(text);
    Json value;
    if (!detail::parse_json_value(lexer, options, 0, value)) return std::unexpected(lexer.error());
    lexer.skip_space();
    if (!lexer.at_end()) {
        lexer.fail("texto depois do fim do valor JSON");
        return std::unexpected(lexer.error());
    }
    return value;
}

}  // namespace ondrel::serde
