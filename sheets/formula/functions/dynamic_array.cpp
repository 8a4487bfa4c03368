// Dynamic array functions: SEQUENCE, SORT, SORTBY, FILTER and UNIQUE. Each returns a whole array
// that the recalculation spills below and to the right of the formula; SORTBY, FILTER and UNIQUE
// always answer one column, whatever the orientation of their input.
#include "core/float.hpp"
#include "core/text/utf8.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/dynamic_array.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/number_text.hpp"
#include "sheets/formula/references.hpp"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace ondrel::sheets::formula::functions {
namespace {

// SEQUENCE refuses more elements than this before allocating anything.
constexpr std::int64_t kMaxSequenceElements = 100000;

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

std::expected<std::int64_t, ErrorValue> truncated_number(std::span<const Expr> args, std::size_t index,
                                                        const EvalContext& ctx) {
    const auto n = arg_number(args, index, ctx);
    if (!n) return std::unexpected(n.error());
    return saturating_cast<std::int64_t>(*n);
}

// sort_order: 1 ascending, -1 descending (truncated to 32 bits); anything else #VALUE!.
std::expected<bool, ErrorValue> descending_order(std::span<const Expr> args, std::size_t index,
                                                 const EvalContext& ctx) {
    if (index >= args.size()) return false;
    const auto n = arg_number(args, index, ctx);
    if (!n) return std::unexpected(n.error());
    const std::int32_t order = saturating_cast<std::int32_t>(*n);
    if (order != 1 && order != -1) return std::unexpected(ErrorValue::Value);
    return order == -1;
}

// Positions 0..n-1 ordered stably by their keys; descending reverses the comparison itself, so
// equal keys keep their input order both ways. A merge sort of our own: the order treats a NaN
// as equal to every number, which is no strict weak ordering, and the standard sorts require one.
std::vector<std::size_t> stable_order(const std::vector<CellSortKey>& keys, bool descending) {
    const auto before = [&](std::size_t i, std::size_t j) {
        const auto c = compare(keys[i], keys[j]);
        return descending ? c > 0 : c < 0;
    };
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<std::size_t> buffer(order.size());
    for (std::size_t width = 1; width < order.size(); width *= 2) {
        for (std::size_t lo = 0; lo < order.size(); lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, order.size());
            const std::size_t hi = std::min(lo + 2 * width, order.size());
            std::size_t i = lo, j = mid, out = lo;
            while (i < mid && j < hi) buffer[out++] = before(order[j], order[i]) ? order[j++] : order[i++];
            while (i < mid) buffer[out++] = order[i++];
            while (j < hi) buffer[out++] = order[j++];
        }
        order.swap(buffer);
    }
    return order;
}

// The evaluation value of a cell the caller no longer needs: a text moves instead of being copied.
EvalValue take_value(CellValue& cell) {
    if (cell.is_string()) return EvalValue::text(std::move(cell.text_mut()));
    return cell_to_value(cell);
}

// The cells at `positions` (each at most once), as a column.
EvalValue column_of(std::vector<CellValue>& cells, const std::vector<std::size_t>& positions) {
    ArrayRows rows;
    rows.reserve(positions.size());
    for (std::size_t p : positions) rows.push_back({take_value(cells[p])});
    return EvalValue::array(std::move(rows));
}

// SEQUENCE (SEQUENCIA): rows, [columns], [start], [step].
EvalResult sequence(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 4) return error(ErrorValue::Value);
    const auto rows = truncated_number(args, 0, ctx);
    if (!rows) return error(rows.error());
    if (*rows < 1) return error(ErrorValue::Calc);
    std::int64_t columns = 1;
    double start = 1.0;
    double step = 1.0;
    if (args.size() == 1) {
        if (*rows > kMaxSequenceElements) return error(ErrorValue::Num);
    } else {
        const auto c = truncated_number(args, 1, ctx);
        if (!c) return error(c.error());
        if (*c < 1) return error(ErrorValue::Calc);
        std::int64_t elements = 0;
        if (__builtin_mul_overflow(*rows, *c, &elements) || elements > kMaxSequenceElements) {
            return error(ErrorValue::Num);
        }
        columns = *c;
        if (args.size() > 2) {
            const auto s = arg_number(args, 2, ctx);
            if (!s) return error(s.error());
            start = *s;
        }
        if (args.size() > 3) {
            const auto s = arg_number(args, 3, ctx);
            if (!s) return error(s.error());
            step = *s;
        }
    }
    ArrayRows out(static_cast<std::size_t>(*rows));
    for (std::int64_t i = 0; i < *rows; ++i) {
        auto& row = out[static_cast<std::size_t>(i)];
        row.reserve(static_cast<std::size_t>(columns));
        for (std::int64_t j = 0; j < columns; ++j) {
            row.push_back(EvalValue::number(static_cast<double>(i * columns + j) * step + start));
        }
    }
    return EvalValue::array(std::move(out));
}

