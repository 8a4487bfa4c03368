// Rounding, logarithm, trigonometric, SUMPRODUCT and text-case functions: TRUNC (TRUNCAR) and
// ROUNDDOWN, CEILING.MATH (TETO.MAT), FLOOR.MATH (ARREDMULTB.MAT), LN, LOG10, ASIN (ASEN), ACOS,
// SIGN (SINAL), SUMPRODUCT (SOMARPRODUTO), SUBSTITUTE (SUBSTITUIR), LOWER (MINÚSCULA), TRIM
// (ARRUMAR) and PROPER (PRI.MAIÚSCULA).
#include "core/float.hpp"
#include "core/text/utf8.hpp"
#include "sheets/detail/unicode.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/references.hpp"
#include "sheets/formula/rounding.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

namespace ondrel::sheets::formula::functions {
namespace {

EvalResult trunc(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 2) return EvalValue::error(ErrorValue::Value);
    const auto in = number_and_digits(args, ctx);
    if (!in) return EvalValue::error(in.error());
    return EvalValue::number(round_decimal(in->number, in->digits, DecimalRounding::TowardZero));
}

// CEILING.MATH rounds up, FLOOR.MATH down, to a multiple of |significance|; with a mode that is
// not zero a negative number goes the other way (away from zero for CEILING.MATH, toward it for
// FLOOR.MATH).
template <bool Up>
EvalResult round_to_multiple(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 3) return EvalValue::error(ErrorValue::Value);
    const auto x = arg_number(args, 0, ctx);
    if (!x) return EvalValue::error(x.error());
    double s = 1.0;
    if (args.size() >= 2) {
        const auto v = arg_number(args, 1, ctx);
        if (!v) return EvalValue::error(v.error());
        s = *v;
    }
    if (s == 0.0) return EvalValue::number(0.0);
    bool mode = false;
    if (args.size() == 3) {
        const auto m = arg_number(args, 2, ctx);
        if (!m) return EvalValue::error(m.error());
        mode = *m != 0.0;
    }
    const double q = *x / std::fabs(s);
    const bool toward = mode && *x < 0.0;
    const double whole = (Up != toward) ? std::ceil(q) : std::floor(q);
    return EvalValue::number(whole * std::fabs(s));
}

template <double (*F)(double)>
EvalResult logarithm(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return EvalValue::error(ErrorValue::Value);
    const auto x = arg_number(args, 0, ctx);
    if (!x) return EvalValue::error(x.error());
    if (*x <= 0.0) return EvalValue::error(ErrorValue::Num);
    return EvalValue::number(F(*x));
}

template <double (*F)(double)>
EvalResult inverse_trig(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return EvalValue::error(ErrorValue::Value);
    const auto x = arg_number(args, 0, ctx);
    if (!x) return EvalValue::error(x.error());
    if (!(std::fabs(*x) <= 1.0)) return EvalValue::error(ErrorValue::Num);
    return EvalValue::number(F(*x));
}

double natural_log(double x) { return std::log(x); }
double log_10(double x) { return std::log10(x); }
double arc_sine(double x) { return std::asin(x); }
double arc_cosine(double x) { return std::acos(x); }

EvalResult sign(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return EvalValue::error(ErrorValue::Value);
    const auto x = arg_number(args, 0, ctx);
    if (!x) return EvalValue::error(x.error());
    return EvalValue::number(*x < 0.0 ? -1.0 : (*x > 0.0 ? 1.0 : 0.0));
}

double element_number(const EvalValue& v) {
    if (v.is_number()) return v.as_number();
    if (v.is_bool()) return v.as_bool() ? 1.0 : 0.0;
    return 0.0;
}

double cell_number(const CellValue& cell) {
    CellValue scratch;
    const CellValue& c = evaluation_view(cell, scratch);
    if (c.is_number()) return c.as_number();
    if (c.is_bool()) return c.as_bool() ? 1.0 : 0.0;
    return 0.0;
}

// One list of SUMPRODUCT: an array's elements, a range's cells, or a single number. Texts and
// empty positions inside arrays and ranges count as 0; the first error met is the result.
std::expected<std::vector<double>, ErrorValue> product_list(std::span<const Expr> args, std::size_t index,
                                                           const EvalContext& ctx) {
    const auto value = eval_node(args[index], ctx);
    std::vector<double> out;
    if (value && value->is_array()) {
        for (const auto& row : value->as_array()) {
            for (const auto& e : row) {
                if (e.is_error()) return std::unexpected(e.as_error());
                out.push_back(element_number(e));
            }
        }
        return out;
    }
    if (const auto rows = arg_range_matrix(args, index, ctx)) {
        for (const auto& row : *rows) {
            for (const auto& cell : row) {
                if (cell.is_error()) return std::unexpected(error_from_text(cell.text()));
                out.push_back(cell_number(cell));
            }
        }
        return out;
    }
    // A single cell, a literal or a scalar expression: the value already evaluated, read as a
    // number (not evaluated a second time, which a volatile argument would notice).
    if (!value) return std::unexpected(ErrorValue::Value);
    const auto n = to_number(*value);
    if (!n) return std::unexpected(n.error());
    return std::vector<double>{*n};
}

