// The pull reader. It only finds where each piece of markup begins and ends and checks the
// structure (names, nesting, termination); attributes are parsed on demand from the tag's text,
// entities only when the caller unescapes, so scanning a large part does little per byte.
#include "core/xml/reader.hpp"

#include "core/text/utf8.hpp"

#include <cstring>
#include <fmt/format.h>

namespace ondrel::xml {

std::string XmlError::message() const { return fmt::format("{} (byte {})", description, offset); }

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_spaces(std::string_view s, std::size_t i) {
    while (i < s.size() && is_space(s[i])) ++i;
    return i;
}

std::string_view after_colon(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool starts_with_ignoring_case(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The input ended while it could still have been the start of `keyword` ("<!-" of "<!--").
bool cut_short(std::string_view rest, std::string_view keyword) {
    return rest.size() < keyword.size() && starts_with_ignoring_case(keyword, rest);
}

// Most markup is ASCII: look at eight bytes at a time and leave the full check to the text module
// only when some byte has its high bit set.
bool valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ull) return text::is_valid_utf8(bytes);
    }
    for (; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return text::is_valid_utf8(bytes);
    }
    return true;
}

}  // namespace

std::string_view Attribute::local_name() const { return after_colon(name); }

std::optional<Result<Attribute, XmlError>> AttributeCursor::next() {
    pos_ = skip_spaces(area_, pos_);
    if (pos_ >= area_.size()) return std::nullopt;
    const auto malformed = [this](std::size_t at, std::string description) {
        return std::optional<Result<Attribute, XmlError>>(
            std::unexpected(XmlError{XmlError::Kind::Malformed, offset_ + at, std::move(description)}));
    };
    const std::size_t name_start = pos_;
    while (pos_ < area_.size() && !is_space(area_[pos_]) && area_[pos_] != '=') ++pos_;
    const std::string_view name = area_.substr(name_start, pos_ - name_start);
    if (name.empty()) {
        ++pos_;
        return malformed(name_start, "atributo sem nome");
    }
    std::size_t i = skip_spaces(area_, pos_);
    if (i >= area_.size() || area_[i] != '=') {
        pos_ = i;
        return malformed(name_start, fmt::format("atributo {} sem valor", name));
    }
    i = skip_spaces(area_, i + 1);
    const char quote = i < area_.size() ? area_[i] : '\0';
    if (quote != '"' && quote != '\'') {
        while (i < area_.size() && !is_space(area_[i])) ++i;
        pos_ = i;
        return malformed(name_start, fmt::format("valor do atributo {} sem aspas", name));
    }
    const std::size_t close = area_.find(quote, i + 1);
    if (close == std::string_view::npos) {
        pos_ = area_.size();
        return malformed(name_start, fmt::format("valor do atributo {} sem aspas de fechamento", name));
    }
    pos_ = close + 1;
    return Attribute{name, area_.substr(i + 1, close - i - 1), offset_ + i + 1};
}

std::string_view Event::local_name() const { return after_colon(name); }

