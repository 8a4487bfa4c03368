#pragma once
// Cells, rows and cell values of the workbook model.
//
// A cell has no address of its own: its position in its row is its column, and the row's position
// in the sheet's row list is its row. Positions beyond the stored rows or beyond a row's stored
// cells hold no cell and read as empty.
//
// Memory matters here (sheets of millions of cells stay in memory): the three members that few
// cells carry (hyperlink, array formula, rich text) live in one side record that a cell allocates
// only when it needs one, so an ordinary cell is a value, an optional formula and a format
// pointer. Copying a cell copies its texts and side record and shares its format record.
#include "sheets/model/format.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ondrel::sheets {

enum class CellValueKind : std::uint8_t { string, number, boolean, empty, error, datetime };
template <>
struct EnumNames<CellValueKind> {
    static constexpr std::array<std::string_view, 6> names{"string", "number", "bool",
                                                           "empty",  "error",  "datetime"};
};

// A stored value: text, 64-bit float (NaN and the infinities allowed), logical, empty, error
// (its display text, such as "#DIV/0!") or date-time (its text, as read). The default is empty.
class CellValue {
public:
    CellValue() : storage_(std::in_place_index<3>) {}
    // Out of line: g++ 12 reports false "may be used uninitialized" warnings wherever the
    // variant's copy and move are inlined.
    CellValue(const CellValue& other);
    CellValue(CellValue&& other) noexcept;
    CellValue& operator=(const CellValue& other);
    CellValue& operator=(CellValue&& other) noexcept;
    ~CellValue();

    static CellValue string(std::string text) { return CellValue(std::in_place_index<0>, std::move(text)); }
    static CellValue number(double n) { return CellValue(std::in_place_index<1>, n); }
    static CellValue boolean(bool b) { return CellValue(std::in_place_index<2>, b); }
    static CellValue empty() { return CellValue(); }
    static CellValue error(std::string text) {
        return CellValue(std::in_place_index<4>, ErrorText{std::move(text)});
    }
    static CellValue datetime(std::string text) {
        return CellValue(std::in_place_index<5>, DateTimeText{std::move(text)});
    }

    CellValueKind kind() const { return static_cast<CellValueKind>(storage_.index()); }
    bool is_string() const { return storage_.index() == 0; }
    bool is_number() const { return storage_.index() == 1; }
    bool is_bool() const { return storage_.index() == 2; }
    bool is_empty() const { return storage_.index() == 3; }
    bool is_error() const { return storage_.index() == 4; }
    bool is_datetime() const { return storage_.index() == 5; }

    // Precondition: the matching kind.
    double as_number() const { return *std::get_if<1>(&storage_); }
    bool as_bool() const { return *std::get_if<2>(&storage_); }
    // The text of a string, error or date-time value; the empty text for the other kinds.
    const std::string& text() const;
    // Writable text of a string, error or date-time value (precondition: one of those kinds).
    std::string& text_mut();

    bool operator==(const CellValue&) const = default;

private:
    struct ErrorText {
        std::string text;
        bool operator==(const ErrorText&) const = default;
    };
    struct DateTimeText {
        std::string text;
        bool operator==(const DateTimeText&) const = default;
    };
    template <std::size_t I, class... A>
    explicit CellValue(std::in_place_index_t<I> i, A&&... a) : storage_(i, std::forward<A>(a)...) {}
    friend class CellValueCodec;  // reads and writes each kind's content in place

    std::variant<std::string, double, bool, std::monostate, ErrorText, DateTimeText> storage_;
};

struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    std::optional<UnderlineStyle> underline;
    bool strike = false;
    std::optional<std::string> vert_align;
    std::optional<std::string> color;
    std::optional<std::string> font_family;
    std::optional<double> font_size;
    bool operator==(const TextRun&) const = default;
};

struct ArrayFormula {
    std::string range;  // A1 range the array formula or spill covers, without sheet name
    bool operator==(const ArrayFormula&) const = default;
};

struct CellExtras {
    std::optional<std::string> hyperlink;
    std::optional<ArrayFormula> array_formula;
    std::optional<std::vector<TextRun>> rich_text;
    bool operator==(const CellExtras&) const = default;
};

