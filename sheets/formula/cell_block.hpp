#pragma once
// Blocks and vectors of cells read in place, for the functions that search a table (VLOOKUP,
// XLOOKUP, MATCH, INDEX, ...). A block is either a rectangle of one sheet, read where the
// sheet keeps its cells, or rows built from an evaluated array. Reading a block gives the same
// cells as copying it with arg_range_matrix or arg_matrix would (a date-time that parses reads
// as its serial, a position beyond the stored cells reads as empty), but a lookup into a table
// of a hundred thousand rows no longer copies the table for every call.
#include "sheets/formula/references.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <variant>

namespace ondrel::sheets::formula {

class CellBlock {
public:
    static CellBlock of_rect(const SheetRect& rect) { return CellBlock(rect); }
    static CellBlock of_rows(CellRows rows) { return CellBlock(std::move(rows)); }
    // The elements of an array value as stored values (errors as their texts).
    static CellBlock of_array(const ArrayRows& rows);

    std::uint64_t rows() const;
    // Every row of a rectangle has its width; rows built from an array keep their own lengths.
    std::uint64_t row_length(std::uint64_t row) const;
    // Every row holds exactly one cell.
    bool single_column() const;
    // Precondition: row < rows() and column < row_length(row). `scratch` holds a converted
    // date-time; the reference is valid until the next call with the same scratch.
    const CellValue& at(std::uint64_t row, std::uint64_t column, CellValue& scratch) const;
    // The sheet's rectangle a block reads in place; none for rows built from an array.
    const SheetRect* rect() const { return std::get_if<SheetRect>(&source_); }

private:
    explicit CellBlock(const SheetRect& rect) : source_(rect) {}
    explicit CellBlock(CellRows rows) : source_(std::move(rows)) {}
    std::variant<SheetRect, CellRows> source_;
};

// One row or one column of a block.
class CellVector {
public:
    CellVector() = default;
    CellVector(CellBlock block, bool column) : block_(std::move(block)), column_(column) {}

    std::uint64_t size() const;
    const CellValue& at(std::uint64_t i, CellValue& scratch) const;
    // The sheet's rectangle of the vector's cells (its first row or first column); none for an
    // array's or for the empty vector.
    std::optional<SheetRect> line() const;

private:
    std::optional<CellBlock> block_;  // none: the empty vector
    bool column_ = false;
};

// An argument that must be a range (a range reference, a whole-column range or a name of a
// range), read from one sheet: the rules of arg_range_matrix.
std::expected<CellBlock, ErrorValue> arg_range_block(std::span<const Expr> args, std::size_t index,
                                                     const EvalContext& ctx);
// An array result as a block, else the argument read as a range: the rules of arg_matrix.
std::expected<CellBlock, ErrorValue> arg_block(std::span<const Expr> args, std::size_t index, const EvalContext& ctx);
// One row, or one column, of arg_block: the rules of arg_vector.
std::expected<CellVector, ErrorValue> arg_vector_view(std::span<const Expr> args, std::size_t index,
                                                      const EvalContext& ctx);

}  // namespace ondrel::sheets::formula
