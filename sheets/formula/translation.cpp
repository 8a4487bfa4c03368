#include "sheets/formula/translation.hpp"

#include <vector>

namespace ondrel::sheets::formula {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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

bool is_decimal_separator(std::string_view text, std::size_t p) {
    if (p == 0 || !is_digit(text[p - 1])) return false;
    std::size_t start = p - 1;
    while (start > 0 && is_digit(text[start - 1])) --start;
    if (start > 0 && joins_number(text[start - 1])) return false;
    std::size_t end = p + 1;
    while (end < text.size() && is_digit(text[end])) ++end;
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
                call = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || is_digit(b) || b == '.' || b == '_' ||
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

}  // namespace ondrel::sheets::formula
