#include "mail/imap/response.hpp"

#include <charconv>

#include "core/text/ascii.hpp"

namespace ondrel::mail::imap {

namespace {

constexpr bool is_status(std::string_view name) {
    return name == "OK" || name == "NO" || name == "BAD" || name == "BYE" || name == "PREAUTH";
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : s_(bytes) {}

    bool at_end_of_line() const { return pos_ + 1 < s_.size() ? s_.substr(pos_, 2) == "\r\n" : pos_ >= s_.size(); }
    bool eat(char c) {
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    std::size_t position() const { return pos_; }

    // Text up to the line end (status text, continuation text).
    std::string rest_of_line() {
        const auto end = s_.find("\r\n", pos_);
        std::string out(s_.substr(pos_, end == std::string_view::npos ? std::string_view::npos : end - pos_));
        pos_ = end == std::string_view::npos ? s_.size() : end;
        return out;
    }

    // An atom; brackets are part of it with whatever they hold ("BODY[HEADER.FIELDS (FROM)]<0>").
    std::expected<std::string, std::string> atom() {
        const std::size_t start = pos_;
        int brackets = 0;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\r' || c == '\n') break;
            if (brackets == 0 && (c == ' ' || c == '(' || c == ')' || c == '{' || c == '"' || c == ']')) break;
            if (c == '[') ++brackets;
            if (c == ']') --brackets;
            ++pos_;
        }
        if (brackets != 0) return std::unexpected("colchete sem fechamento");
        if (pos_ == start) return std::unexpected(unexpected_here());
        return std::string(s_.substr(start, pos_ - start));
    }

    std::expected<std::string, std::string> quoted() {
        ++pos_;  // opening quote
        std::string out;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return out;
            if (c == '\r' || c == '\n') break;
            if (c == '\\') {
                if (pos_ >= s_.size()) break;
                out.push_back(s_[pos_++]);
                continue;
            }
            out.push_back(c);
        }
        return std::unexpected("string entre aspas sem fechamento");
    }

    std::expected<std::string, std::string> literal() {
        if (peek() == '~') ++pos_;  // literal8
        ++pos_;                     // '{'
        const std::size_t close = s_.find('}', pos_);
        if (close == std::string_view::npos) return std::unexpected("literal sem '}'");
        std::uint64_t length = 0;
        std::string_view digits = s_.substr(pos_, close - pos_);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
        if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
            return std::unexpected("tamanho de literal inválido");
        }
        pos_ = close + 1;
        if (s_.substr(pos_, 2) != "\r\n") return std::unexpected("literal sem CRLF");
        pos_ += 2;
        if (length > s_.size() - pos_) return std::unexpected("literal maior que a resposta");
        std::string out(s_.substr(pos_, static_cast<std::size_t>(length)));
        pos_ += static_cast<std::size_t>(length);
        return out;
    }

