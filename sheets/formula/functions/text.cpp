// Text functions: FIND (LOCALIZAR) and SEARCH (PROCURAR), LEFT (ESQUERDA) and RIGHT (DIREITA),
// REPT (REPETIR), CLEAN (TIRAR), EXACT (EXATO), VALUE (VALOR), FIXED (DEF.NUM.DEC) and DOLLAR
// (MOEDA). Positions and lengths count characters (Unicode scalar values), never bytes; only
// REPT's size limit counts bytes.
#include "core/float.hpp"
#include "core/text/utf8.hpp"
#include "sheets/detail/unicode.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/fixed_decimal.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/number_text.hpp"
#include "sheets/formula/rounding.hpp"
#include "sheets/formula/wildcard.hpp"

#include <algorithm>
#include <cmath>

namespace ondrel::sheets::formula::functions {
namespace {

// The largest text REPT builds, in UTF-8 bytes.
constexpr std::uint64_t kMaxReptBytes = 32'767;

// The byte offset of character `n` (0-based) of a text; its size when the text is shorter.
std::size_t byte_offset(std::string_view s, std::uint64_t n) {
    std::size_t pos = 0;
    for (std::uint64_t i = 0; i < n && pos < s.size(); ++i) detail::next_code_point(s, pos);
    return pos;
}

// start_num of FIND and SEARCH: 1 when absent; otherwise truncated, NaN and negatives 0.
std::expected<std::uint64_t, ErrorValue> start_position(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 3) return 1;
    const auto n = arg_number(args, 2, ctx);
    if (!n) return std::unexpected(n.error());
    const std::uint64_t start = saturating_cast<std::uint64_t>(*n);
    if (start == 0) return std::unexpected(ErrorValue::Value);
    return start;
}

EvalResult find(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2 || args.size() > 3) return EvalValue::error(ErrorValue::Value);
    const auto needle = arg_text_at(args, 0, ctx);
    if (!needle) return EvalValue::error(needle.error());
    const auto within = arg_text_at(args, 1, ctx);
    if (!within) return EvalValue::error(within.error());
    const auto start = start_position(args, ctx);
    if (!start) return EvalValue::error(start.error());
    if (*start > text::count_code_points(*within) + 1) return EvalValue::error(ErrorValue::Value);
    const std::string_view rest = std::string_view(*within).substr(byte_offset(*within, *start - 1));
    const std::size_t at = rest.find(*needle);
    if (at == std::string_view::npos) return EvalValue::error(ErrorValue::Value);
    return EvalValue::number(static_cast<double>(*start + text::count_code_points(rest.substr(0, at))));
}

// The first offset of `text` at which the pattern matches a prefix of what follows. Only the part
// before the first "*" needs trying at every offset: once "*rest" fails after one offset, it
// fails after every later one too (the "*" could have absorbed the difference).
std::optional<std::size_t> first_pattern_match(std::span<const char32_t> text, std::span<const char32_t> items) {
    const auto star = std::find(items.begin(), items.end(), kAnyRun);
    const std::span<const char32_t> head(items.begin(), star);
    const std::span<const char32_t> tail(star, items.end());
    for (std::size_t i = 0; i + head.size() <= text.size(); ++i) {
        const bool head_matches = std::equal(head.begin(), head.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                                             [](char32_t p, char32_t c) { return p == kAnyOne || p == c; });
        if (!head_matches) continue;
        if (tail.empty() || pattern_prefix_match(text.subspan(i + head.size()), tail)) return i;
        return std::nullopt;
    }
    return std::nullopt;
}

EvalResult search(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2 || args.size() > 3) return EvalValue::error(ErrorValue::Value);
    const auto needle_text = arg_text_at(args, 0, ctx);
    if (!needle_text) return EvalValue::error(needle_text.error());
    const auto within_text = arg_text_at(args, 1, ctx);
    if (!within_text) return EvalValue::error(within_text.error());
    const std::string needle = detail::lower_full(*needle_text);
    const std::vector<char32_t> within = lower_chars(*within_text);
    const auto start = start_position(args, ctx);
    if (!start) return EvalValue::error(start.error());
    if (*start > within.size() + 1) return EvalValue::error(ErrorValue::Value);
    const auto rest = std::span(within).subspan(static_cast<std::size_t>(*start - 1));
    // Without "*", "?" or "~" the compiled pattern is the text itself, searched for as it is.
    const std::vector<char32_t> items = compile_pattern(needle);
    std::optional<std::size_t> offset;
    if (needle.find_first_of("*?~") != std::string::npos) {
        offset = first_pattern_match(rest, items);
    } else if (const auto at = std::search(rest.begin(), rest.end(), items.begin(), items.end()); at != rest.end() || items.empty()) {
        offset = static_cast<std::size_t>(at - rest.begin());
    }
    if (!offset) return EvalValue::error(ErrorValue::Value);
    return EvalValue::number(static_cast<double>(*start + *offset));
}