// SORT (CLASSIFICAR): array, [sort_index], [sort_order], [by_col: never evaluated].
EvalResult sort(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 4) return error(ErrorValue::Value);
    auto rows = arg_matrix(args, 0, ctx);
    if (!rows) return error(rows.error());
    if (rows->empty()) return error(ErrorValue::Value);
    std::uint64_t key_column = 0;
    if (args.size() > 1) {
        const auto index = truncated_number(args, 1, ctx);
        if (!index) return error(index.error());
        if (*index <= 0) return error(ErrorValue::Value);
        key_column = static_cast<std::uint64_t>(*index - 1);
    }
    const auto descending = descending_order(args, 2, ctx);
    if (!descending) return error(descending.error());

    static const CellValue kEmptyCell;
    std::vector<CellSortKey> keys;
    keys.reserve(rows->size());
    for (const auto& row : *rows) keys.emplace_back(key_column < row.size() ? row[key_column] : kEmptyCell);
    ArrayRows out;
    out.reserve(rows->size());
    for (std::size_t p : stable_order(keys, *descending)) {
        auto& row = out.emplace_back();
        row.reserve((*rows)[p].size());
        for (CellValue& cell : (*rows)[p]) row.push_back(take_value(cell));
    }
    return EvalValue::array(std::move(out));
}

// SORTBY (CLASSIFICARPOR): array, by_array, [sort_order]; both one row or one column.
EvalResult sortby(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2 || args.size() > 3) return error(ErrorValue::Value);
    auto values = arg_vector(args, 0, ctx);
    if (!values) return error(values.error());
    const auto by = arg_vector(args, 1, ctx);
    if (!by) return error(by.error());
    if (values->size() != by->size()) return error(ErrorValue::Value);
    const auto descending = descending_order(args, 2, ctx);
    if (!descending) return error(descending.error());
    std::vector<CellSortKey> keys;
    keys.reserve(by->size());
    for (const CellValue& cell : *by) keys.emplace_back(cell);
    return column_of(*values, stable_order(keys, *descending));
}

bool selects(const CellValue& cell) {
    if (cell.is_number()) return cell.as_number() != 0.0;  // NaN selects
    return cell.is_bool() && cell.as_bool();
}

// FILTER (FILTRO): array, include, [if_empty].
EvalResult filter(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2 || args.size() > 3) return error(ErrorValue::Value);
    auto values = arg_vector(args, 0, ctx);
    if (!values) return error(values.error());
    const auto include = arg_vector(args, 1, ctx);
    if (!include) return error(include.error());
    if (values->size() != include->size()) return error(ErrorValue::Value);
    std::vector<std::size_t> selected;
    for (std::size_t i = 0; i < include->size(); ++i) {
        if (selects((*include)[i])) selected.push_back(i);
    }
    if (!selected.empty()) return column_of(*values, selected);
    if (args.size() < 3) return error(ErrorValue::Calc);
    auto fallback = eval_node(args[2], ctx);
    return fallback ? std::move(*fallback) : EvalValue::empty();
}

// The distinct values of UNIQUE with how often each occurs. Equality is not transitive across
// kinds (the text "1" and the text " 1" differ, yet both equal the number 1), and a value counts
// for the first equal value in list order; the indexes below find that one without comparing
// each value with every distinct value found so far.
class DistinctValues {
public:
    explicit DistinctValues(const std::vector<CellValue>& cells) : cells_(cells) {}

    void add(std::size_t position) {
        const CellValue& cell = cells_[position];
        if (const auto match = first_equal(cell)) {
            ++counts_[*match];
            return;
        }
        const std::size_t index = positions_.size();
        positions_.push_back(position);
        counts_.push_back(1);
        remember(cell, index);
    }