    std::string unexpected_here() const {
        if (pos_ >= s_.size()) return "fim inesperado da resposta";
        const unsigned char c = static_cast<unsigned char>(s_[pos_]);
        return "byte inesperado " + std::to_string(c) + " na posição " + std::to_string(pos_);
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

Value scalar_of_atom(std::string text) {
    Value v;
    if (text.size() == 3 && text::equals_ignoring_ascii_case(text, "NIL")) {
        v.kind = Value::Kind::Nil;
        return v;
    }
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec == std::errc() && end == text.data() + text.size()) {
        v.kind = Value::Kind::Number;
        v.number = n;
    } else {
        v.kind = Value::Kind::Atom;
    }
    v.text = std::move(text);
    return v;
}

// Values separated by single spaces up to the line end, lists kept on an explicit stack.
std::expected<std::vector<Value>, std::string> read_values(Reader& r) {
    std::vector<Value> top;
    std::vector<std::vector<Value>> stack;  // open lists
    std::size_t count = 0;
    auto current = [&]() -> std::vector<Value>& { return stack.empty() ? top : stack.back(); };
    bool need_separator = false;
    bool after_list = false;
    for (;;) {
        if (r.at_end_of_line()) break;
        const char c = r.peek();
        if (c == ')') {
            if (stack.empty()) return std::unexpected("')' sem '(' correspondente");
            r.eat(')');
            Value list;
            list.kind = Value::Kind::List;
            list.items = std::move(stack.back());
            stack.pop_back();
            current().push_back(std::move(list));
            need_separator = true;
            after_list = true;
            continue;
        }
        // Lists of lists (the addresses of an envelope) follow each other without a space.
        if (need_separator && !(after_list && c == '(')) {
            if (!r.eat(' ')) return std::unexpected(r.unexpected_here());
            need_separator = false;
            continue;
        }
        need_separator = false;
        after_list = false;
        if (++count > kMaxValueCount) return std::unexpected("resposta com elementos demais");
        if (c == '(') {
            r.eat('(');
            if (stack.size() >= kMaxValueDepth) return std::unexpected("listas aninhadas demais");
            stack.emplace_back();
            continue;
        }
        Value v;
        if (c == '"') {
            auto s = r.quoted();
            if (!s) return std::unexpected(s.error());
            v.kind = Value::Kind::String;
            v.text = std::move(*s);
        } else if (c == '{' || c == '~') {
            auto s = r.literal();
            if (!s) return std::unexpected(s.error());
            v.kind = Value::Kind::String;
            v.text = std::move(*s);
        } else {
            auto a = r.atom();
            if (!a) return std::unexpected(a.error());
            v = scalar_of_atom(std::move(*a));
        }
        current().push_back(std::move(v));
        need_separator = true;
    }
    if (!stack.empty()) return std::unexpected("'(' sem ')' correspondente");
    return top;
}

}  // namespace

std::optional<std::string> Value::nstring() const {
    if (!is_string_like()) return std::nullopt;
    return text;
}

std::string response_code(std::string_view text) {
    if (text.empty() || text.front() != '[') return {};
    std::size_t end = 1;
    while (end < text.size() && text[end] != ' ' && text[end] != ']') ++end;
    return upper(text.substr(1, end - 1));
}

std::expected<Response, std::string> parse_response(std::string_view bytes) {
    if (bytes.size() < 2 || bytes.substr(bytes.size() - 2) != "\r\n") return std::unexpected("resposta sem CRLF final");
    Reader r(bytes);
    Response out;
    if (r.eat('+')) {
        out.kind = Response::Kind::Continuation;
        r.eat(' ');
        out.text = r.rest_of_line();
        return out;
    }
    if (r.eat('*')) {
        out.kind = Response::Kind::Untagged;
    } else {
        auto tag = r.atom();
        if (!tag) return std::unexpected(tag.error());
        out.kind = Response::Kind::Tagged;
        out.tag = std::move(*tag);
    }
    if (!r.eat(' ')) return std::unexpected(r.unexpected_here());
    auto first = r.atom();
    if (!first) return std::unexpected(first.error());
    if (out.kind == Response::Kind::Untagged && !first->empty() &&
        std::all_of(first->begin(), first->end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::uint32_t n = 0;
        auto [end, ec] = std::from_chars(first->data(), first->data() + first->size(), n);
        if (ec != std::errc() || end != first->data() + first->size()) return std::unexpected("número fora do intervalo");
        out.number = n;
        if (!r.eat(' ')) return std::unexpected(r.unexpected_here());
        first = r.atom();
        if (!first) return std::unexpected(first.error());
    }
    out.name = upper(*first);
    if (out.kind == Response::Kind::Tagged && !(out.name == "OK" || out.name == "NO" || out.name == "BAD")) {
        return std::unexpected("resposta com tag sem OK, NO ou BAD: " + out.name);
    }
    if (is_status(out.name)) {
        r.eat(' ');
        out.text = r.rest_of_line();
        return out;
    }
    if (r.eat(' ')) {
        auto values = read_values(r);
        if (!values) return std::unexpected(values.error());
        out.values = std::move(*values);
    }
    if (!r.at_end_of_line()) return std::unexpected(r.unexpected_here());
    if (r.position() + 2 != bytes.size()) return std::unexpected("bytes após o fim da resposta");
    return out;
}

}  // namespace ondrel::mail::imap
