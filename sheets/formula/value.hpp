#pragma once
// Evaluation values and errors of the formula language.
//
// Spreadsheet errors ("#DIV/0!", "#N/A", ...) are ordinary values (`EvalValue` of kind Error)
// that flow through operators and functions. Only failures that make a whole evaluation
// meaningless (a bad token, a syntax error, an unknown or unloaded sheet) travel as `EvalError`.
#include "sheets/model/cell.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ondrel::sheets::formula {

// The order is the index into the text table.
enum class ErrorValue : std::uint8_t { Ref, Value, DivZero, Name, Num, NotAvailable, Circular, Spill, Calc };

std::string_view error_text(ErrorValue e);       // "#REF!", "#VALUE!", ...
std::string_view error_kind_name(ErrorValue e);  // "Ref", "NotAvailable", ... (debug rendering)
// The kind of a stored error cell's text, by exact comparison; any other text is Value.
ErrorValue error_from_text(std::string_view text);

class EvalValue;
using ArrayRows = std::vector<std::vector<EvalValue>>;

enum class ValueKind : std::uint8_t { Number, Text, Bool, Empty, Error, Array };

// A number, a text, a logical, empty, an error or an array. Arrays are immutable once built and
// shared between copies, so a value bound by LET or returned twice is never copied deeply.
class EvalValue {
public:
    EvalValue() : v_(std::in_place_index<3>) {}
    static EvalValue number(double n) { return EvalValue(std::in_place_index<0>, n); }
    static EvalValue text(std::string s) { return EvalValue(std::in_place_index<1>, std::move(s)); }
    static EvalValue boolean(bool b) { return EvalValue(std::in_place_index<2>, b); }
    static EvalValue empty() { return EvalValue(); }
    static EvalValue error(ErrorValue e) { return EvalValue(std::in_place_index<4>, e); }
    static EvalValue array(ArrayRows rows) {
        return EvalValue(std::in_place_index<5>, std::make_shared<const ArrayRows>(std::move(rows)));
    }

    ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
    bool is_number() const { return v_.index() == 0; }
    bool is_text() const { return v_.index() == 1; }
    bool is_bool() const { return v_.index() == 2; }
    bool is_empty() const { return v_.index() == 3; }
    bool is_error() const { return v_.index() == 4; }
    bool is_array() const { return v_.index() == 5; }

    // Preconditions: the matching kind.
    double as_number() const { return *std::get_if<0>(&v_); }
    const std::string& as_text() const { return *std::get_if<1>(&v_); }
    std::string& as_text_mut() { return *std::get_if<1>(&v_); }
    bool as_bool() const { return *std::get_if<2>(&v_); }
    ErrorValue as_error() const { return *std::get_if<4>(&v_); }
    const ArrayRows& as_array() const { return **std::get_if<5>(&v_); }

    // Deep comparison (arrays by content, numbers by ==).
    bool operator==(const EvalValue& other) const;

private:
    struct EmptyTag {
        bool operator==(const EmptyTag&) const = default;
    };
    template <std::size_t I, class... A>
    explicit EvalValue(std::in_place_index_t<I> i, A&&... a) : v_(i, std::forward<A>(a)...) {}

    std::variant<double, std::string, bool, EmptyTag, ErrorValue, std::shared_ptr<const ArrayRows>> v_;
};

// The failure of a whole evaluation, with its Portuguese display text.
struct EvalError {
    enum class Kind : std::uint8_t {
        InvalidToken, Syntax, FunctionNotFound, SheetNotFound, SheetNotLoaded, CircularReference
    };
    Kind kind = Kind::Syntax;
    std::string text;          // message, name or description
    std::uint64_t pos = 0;     // InvalidToken only: byte offset in the scanned text

    static EvalError invalid_token(std::string text, std::uint64_t pos) {
        return EvalError{Kind::InvalidToken, std::move(text), pos};
    }
    static EvalError syntax(std::string message) { return EvalError{Kind::Syntax, std::move(message), 0}; }

    std::string message() const;
    bool operator==(const EvalError&) const = default;
};

using EvalResult = std::expected<EvalValue, EvalError>;

// Stores a result: errors become their texts, an array "#SPILL!" (it reached one cell unspilled).
CellValue value_to_cell_value(EvalValue value);

// Coercion of one value to a number (texts: trimmed, "%", sign, currency marker, decimal comma
// or point with grouping).
std::expected<double, ErrorValue> to_number(const EvalValue& value);

// The one rule by which numbers become text: integral values as plain integers, others in the
// shortest round-trip positional form, "inf", "-inf", "NaN".
std::string number_to_text(double n);
void append_number_text(std::string& out, double n);
// A number turned into text inside a formula ("&", text functions): as number_to_text after
// rounding to 15 significant digits, so the noise of binary arithmetic never shows
// (0.1+0.2 gives "0.3").
std::string number_as_text(double n);

// The text of a stored value (numbers as number_as_text); an error cell fails with its kind; a date-time that parses gives
// the text of its serial number.
std::expected<std::string, ErrorValue> cell_value_to_text(const CellValue& cell);

}  // namespace ondrel::sheets::formula
