#include "sheets/formula/criterion.hpp"
#include "sheets/detail/ascii.hpp"

#include "core/text/utf8.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/number_text.hpp"
#include "sheets/formula/wildcard.hpp"
#include "sheets/detail/unicode.hpp"

#include <cmath>

namespace ondrel::sheets::formula {
namespace {

// A criterion text holds a pattern when it has an unescaped "*" or "?"; "~" escapes "*", "?"
// and itself and is an ordinary character before anything else.
bool has_wildcard(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '*' || s[i] == '?') return true;
        if (s[i] == '~' && i + 1 < s.size() && (s[i + 1] == '*' || s[i + 1] == '?' || s[i + 1] == '~')) return true;
    }
    return false;
}

Criterion pattern_criterion(std::string text) {
    Criterion c;
    c.kind = Criterion::Kind::Pattern;
    const std::vector<char32_t> chars = lower_chars(text);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t ch = chars[i];
        const bool escapes = ch == U'~' && i + 1 < chars.size() &&
                             (chars[i + 1] == U'*' || chars[i + 1] == U'?' || chars[i + 1] == U'~');
        if (escapes) {
            c.items.push_back(chars[++i]);
        } else if (ch == U'*') {
            c.items.push_back(kAnyRun);
        } else if (ch == U'?') {
            c.items.push_back(kAnyOne);
        } else {
            c.items.push_back(ch);
        }
    }
    c.pattern = std::move(text);
    return c;
}

// The operand of "=", "<>" or of no operator: a number, TRUE or FALSE, or a text compared as
// itself.
EvalValue operand_of(std::string_view s) {
    if (const auto n = parse_plain_number(s)) return EvalValue::number(*n);
    if (detail::ascii_iequals(s, "TRUE")) return EvalValue::boolean(true);
    if (detail::ascii_iequals(s, "FALSE")) return EvalValue::boolean(false);
    return EvalValue::text(std::string(s));
}

Criterion eq(EvalValue v, Criterion::Kind kind = Criterion::Kind::Eq) {
    Criterion c;
    c.kind = kind;
    c.operand = std::move(v);
    return c;
}

std::optional<double> cell_number(const CellValue& cell) {
    if (cell.is_bool()) return cell.as_bool() ? 1.0 : 0.0;
    if (cell.is_number()) return cell.as_number();
    return std::nullopt;
}

template <class T>
bool compare(Criterion::Kind kind, const T& x, const T& y) {
    switch (kind) {
        case Criterion::Kind::Gt: return x > y;
        case Criterion::Kind::Gte: return x >= y;
        case Criterion::Kind::Lt: return x < y;
        case Criterion::Kind::Lte: return x <= y;
        default: return false;
    }
}

bool is_blank(const CellValue& cell) { return cell.is_empty() || (cell.is_string() && cell.text().empty()); }

}  // namespace

Criterion parse_criterion(const EvalValue& value) {
    switch (value.kind()) {
        case ValueKind::Number:
        case ValueKind::Bool:
        case ValueKind::Error: return eq(value);
        case ValueKind::Empty: return eq(EvalValue::empty());
        case ValueKind::Array: return eq(EvalValue::error(ErrorValue::Spill));
        case ValueKind::Text: break;
    }
    const std::string_view s = text::trim(value.as_text());
    struct Operator {
        std::string_view text;
        Criterion::Kind kind;
    };
    static constexpr Operator kOperators[] = {
        {">=", Criterion::Kind::Gte}, {"<=", Criterion::Kind::Lte}, {"<>", Criterion::Kind::Ne},
        {">", Criterion::Kind::Gt},   {"<", Criterion::Kind::Lt},   {"=", Criterion::Kind::Eq},
    };
    for (const Operator& op : kOperators) {
        if (!s.starts_with(op.text)) continue;
        const std::string_view r = text::trim(s.substr(op.text.size()));
        if (op.kind == Criterion::Kind::Eq || op.kind == Criterion::Kind::Ne) return eq(operand_of(r), op.kind);
        Criterion c;
        c.kind = op.kind;
        if (const auto n = parse_plain_number(r)) {
            c.threshold = *n;
        } else {
            c.text = detail::lower_full(r);
        }
        return c;
    }
    if (has_wildcard(s)) return pattern_criterion(std::string(s));
    return eq(operand_of(s));
}

// The same equality as a lookup value against a stored cell.
bool criterion_value_equals(const CellValue& cell, const EvalValue& operand) { return value_equals_cell(operand, cell); }

bool criterion_matches(const CellValue& cell, const Criterion& c) {
    switch (c.kind) {
        case Criterion::Kind::Eq:
        case Criterion::Kind::Ne: {
            const bool blank_operand = c.operand.is_text() && c.operand.as_text().empty();
            const bool equal = blank_operand ? is_blank(cell) : criterion_value_equals(cell, c.operand);
            return equal == (c.kind == Criterion::Kind::Eq);
        }
        case Criterion::Kind::Pattern:
            if (!cell.is_string()) return false;
            return wildcard_match_items(c.items, cell.text());
        default: break;
    }
    if (c.text) return cell.is_string() && compare(c.kind, detail::lower_full(cell.text()), *c.text);
    const auto x = cell_number(cell);
    return x && compare(c.kind, *x, c.threshold);
}

bool Criterion::matches_empty() const { return criterion_matches(CellValue::empty(), *this); }

}  // namespace ondrel::sheets::formula
