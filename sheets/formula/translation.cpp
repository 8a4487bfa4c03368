#include "sheets/formula/translation.hpp"
#include "sheets/detail/ascii.hpp"

#include "core/text/utf8.hpp"
#include "sheets/detail/unicode.hpp"
#include "sheets/formula/names.hpp"

#include <vector>

namespace ondrel::sheets::formula {
namespace {


// Characters that glue a digit run to a reference, a name or another number.
bool joins_number(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.' || b >= 0x80 || c == '!' ||
           c == '#' || c == '$' || c == ',' || c == ':';
}

// Calls `on_byte(pos)` for every byte outside quoted runs, with the brace depth at that byte.
template <class F>
void scan_unquoted(std::string_view text, F&& on_byte) {
    std::size_t braces = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            i = skip_quoted(text, i, c);
            continue;
        }
        if (c == '{') {
            ++braces;
        } else if (c == '}') {
            if (braces > 0) --braces;
        } else {
            on_byte(i, braces);
        }
        ++i;
    }
}

// The open parentheses, each marked when it opens a function call. Formulas rarely nest deeper
// than the inline part, so an unchanged formula costs no allocation here.
class CallStack {
public:
    void push(bool call) {
        if (depth_ < kInline) {
            inline_[depth_] = call;
        } else {
            overflow_.push_back(call);
        }
        ++depth_;
    }
    void pop() {
        if (depth_ == 0) return;
        --depth_;
        if (depth_ >= kInline) overflow_.pop_back();
    }
    bool top_is_call() const {
        if (depth_ == 0) return false;
        return depth_ <= kInline ? inline_[depth_ - 1] : overflow_.back();
    }

private:
    static constexpr std::size_t kInline = 64;
    bool inline_[kInline] = {};
    std::vector<bool> overflow_;
    std::size_t depth_ = 0;
};

// The error literals of each form, as (file form, display form), ASCII letters compared in any
// case; "#NÚM!" needs its upper-case "Ú".
struct LiteralPair {
    std::string_view file;
    std::string_view display;
};
constexpr LiteralPair kTranslatedErrorLiterals[] = {
    {"#NAME?", "#NOME?"}, {"#VALUE!", "#VALOR!"}, {"#N/A", "#N/D"}, {"#NUM!", "#NÚM!"}, {"#NULL!", "#NULO!"},
};

bool starts_with_ci(std::string_view text, std::size_t pos, std::string_view word) {
    return text.size() - pos >= word.size() && detail::ascii_iequals(text.substr(pos, word.size()), word);
}


// The length of the identifier character at `pos` (0 when it is none): an ASCII letter, "_" or a
// non-ASCII alphabetic character to start one; afterwards also ASCII digits, ".", and non-ASCII
// numeric characters.
std::size_t identifier_char(std::string_view text, std::size_t pos, bool first) {
    const char c = text[pos];
    if (detail::is_ascii_letter(c) || c == '_') return 1;
    if (!first && ((c >= '0' && c <= '9') || c == '.')) return 1;
    if (static_cast<unsigned char>(c) < 0x80) return 0;
    std::size_t next = pos;
    const char32_t cp = detail::next_code_point(text, next);
    if (detail::is_alphabetic(cp) || (!first && detail::is_numeric(cp))) return next - pos;
    return 0;
}

bool has_lower_case(std::string_view name) {
    for (std::size_t i = 0; i < name.size();) {
        const char c = name[i];
        if (c >= 'a' && c <= 'z') return true;
        if (static_cast<unsigned char>(c) < 0x80) {
            ++i;
            continue;
        }
        if (detail::is_lowercase(detail::next_code_point(name, i))) return true;
    }
    return false;
}

// Whether fold_accents would change the name (a Latin-1 letter written as 0xC3 and a second
// byte of the folded set).
bool has_foldable_letter(std::string_view name) {
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (static_cast<unsigned char>(name[i]) != 0xC3) continue;
        const auto b = static_cast<unsigned char>(name[i + 1]);
        const auto low = static_cast<unsigned char>(b & ~0x20);  // the upper-case row of Latin-1
        if ((low >= 0x80 && low <= 0x84) || low == 0x87 || (low >= 0x88 && low <= 0x8F) ||
            (low >= 0x92 && low <= 0x96) || (low >= 0x99 && low <= 0x9C)) {
            return true;
        }
    }
    return false;
}

// Item words compared after full lower-case mapping; an ASCII word (the usual case) is settled
// without allocating.
bool same_item_word(std::string_view word, std::string_view item) {
    if (detail::is_ascii(word)) return detail::is_ascii(item) && detail::ascii_iequals(word, item);
    return detail::lower_full(word) == detail::lower_full(item);
}

