#pragma once
// Reference records of formulas and the readers of the reference forms other than a plain A1
// reference: absolute "$" references, the reference after "Sheet!", whole-column ranges, R1C1
// references (rewritten to A1 form) and the second sheet of a sheet range ("Plan1:Plan3!A1").
// Each reader looks at the text from the tokenizer's position to the end of the formula and
// answers a token with its length, nothing (the form is not there), or a failure message.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ondrel::sheets::formula {

struct CellRefToken {
    std::optional<std::string> sheet;      // as written, quotes removed; may be "[1]Plan1"
    std::optional<std::string> sheet_end;  // last sheet of a sheet range
    std::string text;                      // column letters + row digits, upper-cased, no "$"
    bool col_absolute = false;
    bool row_absolute = false;
    bool operator==(const CellRefToken&) const = default;
};

struct ColRangeToken {
    std::optional<std::string> sheet;
    std::optional<std::string> sheet_end;
    std::string col_inicio;  // 1 to 3 letters, upper-cased
    std::string col_fim;
    bool inicio_absoluta = false;
    bool fim_absoluta = false;
    bool operator==(const ColRangeToken&) const = default;
};

// Whole-column references (A:C) are recognised only while this is on. It is read once per
// process from ONDREL_XLSX_COLUNA_INTEIRA: off for "0", "false" or "off" (trimmed, ASCII case
// ignored), on otherwise.
bool whole_column_references_enabled();
// The switch as a value of the variable reads (nullopt: the variable is not set).
bool whole_column_switch_from(std::optional<std::string_view> value);
// Tests set the switch without touching the environment; nullopt returns to the process value.
void set_whole_column_references_for_testing(std::optional<bool> value);

using RefToken = std::variant<CellRefToken, ColRangeToken>;
struct ReadRef {
    RefToken token;
    std::size_t length = 0;
};
// A reader's answer: a reference, nothing, or a failure message.
struct RefRead {
    std::optional<ReadRef> ref;
    std::string_view failure;  // non-empty: the reader failed with this message
};

std::optional<ReadRef> parse_whole_column(std::string_view text);
RefRead parse_dollar_reference(std::string_view text);
RefRead parse_reference_after_bang(std::string_view text);
std::optional<ReadRef> parse_r1c1_reference(std::string_view text);

struct SheetRangeEnd {
    std::string sheet_end;
    std::size_t after_bang = 0;  // position just after the "!"
};
std::optional<SheetRangeEnd> parse_sheet_range_end(std::string_view text, std::size_t pos);

}  // namespace ondrel::sheets::formula