std::string_view Event::prefix() const {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

bool Event::is_tag(std::string_view local) const {
    return (kind == EventKind::StartTag || kind == EventKind::EmptyTag) && local_name() == local;
}

AttributeCursor Event::attributes() const { return {body, body_offset}; }

std::optional<Attribute> Event::attribute(std::string_view wanted) const {
    AttributeCursor cursor = attributes();
    while (auto a = cursor.next()) {
        if (*a && ((*a)->name == wanted || (*a)->local_name() == wanted)) return **a;
    }
    return std::nullopt;
}

Reader::Reader(std::string_view input, ReaderOptions options) : input_(input), options_(options) {
    if (input_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

Result<Event, XmlError> Reader::fail(XmlError::Kind kind, std::size_t offset, std::string description) {
    error_ = XmlError{kind, offset, std::move(description)};
    return std::unexpected(*error_);
}

Result<Event, XmlError> Reader::next() {
    if (error_) return std::unexpected(*error_);
    if (pos_ == 0 && (input_.starts_with("\xFF\xFE") || input_.starts_with("\xFE\xFF"))) {
        return fail(XmlError::Kind::InvalidUtf8, 0, "XML em UTF-16 não é suportado; esperado UTF-8");
    }
    if (pos_ >= input_.size()) return Event{EventKind::EndOfInput, input_.size(), input_.size(), {}, {}, input_.size()};

    if (input_[pos_] != '<') {
        const void* lt = std::memchr(input_.data() + pos_, '<', input_.size() - pos_);
        const std::size_t end = lt ? static_cast<const char*>(lt) - input_.data() : input_.size();
        const std::size_t begin = pos_;
        const std::string_view body = input_.substr(begin, end - begin);
        if (options_.validate_utf8 && !valid_utf8(body)) return invalid_utf8(begin);
        pos_ = end;
        return Event{EventKind::Text, begin, end, {}, body, begin};
    }
    auto ev = read_markup();
    if (ev && options_.validate_utf8 && !valid_utf8(input_.substr(ev->begin, ev->end - ev->begin))) {
        return invalid_utf8(ev->begin);
    }
    return ev;
}

Result<Event, XmlError> Reader::invalid_utf8(std::size_t offset) {
    return fail(XmlError::Kind::InvalidUtf8, offset, "bytes que não são UTF-8 válido no trecho que começa aqui");
}

Result<Event, XmlError> Reader::read_markup() {
    if (pos_ + 1 >= input_.size()) {
        return fail(XmlError::Kind::UnexpectedEnd, pos_, "fim do documento dentro de uma marcação");
    }
    switch (input_[pos_ + 1]) {
    case '/': return read_end_tag();
    case '!': return read_bang();
    case '?': return read_question();
    default: return read_tag();
    }
}

Result<Event, XmlError> Reader::read_tag() {
    const std::string_view in = input_;
    const std::size_t begin = pos_;
    std::size_t i = begin + 1;
    while (i < in.size() && !is_space(in[i]) && in[i] != '>' && in[i] != '/') ++i;
    const std::string_view name = in.substr(begin + 1, i - begin - 1);
    if (name.empty()) return fail(XmlError::Kind::Malformed, begin, "nome de elemento ausente após \"<\"");
    const std::size_t area = i;
    // The tag ends at the first ">" outside a quoted attribute value.
    while (i < in.size() && in[i] != '>') {
        const char c = in[i];
        if (c == '"' || c == '\'') {
            const void* close = std::memchr(in.data() + i + 1, c, in.size() - i - 1);
            i = close ? static_cast<const char*>(close) - in.data() + 1 : in.size();
            continue;
        }
        ++i;
    }
    if (i >= in.size()) {
        return fail(XmlError::Kind::UnexpectedEnd, begin, fmt::format("fim do documento dentro da tag <{}>", name));
    }
    if (depth_ >= options_.max_depth) {
        return fail(XmlError::Kind::TooDeep, begin,
                    fmt::format("aninhamento de elementos passa do limite de {}", options_.max_depth));
    }
    const bool empty = in[i - 1] == '/';
    pos_ = i + 1;
    if (!empty) {
        ++depth_;
        if (options_.check_end_names) open_.push_back(name);
    }
    return Event{empty ? EventKind::EmptyTag : EventKind::StartTag, begin, pos_, name,
                 in.substr(area, (empty ? i - 1 : i) - area), area};
}

Result<Event, XmlError> Reader::read_end_tag() {
    const std::string_view in = input_;
    const std::size_t begin = pos_;
    std::size_t i = begin + 2;
    while (i < in.size() && !is_space(in[i]) && in[i] != '>') ++i;
    const std::string_view name = in.substr(begin + 2, i - begin - 2);
    i = skip_spaces(in, i);
    if (i >= in.size()) {
        return fail(XmlError::Kind::UnexpectedEnd, begin, fmt::format("fim do documento dentro da tag </{}>", name));
    }
    if (name.empty() || in[i] != '>') {
        return fail(XmlError::Kind::Malformed, begin, fmt::format("tag de fechamento </{}> malformada", name));
    }
    if (depth_ == 0 && options_.check_end_names) {
        return fail(XmlError::Kind::UnmatchedEnd, begin, fmt::format("tag de fechamento </{}> sem elemento aberto", name));
    }
    if (options_.check_end_names) {
        if (open_.back() != name) {
            return fail(XmlError::Kind::MismatchedEnd, begin,
                        fmt::format("tag de fechamento </{}> não corresponde a <{}>", name, open_.back()));
        }
        open_.pop_back();
    }
    if (depth_ > 0) --depth_;
    pos_ = i + 1;
    return Event{EventKind::EndTag, begin, pos_, name, {}, pos_};
}

Result<Event, XmlError> Reader::read_bang() {
    const std::string_view in = input_;
    const std::size_t begin = pos_;
    const std::string_view rest = in.substr(begin);
    const auto delimited = [&](EventKind kind, std::size_t open, std::string_view close,
                               std::string_view what) -> Result<Event, XmlError> {
        const std::size_t end = in.find(close, begin + open);
        if (end == std::string_view::npos) {
            return fail(XmlError::Kind::UnexpectedEnd, begin, fmt::format("{} não terminado", what));
        }
        pos_ = end + close.size();
        return Event{kind, begin, pos_, {}, in.substr(begin + open, end - begin - open), begin + open};
    };
    if (rest.starts_with("<!--")) return delimited(EventKind::Comment, 4, "-->", "comentário");
    if (rest.starts_with("<![CDATA[")) return delimited(EventKind::CData, 9, "]]>", "bloco CDATA");
    if (starts_with_ignoring_case(rest, "<!DOCTYPE")) {
        // The internal subset may hold ">" inside brackets, quoted literals and comments; none of
        // it is interpreted, so entity definitions ("billion laughs") expand to nothing.
        std::size_t i = begin + 9;
        std::size_t brackets = 0;
        while (i < in.size()) {
            const char c = in[i];
            if (c == '"' || c == '\'') {
                const std::size_t close = in.find(c, i + 1);
                i = close == std::string_view::npos ? in.size() : close + 1;
                continue;
            }
            if (c == '<' && brackets > 0 && in.substr(i, 4) == "<!--") {
                const std::size_t close = in.find("-->", i + 4);
                i = close == std::string_view::npos ? in.size() : close + 3;
                continue;
            }
            if (c == '[') ++brackets;
            if (c == ']' && brackets > 0) --brackets;
            if (c == '>' && brackets == 0) break;
            ++i;
        }
        if (i >= in.size()) return fail(XmlError::Kind::UnexpectedEnd, begin, "DOCTYPE não terminado");
        const std::string_view body = in.substr(begin + 9, i - begin - 9);
        const std::size_t name_start = skip_spaces(body, 0);
        std::size_t name_end = name_start;
        while (name_end < body.size() && !is_space(body[name_end]) && body[name_end] != '[') ++name_end;
        pos_ = i + 1;
        return Event{EventKind::DocType, begin, pos_, body.substr(name_start, name_end - name_start), body, begin + 9};
    }
    if (cut_short(rest, "<!--") || cut_short(rest, "<![CDATA[") || cut_short(rest, "<!DOCTYPE")) {
        return fail(XmlError::Kind::UnexpectedEnd, begin, "fim do documento dentro de uma marcação");
    }
    return fail(XmlError::Kind::Malformed, begin, "marcação \"<!\" desconhecida");
}

Result<Event, XmlError> Reader::read_question() {
    const std::string_view in = input_;
    const std::size_t begin = pos_;
    const std::size_t end = in.find("?>", begin + 2);
    if (end == std::string_view::npos) {
        return fail(XmlError::Kind::UnexpectedEnd, begin, "instrução de processamento não terminada");
    }
    std::size_t i = begin + 2;
    while (i < end && !is_space(in[i])) ++i;
    const std::string_view target = in.substr(begin + 2, i - begin - 2);
    if (target.empty()) return fail(XmlError::Kind::Malformed, begin, "instrução de processamento sem alvo");
    i = skip_spaces(in, i);
    if (i > end) i = end;
    pos_ = end + 2;
    const EventKind kind = target == "xml" ? EventKind::Declaration : EventKind::ProcessingInstruction;
    return Event{kind, begin, pos_, target, in.substr(i, end - i), i};
}

}  // namespace ondrel::xml
