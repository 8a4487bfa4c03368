// Text joining and error handling: REPLACE, TEXTJOIN, CONCAT and IFERROR. Texts are counted in code
// points, never in bytes.
#include "core/text/utf8.hpp"
#include "sheets/detail/unicode.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/reference_argument.hpp"
#include "sheets/formula/references.hpp"
#include "sheets/formula/truth.hpp"

#include <cmath>
#include <limits>

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

// Negative and NaN give 0, values from 2^64 up the largest count; others are truncated.
std::uint64_t unsigned_count(double x) {
    if (!(x > 0.0)) return 0;
    if (x >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(x);
}

// REPLACE (MUDAR.TEXTO): a start past the end appends the new text.
EvalResult replace(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 4) return error(ErrorValue::Value);
    const auto old_text = arg_text_at(args, 0, ctx);
    if (!old_text) return error(old_text.error());
    const auto start_number = arg_number(args, 1, ctx);
    if (!start_number) return error(start_number.error());
    const auto count_number = arg_number(args, 2, ctx);
    if (!count_number) return error(count_number.error());
    const auto new_text = arg_text_at(args, 3, ctx);
    if (!new_text) return error(new_text.error());

    const std::uint64_t start = unsigned_count(*start_number);
    const std::uint64_t count = unsigned_count(*count_number);
    if (start == 0) return error(ErrorValue::Value);
    const std::string_view s = *old_text;
    const std::uint64_t n = text::count_code_points(s);
    const std::uint64_t k = start - 1;
    if (k > n) return EvalValue::text(*old_text + *new_text);
    const std::uint64_t resume = count > n - k ? n : k + count;
    const std::size_t cut = detail::code_point_offset(s, k);
    const std::size_t rest = detail::code_point_offset(s, resume);
    std::string out;
    out.reserve(s.size() + new_text->size());
    out.append(s.substr(0, cut));
    out.append(*new_text);
    out.append(s.substr(rest));
    return EvalValue::text(std::move(out));
}

// TEXTJOIN's ignore-empty flag: the truth of the value, where an error counts as false.
std::expected<bool, ErrorValue> ignore_empty_flag(const Expr& node, const EvalContext& ctx) {
    const auto v = eval_node(node, ctx);
    if (!v) return std::unexpected(ErrorValue::Value);
    return logical_truth(*v).value_or(false);
}

// The texts one argument adds: a range gives its cells in reading order (sheet after sheet for a
// span), an array its elements row by row, anything else, a single cell included, its value.
std::optional<ErrorValue> add_texts(const Expr& node, const EvalContext& ctx, std::vector<std::string>& texts) {
    if (const auto range = reference_argument(node, ctx)) {
        if (!*range) return range->error();
        auto cells = reference_cells(**range, ctx);
        if (!cells) return cells.error();
        for (const CellValue& cell : *cells) {
            auto s = cell_value_to_text(cell);
            if (!s) return s.error();
            texts.push_back(std::move(*s));
        }
        return std::nullopt;
    }
    const auto v = eval_node(node, ctx);
    if (!v) return ErrorValue::Value;
    if (v->is_array()) {
        // An array (a constant or a computed one) gives its elements in reading order.
        for (const auto& row : v->as_array()) {
            for (const EvalValue& element : row) {
                auto s = to_text(element);
                if (!s) return s.error();
                texts.push_back(std::move(*s));
            }
        }
        return std::nullopt;
    }
    auto s = to_text(*v);
    if (!s) return s.error();
    texts.push_back(std::move(*s));
    return std::nullopt;
}

// CONCAT: the texts of every argument, ranges and arrays element by element, joined.
EvalResult concat(std::span<const Expr> args, const EvalContext& ctx) {
    std::vector<std::string> texts;
    for (const Expr& arg : args) {
        if (const auto failure = add_texts(arg, ctx, texts)) return error(*failure);
    }
    std::string out;
    for (const std::string& s : texts) out += s;
    return EvalValue::text(std::move(out));
}

// TEXTJOIN (UNIRTEXTO): the first error met, in a value or in a cell of a range, is the result.
EvalResult textjoin(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 3) return error(ErrorValue::Value);
    const auto delimiter = arg_text_at(args, 0, ctx);
    if (!delimiter) return error(delimiter.error());
    const auto ignore_empty = ignore_empty_flag(args[1], ctx);
    if (!ignore_empty) return error(ignore_empty.error());
    std::vector<std::string> texts;
    for (const Expr& arg : args.subspan(2)) {
        if (const auto failure = add_texts(arg, ctx, texts)) return error(*failure);
    }
    std::string out;
    bool first = true;
    for (const std::string& s : texts) {
        if (*ignore_empty && s.empty()) continue;
        if (!first) out += *delimiter;
        out += s;
        first = false;
    }
    return EvalValue::text(std::move(out));
}

// IFERROR (SEERRO): never fails itself; a failing fallback is #VALUE!.
EvalResult iferror(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    auto v = eval_node(args[0], ctx);
    if (v && !v->is_error()) return v;
    auto fallback = eval_node(args[1], ctx);
    if (!fallback) return error(ErrorValue::Value);
    return fallback;
}

constexpr FunctionEntry kEntries[] = {
    {"REPLACE", replace}, {"TEXTJOIN", textjoin}, {"CONCAT", concat}, {"IFERROR", iferror}};

}  // namespace

std::span<const FunctionEntry> text_join_errors() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