    std::vector<std::size_t> positions(bool exactly_once) const {
        if (!exactly_once) return positions_;
        std::vector<std::size_t> once;
        for (std::size_t i = 0; i < positions_.size(); ++i) {
            if (counts_[i] == 1) once.push_back(positions_[i]);
        }
        return once;
    }

private:
    using Slot = std::optional<std::size_t>;

    static Slot earliest(Slot a, Slot b) {
        if (!a) return b;
        if (!b) return a;
        return std::min(*a, *b);
    }
    template <class Map, class Key>
    static Slot find(const Map& map, const Key& key) {
        const auto it = map.find(key);
        return it == map.end() ? Slot{} : Slot{it->second};
    }
    // A number a text stands for: trimmed, plain decimal syntax.
    static std::optional<double> text_number(const std::string& text) {
        return parse_plain_number(text::trim(text));
    }
    static double number_key(double n) { return n + 0.0; }  // -0 and 0 are one key

    Slot first_equal(const CellValue& cell) const {
        switch (cell.kind()) {
            case CellValueKind::string: {
                Slot slot = find(texts_, detail::ascii_lower_copy(cell.text()));
                const auto n = text_number(cell.text());
                if (n && !std::isnan(*n)) slot = earliest(slot, find(numbers_, number_key(*n)));
                return slot;
            }
            case CellValueKind::number: {
                const double n = cell.as_number();
                if (std::isnan(n)) return nan_;
                return earliest(find(numbers_, number_key(n)), find(numeric_texts_, number_key(n)));
            }
            case CellValueKind::boolean: return booleans_[cell.as_bool() ? 1 : 0];
            case CellValueKind::empty: return empty_;
            case CellValueKind::error: return find(errors_, cell.text());
            case CellValueKind::datetime: return std::nullopt;  // never equal to anything
        }
        return std::nullopt;
    }

    void remember(const CellValue& cell, std::size_t index) {
        switch (cell.kind()) {
            case CellValueKind::string: {
                texts_.emplace(detail::ascii_lower_copy(cell.text()), index);
                const auto n = text_number(cell.text());
                if (n && !std::isnan(*n)) numeric_texts_.emplace(number_key(*n), index);  // keeps the first
                break;
            }
            case CellValueKind::number:
                if (std::isnan(cell.as_number())) {
                    nan_ = index;
                } else {
                    numbers_.emplace(number_key(cell.as_number()), index);
                }
                break;
            case CellValueKind::boolean: booleans_[cell.as_bool() ? 1 : 0] = index; break;
            case CellValueKind::empty: empty_ = index; break;
            case CellValueKind::error: errors_.emplace(cell.text(), index); break;
            case CellValueKind::datetime: break;
        }
    }

    const std::vector<CellValue>& cells_;
    std::vector<std::size_t> positions_;  // first occurrence of each distinct value
    std::vector<std::size_t> counts_;
    std::unordered_map<std::string, std::size_t> texts_;  // by ASCII-lowered text
    std::unordered_map<double, std::size_t> numbers_;
    std::unordered_map<double, std::size_t> numeric_texts_;  // earliest text reading as the number
    std::unordered_map<std::string, std::size_t> errors_;
    Slot nan_;
    Slot booleans_[2];
    Slot empty_;
};

// UNIQUE (UNICO): array, [by_col: never evaluated], [exactly_once].
EvalResult unique(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 3) return error(ErrorValue::Value);
    auto values = arg_vector(args, 0, ctx);
    if (!values) return error(values.error());
    bool exactly_once = false;
    if (args.size() == 3) {
        const auto flag = eval_node(args[2], ctx);
        if (flag && flag->is_bool()) exactly_once = flag->as_bool();
        if (flag && flag->is_number()) exactly_once = flag->as_number() != 0.0;  // NaN counts as true
    }
    DistinctValues distinct(*values);
    for (std::size_t i = 0; i < values->size(); ++i) distinct.add(i);
    const auto positions = distinct.positions(exactly_once);
    if (positions.empty()) return error(ErrorValue::Calc);
    return column_of(*values, positions);
}

constexpr FunctionEntry kEntries[] = {
    {"SEQUENCE", sequence}, {"SORT", sort}, {"SORTBY", sortby}, {"FILTER", filter}, {"UNIQUE", unique},
};

}  // namespace

std::span<const FunctionEntry> dynamic_array() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
