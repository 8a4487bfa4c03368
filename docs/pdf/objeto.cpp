// PDF syntax: the value model, the reader's error texts, the tokenizer and the recursive parser.
// Both are lenient: malformed input gives some token or value, never an error; the only failures
// are the nesting limit (which also bounds the recursion) and the per-import object budget.
#include "docs/pdf/tipos.hpp"

#include "core/float.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace ondrel::docs::pdf {

// ---- Errors and budgets --------------------------------------------------------------------

std::string PdfError::message() const {
    switch (kind_) {
        case Kind::NaoEPdf: return "o arquivo não é um PDF";
        case Kind::Malformado: return "PDF malformado: " + detail_;
        case Kind::Senha: return "o PDF é protegido por senha";
        case Kind::SenhaErrada: return "a senha do PDF está errada";
        case Kind::SemTexto: return "o PDF não tem texto (é uma imagem)";
        case Kind::GrandeDemais: return "o PDF passa do tamanho que o Ondrel converte";
        case Kind::TempoEsgotado: return "a conversão do PDF passou do tempo limite";
    }
    return {};
}

PdfResult<void> PdfBudget::check_deadline() const {
    if (Clock::now() > deadline) return std::unexpected(PdfError::tempo_esgotado());
    return {};
}

PdfResult<void> PdfBudget::add_decoded(std::uint64_t bytes) {
    decoded_bytes += bytes;
    if (exhausted || decoded_bytes > MAX_IMPORT_DECODED_BYTES) {
        exhausted = true;
        return std::unexpected(PdfError::grande_demais());
    }
    return check_deadline();
}

PdfResult<void> PdfBudget::add_object(std::uint64_t payload_bytes) {
    object_bytes += sizeof(PdfObject) + payload_bytes;
    if (exhausted || ++parsed_objects > MAX_IMPORT_OBJECTS || object_bytes > MAX_IMPORT_OBJECT_BYTES) {
        exhausted = true;
        return std::unexpected(PdfError::grande_demais());
    }
    return {};
}

// ---- Values --------------------------------------------------------------------------------

namespace {

auto entry_less = [](const PdfDictEntry& entry, std::string_view key) { return std::string_view(entry.key) < key; };

}  // namespace

const PdfObject* PdfDict::get(std::string_view key) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key, entry_less);
    if (it == entries_.end() || it->key != key) return nullptr;
    return &it->value;
}

void PdfDict::set(std::string key, PdfObject value) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), std::string_view(key), entry_less);
    if (it != entries_.end() && it->key == key) {
        it->value = std::move(value);
        return;
    }
    entries_.insert(it, PdfDictEntry{std::move(key), std::move(value)});
}

PdfDict PdfDict::from_entries(std::vector<PdfDictEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PdfDictEntry& a, const PdfDictEntry& b) { return a.key < b.key; });
    PdfDict dict;
    dict.entries_.reserve(entries.size());
    for (auto& entry : entries) {
        // Of equal keys the last in file order wins.
        if (!dict.entries_.empty() && dict.entries_.back().key == entry.key) {
            dict.entries_.back().value = std::move(entry.value);
        } else {
            dict.entries_.push_back(std::move(entry));
        }
    }
    return dict;
}

bool PdfDict::operator==(const PdfDict& other) const { return entries_ == other.entries_; }

const std::string* PdfObject::as_name() const {
    const auto* name = std::get_if<PdfName>(&value);
    return name ? &name->bytes : nullptr;
}

const std::string* PdfObject::as_string() const {
    const auto* string = std::get_if<PdfString>(&value);
    return string ? &string->bytes : nullptr;
}

const PdfDict* PdfObject::dict_or_stream_dict() const {
    if (const auto* dict = as_dict()) return dict;
    if (const auto* stream = as_stream()) return &stream->dict;
    return nullptr;
}

bool PdfObject::is_name(std::string_view name) const {
    const auto* bytes = as_name();
    return bytes && *bytes == name;
}

SharedObject shared_null() {
    static const SharedObject null = std::make_shared<const PdfObject>();
    return null;
}

SharedDict shared_empty_dict() {
    static const SharedDict empty = std::make_shared<const PdfDict>();
    return empty;
}

