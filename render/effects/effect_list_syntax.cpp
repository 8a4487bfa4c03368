#include "render/effects/effect_list_syntax.hpp"

#include <cctype>

#include "core/text/utf8.hpp"

namespace ondrel::render {
namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

class SyntaxScan {
public:
    SyntaxScan(std::string_view text, std::size_t max_depth) : text_(text), max_depth_(max_depth) {}

    std::optional<SyntaxFault> run() {
        if (!value(0)) return fault_;
        skip_space();
        if (at_ < text_.size()) return fail("trailing characters");
        return std::nullopt;
    }

private:
    bool fail_bool(const char* message) {
        fail(message);
        return false;
    }
    std::optional<SyntaxFault> fail(const char* message) {
        fault_ = SyntaxFault{message, text_position(text_, at_)};
        return fault_;
    }
    void skip_space() {
        while (at_ < text_.size() && space(text_[at_])) ++at_;
    }
    bool end() const { return at_ >= text_.size(); }
    char peek() const { return text_[at_]; }

    bool value(std::size_t depth) {
        skip_space();
        if (end()) return fail_bool("EOF while parsing a value");
        switch (peek()) {
            case '[':
            case '{':
                if (depth + 1 > max_depth_) return fail_bool("recursion limit exceeded");
                return peek() == '[' ? array(depth + 1) : object(depth + 1);
            case '"': return string();
            case 't': return word("true");
            case 'f': return word("false");
            case 'n': return word("null");
            default:
                if (peek() == '-' || digit(peek())) return number();
                return fail_bool("expected value");
        }
    }

    bool array(std::size_t depth) {
        ++at_;
        skip_space();
        if (end()) return fail_bool("EOF while parsing a list");
        if (peek() == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            if (!value(depth)) return false;
            skip_space();
            if (end()) return fail_bool("EOF while parsing a list");
            if (peek() == ']') {
                ++at_;
                return true;
            }
            if (peek() != ',') return fail_bool("expected `,` or `]`");
            ++at_;
            skip_space();
            if (!end() && peek() == ']') return fail_bool("trailing comma");
        }
    }

    bool object(std::size_t depth) {
        ++at_;
        skip_space();
        if (end()) return fail_bool("EOF while parsing an object");
        if (peek() == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            skip_space();
            if (end()) return fail_bool("EOF while parsing an object");
            if (peek() != '"') return fail_bool(peek() == '}' ? "trailing comma" : "key must be a string");
            if (!string()) return false;
            skip_space();
            if (end()) return fail_bool("EOF while parsing an object");
            if (peek() != ':') return fail_bool("expected `:`");
            ++at_;
            if (!value(depth)) return false;
            skip_space();
            if (end()) return fail_bool("EOF while parsing an object");
            if (peek() == '}') {
                ++at_;
                return true;
            }
            if (peek() != ',') return fail_bool("expected `,` or `}`");
            ++at_;
        }
    }

    bool string() {
        ++at_;
        while (!end()) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) return fail_bool("control character (\\u0000-\\u001F) found while parsing a string");
            if (c == '\\') {
                ++at_;
                if (end()) break;
                const char e = peek();
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i) {
                        ++at_;
                        if (end()) return fail_bool("EOF while parsing a string");
                        if (!std::isxdigit(static_cast<unsigned char>(peek()))) return fail_bool("invalid escape");
                    }
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return fail_bool("invalid escape");
                }
            }
            ++at_;
        }
        return fail_bool("EOF while parsing a string");
    }

    bool word(std::string_view expected) {
        for (char c : expected) {
            if (end()) return fail_bool("EOF while parsing a value");
            if (peek() != c) return fail_bool("expected ident");
            ++at_;
        }
        return true;
    }

    bool digits() {
        if (end()) return fail_bool("EOF while parsing a value");
        if (!digit(peek())) return fail_bool("invalid number");
        while (!end() && digit(peek())) ++at_;
        return true;
    }

    bool number() {
        if (peek() == '-') ++at_;
        if (end()) return fail_bool("EOF while parsing a value");
        if (peek() == '0') {
            ++at_;
            if (!end() && digit(peek())) return fail_bool("invalid number");
        } else if (!digits()) {
            return false;
        }
        if (!end() && peek() == '.') {
            ++at_;
            if (!digits()) return false;
        }
        if (!end() && (peek() == 'e' || peek() == 'E')) {
            ++at_;
            if (!end() && (peek() == '+' || peek() == '-')) ++at_;
            if (!digits()) return false;
        }
        return true;
    }

    std::string_view text_;
    std::size_t max_depth_;
    std::size_t at_ = 0;
    std::optional<SyntaxFault> fault_;
};

}  // namespace

TextPosition text_position(std::string_view text, std::size_t offset) {
    TextPosition at;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++at.line;
            line_start = i + 1;
        }
    }
    at.column = text::count_code_points(text.substr(line_start, offset - line_start)) + 1;
    return at;
}

std::optional<SyntaxFault> find_json_syntax_fault(std::string_view text, std::size_t max_depth) {
    return SyntaxScan(text, max_depth).run();
}

}  // namespace ondrel::render
