// JSON text to tree.
#include "serde/detail/json_tree_parser.hpp"
#include "serde/json.hpp"
#include "serde/json_builder.hpp"
#include "serde/number_text.hpp"

#include <vector>

namespace ondrel::serde {
namespace detail {
namespace {

// Recursive descent over the lexer. Finished elements of the containers being read wait on one
// scratch stack shared by all levels, so that each array and object is allocated once, at its
// exact size, when it closes. The depth limit bounds the recursion.
class TreeParser {
public:
    TreeParser(JsonLexer& lexer, const ParseOptions& options, std::uint32_t depth)
        : lexer_(lexer), options_(options), depth_(depth) {}

    bool value(Json& out) {
        lexer_.skip_space();
        switch (lexer_.peek()) {
            case '{': return object(out);
            case '[': return array(out);
            case '"': return lexer_.read_string(out);
            case 't':
            case 'f':
            case 'n': return lexer_.read_literal(out);
            case '-':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9': return lexer_.read_number(out);
            default:
                return lexer_.fail(lexer_.at_end() ? "o texto acaba onde se esperava um valor"
                                                   : "caractere inesperado onde se esperava um valor");
        }
    }

private:
    bool enter() {
        if (depth_ >= options_.max_depth) return lexer_.fail("aninhamento de arrays e objetos fundo demais");
        ++depth_;
        lexer_.advance();
        lexer_.skip_space();
        return true;
    }

    // After an element: a comma (true, more follows), the closing bracket (true, done) or a fault.
    bool separator(char close, bool& done) {
        lexer_.skip_space();
        const char c = lexer_.peek();
        if (c == ',') {
            lexer_.advance();
            return true;
        }
        if (c == close) {
            lexer_.advance();
            done = true;
            return true;
        }
        if (lexer_.at_end()) return lexer_.fail("o texto acaba dentro de um array ou objeto");
        return lexer_.fail(close == '}' ? "esperava ',' ou '}'" : "esperava ',' ou ']'");
    }

    bool array(Json& out) {
        if (!enter()) return false;
        if (lexer_.peek() == ']') {
            lexer_.advance();
            --depth_;
            out = Json::array();
            return true;
        }
        if (options_.byte_array_min > 0 && lexer_.peek() >= '0' && lexer_.peek() <= '9' &&
            lexer_.read_byte_run(options_.byte_array_min, bytes_)) {
            --depth_;
            out = JsonBuilder::byte_array(std::move(bytes_));
            bytes_ = {};
            return true;
        }
        const std::size_t start = scratch_.size();
        for (bool done = false; !done;) {
            Json item;
            if (!value(item)) return false;
            scratch_.push_back(std::move(item));
            if (!separator(']', done)) return false;
        }
        out = JsonBuilder::array(scratch_.data() + start, scratch_.size() - start);
        scratch_.resize(start);
        --depth_;
        return true;
    }

    bool object(Json& out) {
        if (!enter()) return false;
        if (lexer_.peek() == '}') {
            lexer_.advance();
            --depth_;
            out = JsonBuilder::object(nullptr, 0, options_.keep_text_order);
            return true;
        }
        const std::size_t start = scratch_.size();
        for (bool done = false; !done;) {
            lexer_.skip_space();
            if (lexer_.peek() != '"') return lexer_.fail("esperava uma chave entre aspas");
            Json key;
            if (!lexer_.read_string(key)) return false;
            lexer_.skip_space();
            if (lexer_.peek() != ':') return lexer_.fail("esperava ':' depois da chave");
            lexer_.advance();
            Json item;
            if (!value(item)) return false;
            scratch_.push_back(std::move(key));
            scratch_.push_back(std::move(item));
            if (!separator('}', done)) return false;
        }
        const std::size_t count = scratch_.size() - start;
        out = JsonBuilder::object(scratch_.data() + start, count / 2, options_.keep_text_order);
        scratch_.resize(start);
        --depth_;
        return true;
    }

    JsonLexer& lexer_;
    const ParseOptions& options_;
    std::uint32_t depth_;
    std::vector<Json> scratch_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

bool parse_json_value(JsonLexer& lexer, const ParseOptions& options, std::uint32_t depth, Json& out) {
    return TreeParser(lexer, options, depth).value(out);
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