template <bool FromLeft>
EvalResult cut(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 2) return EvalValue::error(ErrorValue::Value);
    const auto text = expr_text(args[0], ctx);
    if (!text) return EvalValue::error(text.error());
    std::uint64_t n = 1;
    if (args.size() == 2) {
        const auto count = arg_whole_number(args, 1, ctx);
        if (!count) return EvalValue::error(count.error());
        n = *count;
    }
    const std::uint64_t length = text::count_code_points(*text);
    if (n >= length) return EvalValue::text(*text);
    if (FromLeft) return EvalValue::text(text->substr(0, byte_offset(*text, n)));
    return EvalValue::text(text->substr(byte_offset(*text, length - n)));
}

EvalResult rept(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return EvalValue::error(ErrorValue::Value);
    const auto text = arg_text_at(args, 0, ctx);
    if (!text) return EvalValue::error(text.error());
    const auto times = arg_number(args, 1, ctx);
    if (!times) return EvalValue::error(times.error());
    const auto n = saturating_cast<std::int64_t>(*times);
    if (n < 0) return EvalValue::error(ErrorValue::Value);
    const unsigned __int128 bytes = static_cast<unsigned __int128>(n) * text->size();
    if (bytes > kMaxReptBytes) return EvalValue::error(ErrorValue::Value);
    if (text->empty()) return EvalValue::text(std::string());  // any count of nothing, without counting
    std::string out;
    out.reserve(static_cast<std::size_t>(bytes));
    for (std::int64_t i = 0; i < n; ++i) out += *text;
    return EvalValue::text(std::move(out));
}

EvalResult clean(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return EvalValue::error(ErrorValue::Value);
    const auto text = arg_text_at(args, 0, ctx);
    if (!text) return EvalValue::error(text.error());
    std::string out;
    out.reserve(text->size());
    for (std::size_t pos = 0; pos < text->size();) {
        const std::size_t from = pos;
        const char32_t c = detail::next_code_point(*text, pos);
        // C0 controls, DEL and the C1 controls.
        if (c < 32 || (c >= 127 && c <= 159)) continue;
        out.append(*text, from, pos - from);
    }
    return EvalValue::text(std::move(out));
}

EvalResult exact(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return EvalValue::error(ErrorValue::Value);
    const auto a = arg_text_at(args, 0, ctx);
    if (!a) return EvalValue::error(a.error());
    const auto b = arg_text_at(args, 1, ctx);
    if (!b) return EvalValue::error(b.error());
    return EvalValue::boolean(*a == *b);
}

EvalResult value(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return EvalValue::error(ErrorValue::Value);
    const auto text = arg_text_at(args, 0, ctx);
    if (!text) return EvalValue::error(text.error());
    // The coercion of operands: a percent sign, a currency marker, grouping, a decimal comma.
    const auto n = to_number(EvalValue::text(*text));
    if (!n) return EvalValue::error(ErrorValue::Value);
    return EvalValue::number(*n);
}

struct Rounded {
    double number = 0.0;
    std::uint16_t decimals = 0;
};

// The number and decimals of FIXED and DOLLAR: decimals (default 2) clamped to -15..15; negative
// decimals round the number to a multiple of 10^-decimals, half away from zero, shown without
// decimals.
std::expected<Rounded, ErrorValue> read_rounded(std::span<const Expr> args, const EvalContext& ctx) {
    const auto x = arg_number(args, 0, ctx);
    if (!x) return std::unexpected(x.error());
    std::int32_t decimals = 2;
    if (args.size() >= 2) {
        const auto d = arg_number(args, 1, ctx);
        if (!d) return std::unexpected(d.error());
        decimals = std::clamp(saturating_cast<std::int32_t>(*d), -15, 15);
    }
    if (decimals >= 0) return Rounded{*x, static_cast<std::uint16_t>(decimals)};
    return Rounded{round_decimal(*x, decimals), 0};
}

EvalResult fixed(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 3) return EvalValue::error(ErrorValue::Value);
    const auto r = read_rounded(args, ctx);
    if (!r) return EvalValue::error(r.error());
    bool no_commas = false;
    if (args.size() == 3) {
        // A failed evaluation here is not an error: it counts as FALSE.
        const auto flag = eval_node(args[2], ctx);
        no_commas = flag && to_bool(*flag);
    }
    return EvalValue::text(format_fixed(r->number, r->decimals, !no_commas));
}

EvalResult dollar(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 2) return EvalValue::error(ErrorValue::Value);
    const auto r = read_rounded(args, ctx);
    if (!r) return EvalValue::error(r.error());
    const std::string digits = format_fixed(r->number, r->decimals, true);
    // The sign is always "$", never "R$".
    if (digits.starts_with('-')) return EvalValue::text("-$" + digits.substr(1));
    return EvalValue::text("$" + digits);
}

constexpr FunctionEntry kEntries[] = {
    {"FIND", find},   {"SEARCH", search}, {"LEFT", cut<true>}, {"RIGHT", cut<false>}, {"REPT", rept},
    {"CLEAN", clean}, {"EXACT", exact},   {"VALUE", value},    {"FIXED", fixed},      {"DOLLAR", dollar},
};

}  // namespace

std::span<const FunctionEntry> text_functions() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
