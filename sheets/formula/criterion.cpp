#include "sheets/formula/criterion.hpp"
#include "sheets/detail/ascii.hpp"

#include "core/text/utf8.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/number_text.hpp"
#include "sheets/formula/wildcard.hpp"

#include <cmath>

namespace ondrel::sheets::formula {
namespace {

Criterion pattern_criterion(std::string text) {
    Criterion c;
    c.kind = Criterion::Kind::Pattern;
    c.items = lower_chars(text);
    for (char32_t& ch : c.items) {
        if (ch == U'*') {
            ch = kAnyRun;
        } else if (ch == U'?') {
            ch = kAnyOne;
        }
    }
    c.pattern = std::move(text);
    return c;
}

Criterion eq(EvalValue v) {
    Criterion c;
    c.operand = std::move(v);
    return c;
}

std::optional<double> cell_number(const CellValue& cell) {
    if (cell.is_bool()) return cell.as_bool() ? 1.0 : 0.0;
    if (cell.is_number()) return cell.as_number();
    if (cell.is_string()) return parse_plain_number(text::trim(cell.text()));
    return std::nullopt;
}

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
    if (s.empty()) return eq(EvalValue::text(""));
    Criterion::Kind kind = Criterion::Kind::Eq;
    std::size_t op_len = 0;
    if (s.size() >= 2 && s.substr(0, 2) == ">=") {
        kind = Criterion::Kind::Gte;
        op_len = 2;
    } else if (s.size() >= 2 && s.substr(0, 2) == "<=") {
        kind = Criterion::Kind::Lte;
        op_len = 2;
    } else if (s.size() >= 2 && s.substr(0, 2) == "<>") {
        kind = Criterion::Kind::Ne;
        op_len = 2;
    } else if (s[0] == '>') {
        kind = Criterion::Kind::Gt;
        op_len = 1;
    } else if (s[0] == '<') {
        kind = Criterion::Kind::Lt;
        op_len = 1;
    }
    if (op_len == 0) {
        if (s.find_first_of("*?") != std::string_view::npos) return pattern_criterion(std::string(s));
        if (const auto n = parse_plain_number(s)) return eq(EvalValue::number(*n));
        return eq(EvalValue::text(std::string(s)));
    }
    const std::string_view r = text::trim(s.substr(op_len));
    const auto n = parse_plain_number(r);
    if (kind == Criterion::Kind::Ne) {
        Criterion c = eq(n ? EvalValue::number(*n) : EvalValue::text(std::string(r)));
        c.kind = Criterion::Kind::Ne;
        return c;
    }
    if (n) {
        Criterion c;
        c.kind = kind;
        c.threshold = *n;
        return c;
    }
    return pattern_criterion(std::string(s.substr(0, op_len)) + std::string(r));
}

// The same equality as a lookup value against a stored cell.
bool criterion_value_equals(const CellValue& cell, const EvalValue& operand) { return value_equals_cell(operand, cell); }

bool criterion_matches(const CellValue& cell, const Criterion& c) {
    switch (c.kind) {
        case Criterion::Kind::Eq: return criterion_value_equals(cell, c.operand);
        case Criterion::Kind::Ne: return !criterion_value_equals(cell, c.operand);
        case Criterion::Kind::Pattern:
            if (!cell.is_string()) return false;
            return wildcard_match_items(c.items, cell.text());
        default: break;
    }
    const auto x = cell_number(cell);
    if (!x) return false;
    switch (c.kind) {
        case Criterion::Kind::Gt: return *x > c.threshold;
        case Criterion::Kind::Gte: return *x >= c.threshold;
        case Criterion::Kind::Lt: return *x < c.threshold;
        case Criterion::Kind::Lte: return *x <= c.threshold;
        default: return false;
    }
}

bool Criterion::matches_empty() const { return criterion_matches(CellValue::empty(), *this); }

}  // namespace ondrel::sheets::formula