class Translator {
public:
    Translator(std::string_view text, bool to_english)
        : t_(text), to_english_(to_english), sep_(to_english ? ';' : ','), rep_(to_english ? "," : ";"), edits_(text) {}

    EditedText run() {
        std::size_t braces = 0;
        std::size_t i = 0;
        while (i < t_.size()) {
            const char c = t_[i];
            if (c == '"' || c == '\'') {
                i = skip_quoted(t_, i, c);
            } else if (c == '[') {
                i = bracketed_run(i);
            } else if (c == '{') {
                ++braces;
                ++i;
            } else if (c == '}') {
                if (braces > 0) --braces;
                ++i;
            } else if (c == '(') {
                open_parenthesis();
                ++i;
            } else if (c == ')') {
                close_parenthesis();
                ++i;
            } else if ((c == ',' || c == ';') && braces == 0) {
                next_argument();
                if (c == sep_) edits_.replace_span(i, i + 1, rep_);
                ++i;
            } else if (c == '#') {
                i = error_literal(i);
            } else if (const std::size_t n = identifier_char(t_, i, true)) {
                i = identifier(i, n);
            } else {
                ++i;
            }
        }
        return edits_.finish();
    }

private:
    // A LET or LAMBDA call being scanned: the names it binds so far, and where its arguments are.
    struct BindingFrame {
        bool lambda = false;
        std::size_t depth = 0;  // parenthesis depth inside its own parentheses
        std::size_t argument = 0;
        std::vector<std::string> names;  // normalised
    };

    static std::string normalised(std::string_view name) {
        if (name.size() > 6 && (detail::ascii_iequals(name.substr(0, 6), "_xlpm.") ||
                                detail::ascii_iequals(name.substr(0, 6), "_xlfn."))) {
            name.remove_prefix(6);
        }
        return detail::ascii_upper_copy(name);
    }

    void open_parenthesis() {
        ++depth_;
        if (pending_frame_) frames_.push_back(BindingFrame{*pending_frame_, depth_, 0, {}});
        pending_frame_.reset();
    }
    void close_parenthesis() {
        while (!frames_.empty() && frames_.back().depth >= depth_) frames_.pop_back();
        if (depth_ > 0) --depth_;
    }
    void next_argument() {
        if (!frames_.empty() && frames_.back().depth == depth_) ++frames_.back().argument;
    }

    bool is_bound(const std::string& name) const {
        for (auto f = frames_.rbegin(); f != frames_.rend(); ++f) {
            for (const std::string& bound : f->names) {
                if (bound == name) return true;
            }
        }
        return false;
    }

    // Whether the identifier [start, end) is a whole argument of the innermost LET or LAMBDA
    // that declares a name there: a LAMBDA parameter, or a LET name (even positions), each
    // followed by a separator (the last argument is the body).
    bool declares(std::size_t start, std::size_t end) const {
        if (frames_.empty() || frames_.back().depth != depth_) return false;
        const BindingFrame& f = frames_.back();
        if (!f.lambda && f.argument % 2 != 0) return false;
        std::size_t before = start;
        while (before > 0 && (t_[before - 1] == ' ' || t_[before - 1] == '\n')) --before;
        if (before == 0 || (t_[before - 1] != '(' && t_[before - 1] != ',' && t_[before - 1] != ';')) return false;
        std::size_t after = end;
        while (after < t_.size() && (t_[after] == ' ' || t_[after] == '\n')) ++after;
        return after < t_.size() && (t_[after] == ',' || t_[after] == ';');
    }

    // Names bound by LET or LAMBDA are the user's own: never translated, even when they spell a
    // function ("taxa", "SUM"), and carrying the parameter prefix in the file form only.
    bool bound_name(std::size_t start, std::size_t end, std::string_view name) {
        std::string key = normalised(name);
        if (declares(start, end)) {
            frames_.back().names.push_back(std::move(key));
        } else if (!is_bound(key)) {
            return false;
        }
        const bool prefixed = name.size() > 6 && detail::ascii_iequals(name.substr(0, 6), "_xlpm.");
        if (to_english_ && !prefixed) edits_.replace_span(start, start, "_xlpm.");
        if (!to_english_ && prefixed) edits_.replace_span(start, start + 6, "");
        return true;
    }

