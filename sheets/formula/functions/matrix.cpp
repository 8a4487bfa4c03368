// Matrix functions: MMULT, MDETERM, MINVERSE and TRANSPOSE (second table). The determinant and
// the inverse come from one Gauss-Jordan elimination with partial pivoting.
//
// The products and the elimination are cubic in the matrix size, and a sheet can hand over
// millions of cells; work beyond kMaxMultiplyAdds is refused with #NUM!, like any other argument
// too large to materialise, instead of keeping a recalculation busy for minutes.
#include "sheets/formula/common_args.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/references.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

// About 134 million multiply-adds, under a second on one core: square matrices up to 406 x 406
// (the elimination runs over the matrix and the inverse, 2 n^3), MMULT of two 512 x 512.
constexpr std::uint64_t kMaxMultiplyAdds = std::uint64_t{1} << 27;

// A pivot smaller than this makes the matrix singular.
constexpr double kPivotThreshold = 1e-15;

std::expected<NumberMatrix, ErrorValue> read_square_matrix(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return std::unexpected(ErrorValue::Value);
    auto m = read_number_matrix(args, 0, ctx);
    if (!m) return m;
    const std::size_t n = m->size();
    if (n == 0) return std::unexpected(ErrorValue::Value);
    for (const auto& row : *m) {
        if (row.size() != n) return std::unexpected(ErrorValue::Value);
    }
    const std::uint64_t order = n;
    if (2 * order * order * order > kMaxMultiplyAdds) return std::unexpected(ErrorValue::Num);
    return m;
}

struct Inversion {
    double determinant = 1.0;
    std::optional<NumberMatrix> inverse;  // none when the matrix is singular
};

// Gauss-Jordan on a copy. The pivot of each column is the row of largest magnitude from the
// diagonal down; on ties the last such row, so that the row exchanges (and the determinant's
// sign) follow one fixed rule.
Inversion invert_matrix(NumberMatrix w) {
    const std::size_t n = w.size();
    NumberMatrix inv(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) inv[i][i] = 1.0;
    double det = 1.0;
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t p = k;
        for (std::size_t r = k + 1; r < n; ++r) {
            if (!(std::fabs(w[p][k]) > std::fabs(w[r][k]))) p = r;
        }
        if (std::fabs(w[p][k]) < kPivotThreshold) return Inversion{0.0, std::nullopt};
        if (p != k) {
            std::swap(w[p], w[k]);
            std::swap(inv[p], inv[k]);
            det = -det;
        }
        const double f = w[k][k];
        for (std::size_t j = 0; j < n; ++j) {
            w[k][j] /= f;
            inv[k][j] /= f;
        }
        for (std::size_t g = 0; g < n; ++g) {
            const double o = w[g][k];
            if (g == k || o == 0.0) continue;  // a NaN factor is not zero: it spreads
            for (std::size_t j = 0; j < n; ++j) {
                w[g][j] -= o * w[k][j];
                inv[g][j] -= o * inv[k][j];
            }
        }
        det *= f;
    }
    return Inversion{det, std::move(inv)};
}

// MMULT (MATRIZ.MULT): array1, array2. Number literals are 1 x 1 matrices.
EvalResult mmult(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    const auto a = read_number_matrix(args, 0, ctx);
    if (!a) return error(a.error());
    const auto b = read_number_matrix(args, 1, ctx);
    if (!b) return error(b.error());
    const std::size_t c = a->empty() ? 0 : a->front().size();
    const std::size_t w = b->empty() ? 0 : b->front().size();
    if (c == 0 || c != b->size() || w == 0) return error(ErrorValue::Value);
    // Rows of unequal length (an array literal can have them) are a shape error like the others.
    const auto ragged = [](const NumberMatrix& m, std::size_t width) {
        return std::any_of(m.begin(), m.end(), [&](const auto& row) { return row.size() != width; });
    };
    if (ragged(*a, c) || ragged(*b, w)) return error(ErrorValue::Value);
    const std::uint64_t rows = a->size();
    // The result's size is checked first: with both factors within the materialised bound the
    // triple product cannot overflow 64 bits.
    if (rows * w > kMaxMaterialisedCells || rows * c * w > kMaxMultiplyAdds) return error(ErrorValue::Num);

    NumberMatrix product(a->size(), std::vector<double>(w, 0.0));
    for (std::size_t i = 0; i < a->size(); ++i) {
        for (std::size_t j = 0; j < w; ++j) {
            double sum = 0.0;
            for (std::size_t k = 0; k < c; ++k) sum += (*a)[i][k] * (*b)[k][j];
            product[i][j] = sum;
        }
    }
    return matrix_to_array(product);
}

// MDETERM (MATRIZ.DETERM): a singular matrix has determinant 0, not an error.
EvalResult mdeterm(std::span<const Expr> args, const EvalContext& ctx) {
    auto m = read_square_matrix(args, ctx);
    if (!m) return error(m.error());
    return EvalValue::number(invert_matrix(std::move(*m)).determinant);
}

// MINVERSE (MATRIZ.INVERSO): a singular matrix is #NUM!.
EvalResult minverse(std::span<const Expr> args, const EvalContext& ctx) {
    auto m = read_square_matrix(args, ctx);
    if (!m) return error(m.error());
    const Inversion result = invert_matrix(std::move(*m));
    if (!result.inverse) return error(ErrorValue::Num);
    return matrix_to_array(*result.inverse);
}

// TRANSPOSE (TRANSPOR): any cell values; positions that a shorter source row leaves unfilled
// stay empty.
EvalResult transpose(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto source = arg_matrix(args, 0, ctx);
    if (!source) return error(source.error());
    std::size_t width = 0;
    for (const auto& row : *source) width = std::max(width, row.size());
    if (source->empty() || width == 0) return EvalValue::array({});
    ArrayRows rows(width, std::vector<EvalValue>(source->size()));
    for (std::size_t i = 0; i < source->size(); ++i) {
        const auto& row = (*source)[i];
        for (std::size_t j = 0; j < row.size(); ++j) rows[j][i] = cell_to_value(row[j]);
    }
    return EvalValue::array(std::move(rows));
}

constexpr FunctionEntry kEntries[] = {
    {"MMULT", mmult},
    {"MDETERM", mdeterm},
    {"MINVERSE", minverse},
    {"TRANSPOSE", transpose},
};

}  // namespace

std::span<const FunctionEntry> matrix() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
