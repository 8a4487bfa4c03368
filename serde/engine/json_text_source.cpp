#include "serde/engine/json_text_source.hpp"

#include "serde/detail/json_tree_parser.hpp"
#include "serde/detail/messages.hpp"
#include "serde/engine/json_common.hpp"
#include "serde/number_text.hpp"

namespace ondrel::serde::engine {

JsonTextSource::JsonTextSource(std::string_view text, std::uint32_t max_depth)
    : lexer_(text), max_depth_(max_depth), buffered_(*this) {}

bool JsonTextSource::fail(std::string message) {
    if (failed()) return false;
    std::size_t line = 0;
    std::size_t column = 0;
    lexer_.position(lexer_.offset(), line, column);
    message += " at line ";
    append_u64(message, line);
    message += " column ";
    append_u64(message, column);
    return Source::fail(std::move(message));
}

bool JsonTextSource::syntax_error() {
    if (failed()) return false;
    return Source::fail(lexer_.error().message());
}

bool JsonTextSource::finish() {
    lexer_.skip_space();
    if (lexer_.at_end()) return true;
    lexer_.fail("texto depois do fim do valor JSON");
    return syntax_error();
}

bool JsonTextSource::token(Json& out) {
    lexer_.skip_space();
    const char c = lexer_.peek();
    bool ok = true;
    switch (c) {
        case '[': out = Json::array(); return true;
        case '{': out = Json::object(); return true;
        case '"': ok = lexer_.read_string(out); break;
        case 't':
        case 'f':
        case 'n': ok = lexer_.read_literal(out); break;
        default:
            if (c == '-' || (c >= '0' && c <= '9')) {
                ok = lexer_.read_number(out);
            } else {
                ok = lexer_.fail(lexer_.at_end() ? "o texto acaba onde se esperava um valor"
                                                 : "caractere inesperado onde se esperava um valor");
            }
    }
    return ok || syntax_error();
}

bool JsonTextSource::parse(Json& out, bool keep_text_order) {
    ParseOptions options;
    options.keep_text_order = keep_text_order;
    options.max_depth = max_depth_;
    if (!detail::parse_json_value(lexer_, options, static_cast<std::uint32_t>(frames_.size()), out)) return syntax_error();
    return true;
}

bool JsonTextSource::peek(ValueKind& kind) {
    lexer_.skip_space();
    switch (lexer_.peek()) {
        case '[': kind = ValueKind::Seq; return true;
        case '{': kind = ValueKind::Map; return true;
        case '"': kind = ValueKind::Str; return true;
        case 't':
        case 'f': kind = ValueKind::Bool; return true;
        case 'n': kind = ValueKind::Null; return true;
        default: break;
    }
    // A number's kind needs the number: read it on a copy of the lexer.
    detail::JsonLexer ahead = lexer_;
    Json number;
    const char c = ahead.peek();
    if ((c == '-' || (c >= '0' && c <= '9')) && ahead.read_number(number)) {
        kind = number.kind() == JsonKind::UInt ? ValueKind::UInt
               : number.kind() == JsonKind::NegInt ? ValueKind::NegInt
                                                    : ValueKind::Float;
        return true;
    }
    Json ignored;
    return token(ignored);
}

bool JsonTextSource::read_bool(bool& out) {
    Json v;
    return token(v) && json_bool(*this, v, out);
}

bool JsonTextSource::read_uint(std::uint64_t& out, std::uint64_t max, std::string_view word) {
    Json v;
    return token(v) && json_uint(*this, v, out, max, word);
}

bool JsonTextSource::read_int(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view word) {
    Json v;
    return token(v) && json_int(*this, v, out, min, max, word);
}

bool JsonTextSource::read_float(double& out, std::string_view word) {
    Json v;
    return token(v) && json_float(*this, v, out, word);
}

bool JsonTextSource::read_string(std::string& out, std::string_view expecting) {
    lexer_.skip_space();
    if (lexer_.peek() == '"') {
        std::string_view text;
        if (!lexer_.read_string(text)) return syntax_error();
        out = text;
        return true;
    }
    Json v;
    return token(v) && json_string(*this, v, out, expecting);
}

bool JsonTextSource::read_json(Json& out) { return parse(out, false); }

bool JsonTextSource::take_null(bool& was_null) {
    lexer_.skip_space();
    was_null = lexer_.peek() == 'n';
    if (!was_null) return true;
    Json v;
    return token(v);
}

bool JsonTextSource::read_null(std::string_view expecting) {
    Json v;
    if (!token(v)) return false;
    if (v.is_null()) return true;
    return fail(detail::invalid_type(json_found(v), expecting));
}

bool JsonTextSource::skip() {
    Json ignored;
    return parse(ignored, true);
}

bool JsonTextSource::reject_value(std::string_view expecting) {
    Json v;
    if (!token(v)) return false;
    return fail(detail::invalid_type(json_found(v), expecting));
}

bool JsonTextSource::open(char bracket) {
    if (frames_.size() >= max_depth_) {
        lexer_.fail("aninhamento de arrays e objetos fundo demais");
        return syntax_error();
    }
    lexer_.advance();
    frames_.push_back({bracket == '{'});
    return true;
}

bool JsonTextSource::open_seq(std::string_view expecting, SeqUse, std::size_t& known_count) {
    known_count = 0;
    lexer_.skip_space();
    if (lexer_.peek() == '[') return open('[');
    return reject_value(expecting);
}

// Steps to the next element or entry of the innermost container, or finds its end.
bool JsonTextSource::step(bool& has) {
    Frame& f = frames_.back();
    const char close = f.map ? '}' : ']';
    has = false;
    if (f.ended) return true;
    lexer_.skip_space();
    const char c = lexer_.peek();
    if (c == close) {
        lexer_.advance();
        f.ended = true;
        return true;
    }
    if (!f.first) {
        if (c != ',') {
            if (lexer_.at_end()) lexer_.fail("o texto acaba dentro de um array ou objeto");
            lexer_.fail(f.map ? "esperava ',' ou '}'" : "esperava ',' ou ']'");
            return syntax_error();
        }
        lexer_.advance();
    }
    f.first = false;
    ++f.seen;
    has = true;
    return true;
}

bool JsonTextSource::next_element(bool& has) { return step(has); }

bool JsonTextSource::close_fixed_seq(std::size_t) {
    // Elements left over are counted to the end of the array for the message.
    bool has = true;
    bool surplus = false;
    while (has) {
        if (!step(has)) return false;
        if (has) {
            surplus = true;
            if (!skip()) return false;
        }
    }
    const std::size_t length = frames_.back().seen;
    frames_.pop_back();
    if (!surplus) return true;
    return fail(detail::invalid_length(length, "fewer elements in array"));
}

void JsonTextSource::close_seq() { frames_.pop_back(); }

bool JsonTextSource::open_map(std::string_view expecting) {
    lexer_.skip_space();
    if (lexer_.peek() == '{') return open('{');
    return reject_value(expecting);
}

bool JsonTextSource::next_entry(bool& has) {
    if (!step(has) || !has) return !failed();
    lexer_.skip_space();
    if (lexer_.peek() != '"') {
        lexer_.fail("esperava uma chave entre aspas");
        return syntax_error();
    }
    std::string_view text;
    if (!lexer_.read_string(text)) return syntax_error();
    key_ = text;
    lexer_.skip_space();
    if (lexer_.peek() != ':') {
        lexer_.fail("esperava ':' depois da chave");
        return syntax_error();
    }
    lexer_.advance();
    return true;
}

bool JsonTextSource::read_field_key(FieldKey& key) {
    key = FieldKey{};
    key.form = FieldKey::Form::Text;
    key.text = key_;
    return true;
}

bool JsonTextSource::reject_key(std::string_view expecting) {
    return fail(detail::invalid_type(detail::found_string(key_), expecting));
}

bool JsonTextSource::read_map_key_uint(std::uint64_t& out, std::uint64_t max, std::string_view word) {
    return read_uint_key(*this, key_, max, word, false, out);
}

bool JsonTextSource::read_map_key_int(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view word) {
    return read_int_key(*this, key_, min, max, word, false, out);
}

bool JsonTextSource::read_map_key_string(std::string& out) {
    out = key_;
    return true;
}

void JsonTextSource::close_map() { frames_.pop_back(); }

bool JsonTextSource::open_record(std::string_view expecting, RecordForm& form) {
    lexer_.skip_space();
    const char c = lexer_.peek();
    if (c != '{' && c != '[') return reject_value(expecting);
    form = c == '{' ? RecordForm::Map : RecordForm::Seq;
    return open(c);
}

bool JsonTextSource::open_enum(std::span<const std::string_view> names, std::size_t& index, bool& has_content) {
    has_content = false;
    lexer_.skip_space();
    const char c = lexer_.peek();
    if (c == '"') {
        std::string_view text;
        if (!lexer_.read_string(text)) return syntax_error();
        return lookup_variant(*this, names, text, index);
    }
    if (c != '{') return reject_value("string or map");
    if (!open('{')) return false;
    bool has = false;
    if (!next_entry(has)) return false;
    if (!has) return fail(detail::invalid_value("map", "map with a single key"));
    has_content = true;
    return lookup_variant(*this, names, key_, index);
}

bool JsonTextSource::read_unit_content() { return read_null("unit"); }

bool JsonTextSource::close_enum(bool has_content) {
    if (!has_content) return true;
    bool has = false;
    if (!step(has)) return false;
    frames_.pop_back();
    if (has) return fail(detail::invalid_value("map", "map with a single key"));
    return true;
}

bool JsonTextSource::read_variant_id(std::span<const std::string_view> names, std::size_t& index) {
    Json v;
    return token(v) && json_variant_id(*this, v, names, false, index);
}

bool JsonTextSource::read_tag_value(std::span<const std::string_view> names, std::size_t& index) {
    bool has_content = false;
    if (!open_enum(names, index, has_content)) return false;
    if (has_content && !read_unit_content()) return false;
    return close_enum(has_content);
}

bool JsonTextSource::buffer_value(BufRef& out) {
    Json& value = owned_.emplace_back();
    if (!parse(value, true)) return false;
    out = &value;
    return true;
}

bool JsonTextSource::buffer_key(const FieldKey&, BufRef& out) {
    out = &owned_.emplace_back(key_);
    return true;
}

}  // namespace ondrel::serde::engine