const PdfObject* dict_get(const PdfDict& dict, std::string_view key) { return dict.get(key); }

std::optional<std::int64_t> as_integer(const PdfObject& object) {
    if (const auto* i = object.as_int()) return *i;
    if (const auto* r = object.as_real(); r && std::isfinite(*r)) return saturating_cast<std::int64_t>(*r);
    return std::nullopt;
}

std::optional<std::size_t> find_endstream(std::string_view data, std::size_t start) {
    if (start > data.size() || data.size() - start < 9) return std::nullopt;
    const auto at = data.find("endstream", start);
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

std::optional<PdfRect> read_rect(const PdfObject& object) {
    const auto* array = object.as_array();
    if (!array || array->size() < 4) return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        const auto& element = (*array)[static_cast<std::size_t>(i)];
        if (const auto* n = element.as_int()) {
            v[i] = static_cast<double>(*n);
        } else if (const auto* r = element.as_real()) {
            v[i] = *r;
        } else {
            v[i] = 0.0;
        }
    }
    return PdfRect{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
}

// ---- Tokenizer -------------------------------------------------------------------------------

namespace {

constexpr bool is_white(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

constexpr bool is_delimiter(unsigned char c) {
    return is_white(c) || c == '%' || c == '(' || c == ')' || c == '/' || c == '<' || c == '>' || c == '[' ||
           c == ']' || c == '{' || c == '}';
}

constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

PdfToken make(PdfToken::Kind kind) {
    PdfToken token;
    token.kind = kind;
    return token;
}

PdfToken keyword(std::string bytes) {
    PdfToken token = make(PdfToken::Kind::Keyword);
    token.bytes = std::move(bytes);
    return token;
}

PdfToken lex_literal_string(PdfLexer& lx) {
    const auto& d = lx.data;
    PdfToken token = make(PdfToken::Kind::String);
    std::string& out = token.bytes;
    int nesting = 1;
    while (lx.pos < d.size()) {
        const auto c = static_cast<unsigned char>(d[lx.pos++]);
        if (c == '(') {
            ++nesting;
            out.push_back('(');
        } else if (c == ')') {
            if (--nesting == 0) return token;
            out.push_back(')');
        } else if (c == '\\') {
            if (lx.pos >= d.size()) break;  // a final backslash is dropped
            const auto e = static_cast<unsigned char>(d[lx.pos++]);
            switch (e) {
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case '\n': break;
                case '\r':
                    if (lx.pos < d.size() && d[lx.pos] == '\n') ++lx.pos;
                    break;
                default:
                    if (e >= '0' && e <= '7') {
                        unsigned value = e - '0';
                        for (int k = 0; k < 2 && lx.pos < d.size() && d[lx.pos] >= '0' && d[lx.pos] <= '7'; ++k) {
                            value = value * 8 + static_cast<unsigned>(d[lx.pos++] - '0');
                        }
                        out.push_back(static_cast<char>(value & 0xFF));
                    } else {
                        out.push_back(static_cast<char>(e));
                    }
            }
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return token;  // unterminated: what was read
}

PdfToken lex_hex_string(PdfLexer& lx) {
    PdfToken token = make(PdfToken::Kind::String);
    token.bytes = decode_hex_digits(lx.data, lx.pos);
    return token;
}

PdfToken lex_name(PdfLexer& lx) {
    const auto& d = lx.data;
    PdfToken token = make(PdfToken::Kind::Name);
    while (lx.pos < d.size() && !is_delimiter(static_cast<unsigned char>(d[lx.pos]))) {
        const auto c = static_cast<unsigned char>(d[lx.pos]);
        if (c == '#' && lx.pos + 2 < d.size()) {
            const int h = hex_value(static_cast<unsigned char>(d[lx.pos + 1]));
            const int l = hex_value(static_cast<unsigned char>(d[lx.pos + 2]));
            if (h >= 0 && l >= 0) {
                token.bytes.push_back(static_cast<char>(h * 16 + l));
                lx.pos += 3;
                continue;
            }
        }
        token.bytes.push_back(static_cast<char>(c));
        ++lx.pos;
    }
    return token;
}

PdfToken real_token(double value) {
    PdfToken token = make(PdfToken::Kind::Real);
    token.real = std::isfinite(value) ? value : 0.0;
    return token;
}

// A run that is not a plain integer: keep a leading sign, all digits and the first point.
PdfToken lex_real(std::string_view run) {
    std::string clean;
    bool point = false;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const char c = run[i];
        if ((c == '+' || c == '-') && i == 0) {
            clean.push_back(c);
        } else if (is_digit(static_cast<unsigned char>(c))) {
            clean.push_back(c);
        } else if (c == '.' && !point) {
            point = true;
            clean.push_back(c);
        }
    }
    if (clean.find_first_of("0123456789") == std::string::npos) return real_token(0.0);
    return real_token(std::strtod(clean.c_str(), nullptr));
}

PdfToken lex_number(PdfLexer& lx) {
    const auto& d = lx.data;
    const std::size_t start = lx.pos;
    while (lx.pos < d.size()) {
        const auto c = static_cast<unsigned char>(d[lx.pos]);
        if (!(is_digit(c) || c == '+' || c == '-' || c == '.')) break;
        ++lx.pos;
    }
    const std::string_view run = d.substr(start, lx.pos - start);
    const bool signed_run = run[0] == '+' || run[0] == '-';
    const std::string_view digits = signed_run ? run.substr(1) : run;
    const bool integer_shape = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return is_digit(static_cast<unsigned char>(c));
    });
    if (!integer_shape) return lex_real(run);
    const bool negative = run[0] == '-';
    std::int64_t value = 0;
    if (digits.size() <= 15) {
        for (char c : digits) value = value * 10 + (negative ? -(c - '0') : (c - '0'));
    } else {
        for (char c : digits) {
            const int digit = c - '0';
            if (__builtin_mul_overflow(value, 10, &value) ||
                (negative ? __builtin_sub_overflow(value, digit, &value) : __builtin_add_overflow(value, digit, &value))) {
                return lex_real(run);
            }
        }
    }
    PdfToken token = make(PdfToken::Kind::Integer);
    token.integer = value;
    return token;
}

}  // namespace

std::string decode_hex_digits(std::string_view data, std::size_t& pos) {
    std::string out;
    int high = -1;
    while (pos < data.size()) {
        const auto c = static_cast<unsigned char>(data[pos++]);
        if (c == '>') break;
        const int v = hex_value(c);
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0) out.push_back(static_cast<char>(high * 16));
    return out;
}

PdfToken next_token(PdfLexer& lx) {
    const auto& d = lx.data;
    while (lx.pos < d.size()) {
        const auto c = static_cast<unsigned char>(d[lx.pos]);
        if (is_white(c)) {
            ++lx.pos;
        } else if (c == '%') {
            while (lx.pos < d.size() && d[lx.pos] != '\n' && d[lx.pos] != '\r') ++lx.pos;
        } else {
            break;
        }
    }
    if (lx.pos >= d.size()) {
        lx.pos = d.size();
        return make(PdfToken::Kind::End);
    }
    const auto c = static_cast<unsigned char>(d[lx.pos]);
    switch (c) {
        case '(': ++lx.pos; return lex_literal_string(lx);
        case '/': ++lx.pos; return lex_name(lx);
        case '<':
            if (lx.pos + 1 < d.size() && d[lx.pos + 1] == '<') {
                lx.pos += 2;
                return make(PdfToken::Kind::DictOpen);
            }
            ++lx.pos;
            return lex_hex_string(lx);
        case '>':
            if (lx.pos + 1 < d.size() && d[lx.pos + 1] == '>') {
                lx.pos += 2;
                return make(PdfToken::Kind::DictClose);
            }
            ++lx.pos;
            return keyword(">");
        case ')':
        case '{':
        case '}': ++lx.pos; return keyword(std::string(1, static_cast<char>(c)));
        case '[': ++lx.pos; return make(PdfToken::Kind::ArrayOpen);
        case ']': ++lx.pos; return make(PdfToken::Kind::ArrayClose);
        default: break;
    }
    if (is_digit(c) || c == '+' || c == '-' || c == '.') return lex_number(lx);
    const std::size_t start = lx.pos++;
    while (lx.pos < d.size() && !is_delimiter(static_cast<unsigned char>(d[lx.pos]))) ++lx.pos;
    return keyword(std::string(d.substr(start, lx.pos - start)));
}

// ---- Parser ----------------------------------------------------------------------------------

namespace {

PdfResult<PdfObject> counted(PdfLexer& lx, PdfObject object) {
    if (lx.budget) {
        std::uint64_t payload = 0;
        if (const auto* name = object.as_name()) payload = name->size();
        if (const auto* string = object.as_string()) payload = string->size();
        if (auto ok = lx.budget->add_object(payload); !ok) return std::unexpected(ok.error());
    }
    return object;
}

PdfError nesting_error() { return PdfError::malformado("aninhamento de objetos além do limite"); }

}  // namespace

PdfResult<PdfObject> parse_object(PdfLexer& lx, PdfToken first, int depth) {
    using K = PdfToken::Kind;
    if (depth > MAX_OBJECT_DEPTH) return std::unexpected(nesting_error());
    switch (first.kind) {
        case K::Integer: {
            if (first.integer >= 0) {
                const std::size_t saved = lx.pos;
                const PdfToken g = next_token(lx);
                if (g.kind == K::Integer && g.integer >= 0 && g.integer <= 65535) {
                    const PdfToken r = next_token(lx);
                    if (r.is_keyword("R")) {
                        const auto number = static_cast<std::uint32_t>(
                            std::min<std::int64_t>(first.integer, std::numeric_limits<std::uint32_t>::max()));
                        return counted(lx, PdfObject{ObjRef{number, static_cast<std::uint16_t>(g.integer)}});
                    }
                }
                lx.pos = saved;
            }
            return counted(lx, PdfObject{first.integer});
        }
        case K::Real: return counted(lx, PdfObject{first.real});
        case K::Name: return counted(lx, PdfObject{PdfName{std::move(first.bytes)}});
        case K::String: return counted(lx, PdfObject{PdfString{std::move(first.bytes)}});
        case K::ArrayOpen: {
            PdfObject::Array array;
            for (;;) {
                PdfToken t = next_token(lx);
                if (t.kind == K::ArrayClose || t.kind == K::End) break;
                if (t.kind == K::DictClose) continue;
                auto element = parse_object(lx, std::move(t), depth + 1);
                if (!element) return std::unexpected(element.error());
                array.push_back(std::move(*element));
            }
            return counted(lx, PdfObject{std::move(array)});
        }
        case K::DictOpen: {
            auto dict = parse_pdf_dictionary(lx, depth + 1);
            if (!dict) return std::unexpected(dict.error());
            return counted(lx, PdfObject{std::move(*dict)});
        }
        case K::Keyword:
            if (first.bytes == "true") return counted(lx, PdfObject{true});
            if (first.bytes == "false") return counted(lx, PdfObject{false});
            return counted(lx, PdfObject{});
        case K::ArrayClose:
        case K::DictClose:
        case K::End: return counted(lx, PdfObject{});
    }
    return PdfObject{};
}

PdfResult<PdfDict> parse_pdf_dictionary(PdfLexer& lx, int depth) {
    using K = PdfToken::Kind;
    // Entries are gathered in file order and sorted once: inserting each into the sorted vector
    // would be quadratic in a dictionary with a million keys.
    std::vector<PdfDictEntry> entries;
    for (;;) {
        PdfToken t = next_token(lx);
        if (t.kind == K::DictClose || t.kind == K::End) break;
        if (t.kind != K::Name) continue;
        std::string key = std::move(t.bytes);
        PdfToken v = next_token(lx);
        if (v.kind == K::DictClose) {
            entries.push_back(PdfDictEntry{std::move(key), PdfObject{}});
            break;
        }
        auto value = parse_object(lx, std::move(v), depth);
        if (!value) return std::unexpected(value.error());
        entries.push_back(PdfDictEntry{std::move(key), std::move(*value)});
    }
    return PdfDict::from_entries(std::move(entries));
}

}  // namespace ondrel::docs::pdf