    std::size_t bracketed_run(std::size_t open) {
        const auto end = matching_bracket(t_, open);
        if (!end) return open + 1;
        const std::string_view inner = t_.substr(open + 1, *end - open - 2);
        const bool book_index =
            !inner.empty() && inner.find_first_not_of("0123456789") == std::string_view::npos;
        if (book_index) return *end;
        std::size_t depth = 0;
        bool after_item = false;
        for (std::size_t i = open; i < *end;) {
            const char c = t_[i];
            if (c == '[') {
                ++depth;
                after_item = false;
            } else if (c == ']') {
                --depth;
                after_item = true;
            } else if (c == '\'') {
                after_item = false;
                i += 2;
                continue;
            } else if (c == '#') {
                after_item = false;
                i = table_item(i);
                continue;
            } else if (c == sep_ && depth == 1 && after_item) {
                edits_.replace_span(i, i + 1, rep_);
                after_item = false;
            } else if (static_cast<unsigned char>(c) < 0x80) {
                const bool blank = c == ' ' || (c >= '\t' && c <= '\r');
                if (!blank) after_item = false;
            } else {
                std::size_t next = i;
                if (!text::is_white_space(detail::next_code_point(t_, next))) after_item = false;
                i = next;
                continue;
            }
            ++i;
        }
        return *end;
    }

    // A special item ("#Headers", "#Cabeçalhos", ...) directly followed by "]": rewritten to the
    // other form. Returns where the scan goes on.
    std::size_t table_item(std::size_t hash) {
        const std::size_t close = t_.find(']', hash);
        if (close == std::string_view::npos) return hash + 1;
        const std::string_view word = t_.substr(hash, close - hash);
        for (const auto& [english, portuguese] : table_item_alias_table()) {
            const std::string_view source = to_english_ ? portuguese : english;
            if (!same_item_word(word, source)) continue;
            edits_.replace_span(hash, close, to_english_ ? english : portuguese);
            return close;
        }
        return hash + 1;
    }

    std::size_t error_literal(std::size_t hash) {
        for (const auto& [file, display] : kTranslatedErrorLiterals) {
            const std::string_view source = to_english_ ? display : file;
            if (!starts_with_ci(t_, hash, source)) continue;
            edits_.replace_span(hash, hash + source.size(), to_english_ ? file : display);
            return hash + source.size();
        }
        return hash + 1;
    }

    std::size_t identifier(std::size_t start, std::size_t first_length) {
        std::size_t end = start + first_length;
        while (end < t_.size()) {
            const std::size_t n = identifier_char(t_, end, false);
            if (n == 0) break;
            end += n;
        }
        const std::string_view name = t_.substr(start, end - start);
        const char after = end < t_.size() ? t_[end] : '\0';
        if (after == '!' || after == ']') return end;
        if (start > 0 && t_[start - 1] == '[' && after != '(') return end;
        if (bound_name(start, end, name)) return end;
        if (after == '(') {
            const std::string key = normalised(name);
            if (key == "LET" || key == "LAMBDA") pending_frame_ = key == "LAMBDA";
            function_name(start, name);
            return end;
        }
        if (to_english_) {
            if (detail::ascii_iequals(name, "VERDADEIRO")) edits_.replace_span(start, end, "TRUE");
            if (detail::ascii_iequals(name, "FALSO")) edits_.replace_span(start, end, "FALSE");
        } else {
            if (detail::ascii_iequals(name, "TRUE")) edits_.replace_span(start, end, "VERDADEIRO");
            if (detail::ascii_iequals(name, "FALSE")) edits_.replace_span(start, end, "FALSO");
        }
        return end;
    }

    // The English name in place of the name as written, with the prefix a newer function
    // carries in files: every such function keeps it, whatever else the formula holds.
    void write_english(std::size_t start, std::string_view name, std::string_view english) {
        const std::string_view prefix = file_prefix_of(english);
        if (prefix.empty()) {
            if (english != name) edits_.replace_span(start, start + name.size(), english);
            return;
        }
        edits_.replace_span(start, start + name.size(), std::string(prefix) + std::string(english));
    }

    void function_name(std::size_t start, std::string_view name) {
        if (to_english_) {
            if (name.front() == '_') return;
            if (has_lower_case(name)) {
                const std::string upper = detail::upper_full(name);
                write_english(start, name, pt_function_to_en(upper));
                return;
            }
            // Upper case already: the common case, settled without allocating unless it changes.
            if (const auto view = pt_function_to_en_view(name)) {
                write_english(start, name, *view);
                return;
            }
            if (!has_foldable_letter(name)) return;
            write_english(start, name, pt_function_to_en(name));
            return;
        }
        std::string_view bare = name;
        if (bare.starts_with("_xlfn.")) {
            bare.remove_prefix(6);
            if (bare.starts_with("_xlws.")) bare.remove_prefix(6);
        }
        // LET and LAMBDA have no Portuguese names; the display form shows them bare.
        if (bare == "LET" || bare == "LAMBDA") {
            if (bare.size() != name.size()) edits_.replace_span(start, start + name.size(), bare);
            return;
        }
        const auto portuguese = en_to_pt_name(bare);
        if (portuguese && *portuguese != name) edits_.replace_span(start, start + name.size(), *portuguese);
    }