// Members in declaration (wire) order: value, formula, format, hyperlink, array_formula,
// rich_text. `formula` holds the Portuguese display form ("SOMA(A1:A3;2,5)", no leading "="):
// the XLSX reader translates file-form formulas on the way in and the writer translates back;
// present, even when empty, means the cell is a formula cell.
class Cell {
public:
    CellValue value;
    std::optional<std::string> formula;
    FormatHandle format;

    Cell() = default;
    explicit Cell(CellValue v) : value(std::move(v)) {}
    Cell(const Cell& other);
    Cell& operator=(const Cell& other);
    Cell(Cell&&) noexcept = default;
    Cell& operator=(Cell&&) noexcept = default;
    ~Cell() = default;

    const std::optional<std::string>& hyperlink() const;
    const std::optional<ArrayFormula>& array_formula() const;
    const std::optional<std::vector<TextRun>>& rich_text() const;
    // Writable access allocates the side record on first use.
    std::optional<std::string>& hyperlink_mut() { return extras_mut().hyperlink; }
    std::optional<ArrayFormula>& array_formula_mut() { return extras_mut().array_formula; }
    std::optional<std::vector<TextRun>>& rich_text_mut() { return extras_mut().rich_text; }

    const CellExtras* extras() const { return extras_.get(); }
    CellExtras& extras_mut();

    bool operator==(const Cell& other) const;

private:
    std::unique_ptr<CellExtras> extras_;
};

struct Row {
    std::vector<Cell> cells;
    bool operator==(const Row&) const = default;
};

// The sheet's rows: one list shared by reference count between copies of a sheet (the opening
// snapshot and the live workbook, a workbook and its preview copy). Readers share; the first
// writer makes the list its own, copying it when another holder still shares it.
class RowList {
public:
    RowList() : rows_(std::make_shared<std::vector<Row>>()) {}
    explicit RowList(std::vector<Row> rows)
        : rows_(std::make_shared<std::vector<Row>>(std::move(rows))) {}

    const std::vector<Row>& get() const { return *rows_; }
    const std::vector<Row>* operator->() const { return rows_.get(); }
    const std::vector<Row>& operator*() const { return *rows_; }
    std::size_t size() const { return rows_->size(); }
    bool empty() const { return rows_->empty(); }

    // Writable rows; copies the list first when another holder shares it.
    std::vector<Row>& make_mut();
    bool is_shared() const { return rows_.use_count() > 1; }
    bool same_list(const RowList& other) const { return rows_ == other.rows_; }

    bool operator==(const RowList& other) const { return *rows_ == *other.rows_; }

private:
    std::shared_ptr<std::vector<Row>> rows_;
};

// The address of one cell, also the key of the dependency structures (`CellKey` is the same
// triple): sheet name, zero-based row and column.
struct CellAddr {
    std::string sheet;
    std::uint64_t row = 0;
    std::uint64_t col = 0;
    bool operator==(const CellAddr&) const = default;
    auto operator<=>(const CellAddr&) const = default;
};
using CellKey = CellAddr;

struct CellAddrHash {
    std::size_t operator()(const CellAddr& a) const noexcept;
};

struct MergeRange {
    std::uint32_t start_row = 0;
    std::uint32_t start_col = 0;
    std::uint32_t end_row = 0;
    std::uint32_t end_col = 0;
    bool operator==(const MergeRange&) const = default;
};

struct FrozenPane {
    std::uint32_t x_split = 0;  // frozen columns, left of the split
    std::uint32_t y_split = 0;  // frozen rows, above the split
    bool operator==(const FrozenPane&) const = default;
};

// How these records travel as JSON and MessagePack (cell_serde.cpp).
const serde::Codec& serde_codec(const CellValue*);
const serde::Codec& serde_codec(const TextRun*);
const serde::Codec& serde_codec(const ArrayFormula*);
const serde::Codec& serde_codec(const Cell*);
const serde::Codec& serde_codec(const Row*);
const serde::Codec& serde_codec(const CellAddr*);
const serde::Codec& serde_codec(const MergeRange*);
const serde::Codec& serde_codec(const FrozenPane*);

}  // namespace ondrel::sheets