EvalResult sumproduct(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty()) return EvalValue::error(ErrorValue::Value);
    std::vector<std::vector<double>> lists;
    lists.reserve(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        auto list = product_list(args, i, ctx);
        if (!list) return EvalValue::error(list.error());
        lists.push_back(std::move(*list));
    }
    const std::size_t n = lists[0].size();
    if (n == 0) return EvalValue::number(0.0);
    if (std::any_of(lists.begin(), lists.end(), [n](const auto& l) { return l.size() != n; })) {
        return EvalValue::error(ErrorValue::Value);
    }
    double total = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        double product = lists[0][j];
        for (std::size_t k = 1; k < lists.size(); ++k) product *= lists[k][j];
        total += product;
    }
    return EvalValue::number(total);
}

EvalResult substitute(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 3 && args.size() != 4) return EvalValue::error(ErrorValue::Value);
    std::string parts[3];
    for (std::size_t i = 0; i < 3; ++i) {
        auto t = arg_text_at(args, i, ctx);
        if (!t) return EvalValue::error(t.error());
        parts[i] = std::move(*t);
    }
    const std::string& text = parts[0];
    const std::string& old_text = parts[1];
    const std::string& new_text = parts[2];
    if (old_text.empty()) return EvalValue::text(text);
    if (args.size() == 3) {
        std::string out;
        std::size_t from = 0;
        for (std::size_t at; (at = text.find(old_text, from)) != std::string::npos; from = at + old_text.size()) {
            out.append(text, from, at - from);
            out += new_text;
        }
        out.append(text, from);
        return EvalValue::text(std::move(out));
    }
    const auto instance = arg_number(args, 3, ctx);
    if (!instance) return EvalValue::error(instance.error());
    const std::uint64_t n = saturating_cast<std::uint64_t>(*instance);
    if (n == 0) return EvalValue::error(ErrorValue::Value);
    std::size_t at = std::string::npos;
    std::size_t from = 0;
    for (std::uint64_t seen = 0; seen < n; ++seen) {
        at = text.find(old_text, from);
        if (at == std::string::npos) return EvalValue::text(text);
        from = at + old_text.size();
    }
    std::string out = text.substr(0, at);
    out += new_text;
    out.append(text, at + old_text.size());
    return EvalValue::text(std::move(out));
}

template <std::string (*F)(std::string_view)>
EvalResult text_case(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return EvalValue::error(ErrorValue::Value);
    const auto text = expr_text(args[0], ctx);
    if (!text) return EvalValue::error(text.error());
    return EvalValue::text(F(*text));
}

// White space off both ends, and every inner run of spaces down to one space.
std::string trimmed(std::string_view s) {
    std::string out;
    for (const char c : text::trim(s)) {
        if (c == ' ' && out.ends_with(' ')) continue;
        out.push_back(c);
    }
    return out;
}

bool is_letter(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return u_isUAlphabetic(static_cast<UChar32>(c)) != 0;
}

// A letter after a letter goes to lower case, a letter after anything else to upper case (full
// mappings: one character may become several); other characters are copied.
std::string proper_case(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    bool after_letter = false;
    for (std::size_t pos = 0; pos < s.size();) {
        const std::size_t from = pos;
        const char32_t c = detail::next_code_point(s, pos);
        const std::string_view one = s.substr(from, pos - from);
        if (!is_letter(c)) {
            out += one;
            after_letter = false;
            continue;
        }
        out += after_letter ? detail::lower_full(one) : detail::upper_full(one);
        after_letter = true;
    }
    return out;
}

constexpr FunctionEntry kEntries[] = {
    {"TRUNC", trunc},
    {"ROUNDDOWN", trunc},
    {"CEILING.MATH", round_to_multiple<true>},
    {"FLOOR.MATH", round_to_multiple<false>},
    {"LN", logarithm<natural_log>},
    {"LOG10", logarithm<log_10>},
    {"ASIN", inverse_trig<arc_sine>},
    {"ACOS", inverse_trig<arc_cosine>},
    {"SIGN", sign},
    {"SUMPRODUCT", sumproduct},
    {"SUBSTITUTE", substitute},
    {"LOWER", text_case<detail::lower_full>},
    {"TRIM", text_case<trimmed>},
    {"PROPER", text_case<proper_case>},
};

}  // namespace

std::span<const FunctionEntry> rounding_trig() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