    std::string_view t_;
    bool to_english_;
    char sep_;
    std::string_view rep_;
    TextEdits edits_;
    std::size_t depth_ = 0;
    std::optional<bool> pending_frame_;  // a LET (false) or LAMBDA (true) name just read
    std::vector<BindingFrame> frames_;
};

// Runs `step` on the text of `previous`; keeps `previous` (owned or borrowed) when the step
// changes nothing.
template <class Step>
EditedText then(EditedText previous, Step&& step) {
    EditedText next = step(previous.view());
    return next.changed() ? std::move(next) : std::move(previous);
}

EditedText line_breaks_to_lf(std::string_view text) {
    if (text.find('\r') == std::string_view::npos) return EditedText::unchanged(text);
    TextEdits edits(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') continue;
        const bool pair = i + 1 < text.size() && text[i + 1] == '\n';
        edits.replace_span(i, pair ? i + 2 : i + 1, "\n");
        if (pair) ++i;
    }
    return edits.finish();
}

}  // namespace

void TextEdits::replace_span(std::size_t start, std::size_t end, std::string_view replacement) {
    if (!out_) {
        out_.emplace();
        out_->reserve(source_.size() + 8);
    }
    out_->append(source_.substr(consumed_, start - consumed_));
    out_->append(replacement);
    consumed_ = end;
}

EditedText TextEdits::finish() {
    if (!out_) return EditedText::unchanged(source_);
    out_->append(source_.substr(consumed_));
    return EditedText::rewritten(std::move(*out_));
}

std::size_t skip_quoted(std::string_view text, std::size_t pos, char quote) {
    std::size_t i = pos + 1;
    while (i < text.size()) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

std::optional<std::size_t> matching_bracket(std::string_view text, std::size_t open) {
    std::size_t depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') {
            ++i;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']' && --depth == 0) {
            return i + 1;
        }
    }
    return std::nullopt;
}

bool is_decimal_separator(std::string_view text, std::size_t p) {
    if (p == 0 || !detail::is_ascii_digit(text[p - 1])) return false;
    std::size_t start = p - 1;
    while (start > 0 && detail::is_ascii_digit(text[start - 1])) --start;
    if (start > 0 && joins_number(text[start - 1])) return false;
    std::size_t end = p + 1;
    while (end < text.size() && detail::is_ascii_digit(text[end])) ++end;
    if (end == p + 1) return false;
    return end == text.size() || !joins_number(text[end]);
}

EditedText decimal_commas_to_points(std::string_view text, bool argument_commas) {
    if (text.find(',') == std::string_view::npos) return EditedText::unchanged(text);
    bool no_semicolon = false;
    if (argument_commas) {
        bool semicolon = false;
        scan_unquoted(text, [&](std::size_t i, std::size_t braces) {
            if (braces == 0 && text[i] == ';') semicolon = true;
        });
        no_semicolon = !semicolon;
    }
    TextEdits edits(text);
    CallStack parens;
    scan_unquoted(text, [&](std::size_t i, std::size_t braces) {
        const char c = text[i];
        if (c == '(') {
            bool call = false;
            if (i > 0) {
                const char b = text[i - 1];
                call = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || detail::is_ascii_digit(b) || b == '.' || b == '_' ||
                       static_cast<unsigned char>(b) >= 0x80;
            }
            parens.push(call);
        } else if (c == ')') {
            parens.pop();
        } else if (c == ',' && braces == 0 && is_decimal_separator(text, i)) {
            const bool argument = no_semicolon && parens.top_is_call();
            if (!argument) edits.replace_span(i, i + 1, ".");
        }
    });
    return edits.finish();
}

EditedText decimal_points_to_commas(std::string_view text) {
    if (text.find('.') == std::string_view::npos) return EditedText::unchanged(text);
    TextEdits edits(text);
    scan_unquoted(text, [&](std::size_t i, std::size_t braces) {
        if (text[i] == '.' && braces == 0 && is_decimal_separator(text, i)) edits.replace_span(i, i + 1, ",");
    });
    return edits.finish();
}

EditedText translate_formula_text(std::string_view text, bool to_english) { return Translator(text, to_english).run(); }

EditedText formula_to_pt_br(std::string_view text) {
    return then(translate_formula_text(text, false), [](std::string_view t) { return decimal_points_to_commas(t); });
}

EditedText formula_to_en(std::string_view text, bool argument_commas) {
    EditedText out = decimal_commas_to_points(text, argument_commas);
    out = then(std::move(out), [](std::string_view t) { return translate_formula_text(t, true); });
    return then(std::move(out), [](std::string_view t) { return line_breaks_to_lf(t); });
}

}  // namespace ondrel::sheets::formula
