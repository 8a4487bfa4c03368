// CELL (CEL), TYPE (TIPO) and N: facts about the top-left cell of a reference, and the kind of a
// value. CELL reads the number-format code and the alignment of the cell's format record as
// texts; it never formats anything with them.
#include "core/text/utf8.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/references.hpp"
#include "sheets/model/a1.hpp"

#include <optional>
#include <string>

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

// The info type: the argument's text, where an array is no text at all.
std::expected<std::string, ErrorValue> info_type_text(std::span<const Expr> args, const EvalContext& ctx) {
    const auto v = eval_node(args[0], ctx);
    if (!v) return std::unexpected(ErrorValue::Value);
    if (v->is_array()) return std::unexpected(ErrorValue::Value);
    auto text = to_text(*v);
    if (!text) return std::unexpected(text.error());
    return detail::ascii_lower_copy(ondrel::text::trim(*text));
}

// The format record of the cell a reference's top-left corner names: none for anything that is
// not a cell or range reference, a position beyond the stored cells, or a cell without a record;
// Error(Ref) for a sheet that is missing or not loaded. A record that only points into the
// workbook's format table is looked up there.
std::expected<const CellFormat*, ErrorValue> cell_format_of_reference(const Expr& node, const EvalContext& ctx) {
    const CellRefToken* ref = node.as<CellRefToken>();
    if (const auto* range = node.as<RangeExpr>()) ref = &range->start;
    if (ref == nullptr) return nullptr;
    const auto sheet = choose_sheet(ref->sheet, ctx);
    if (!sheet) return std::unexpected(sheet.error());
    const auto position = reference_top_left(node);
    if (!position) return nullptr;
    const Cell* cell = cell_at(**sheet, position->first, position->second);
    if (cell == nullptr || !cell->format) return nullptr;
    if (const auto id = cell->format->format_id) {
        const auto& table = ctx.workbook->cell_formats;
        return *id < table.size() ? &table[*id] : nullptr;
    }
    return &cell->format->format;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The short category of a number-format code: G for general, D4 for dates, D9 for times, else a
// letter (P percent, C currency, S scientific, "," grouped, F fixed) and the decimal count of the
// first section.
std::string format_code_category(const std::optional<std::string>& code) {
    if (!code) return "G";
    const std::string_view trimmed = ondrel::text::trim(*code);
    const std::string lc = detail::ascii_lower_copy(trimmed);
    if (lc.empty() || lc == "general") return "G";
    // The whole code is searched, quoted literals and bracketed parts included.
    if (contains(lc, "y") || contains(lc, "d") || contains(lc, "mmm") || contains(lc, "mm/")) return "D4";
    if (contains(lc, "h") || contains(lc, "ss") || contains(lc, ":mm") || contains(lc, "am/pm")) return "D9";
    const std::string_view first_section = trimmed.substr(0, trimmed.find(';'));
    std::size_t decimals = 0;
    if (const std::size_t dot = first_section.find('.'); dot != std::string_view::npos) {
        for (std::size_t i = dot + 1; i < first_section.size() && (first_section[i] == '0' || first_section[i] == '#'); ++i) {
            ++decimals;
        }
    }
    char letter = 'F';
    if (contains(lc, "%")) {
        letter = 'P';
    } else if (contains(lc, "$") || contains(lc, "\\u20ac") || contains(lc, "\u20ac")) {
        letter = 'C';
    } else if (contains(lc, "e+") || contains(lc, "e-")) {
        letter = 'S';
    } else if (contains(trimmed, ",") && contains(trimmed, "#")) {
        letter = ',';
    }
    return letter + std::to_string(decimals);
}

// The section of a format code that negative numbers use: the second one when there are
// several, else the whole code.
std::string_view negative_section(std::string_view code) {
    const std::size_t first = code.find(';');
    if (first == std::string_view::npos) return code;
    const std::size_t second = code.find(';', first + 1);
    return code.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
}

bool negative_in_colour(const std::string& code) {
    const std::string lowered = detail::ascii_lower_copy(code);
    const std::string_view section = negative_section(lowered);
    return contains(section, "[red]") || contains(section, "[vermelho]") || contains(section, "[color");
}

bool negative_in_parentheses(const std::string& code) {
    const std::string_view section = negative_section(code);
    return contains(section, "(") && contains(section, ")");
}

// The character a text cell's alignment shows in front of it.
std::string alignment_prefix(const std::optional<std::string>& align) {
    if (align == "right") return "\"";
    if (align == "center") return "^";
    if (align == "fill") return "\\";
    return "'";
}

// The facts CELL answers from the reference's position alone.
EvalResult position_fact(std::string_view type, const Expr& node) {
    const auto position = reference_top_left(node);
    if (!position) return error(ErrorValue::Value);
    const auto [row, col] = *position;
    if (type == "row") return EvalValue::number(static_cast<double>(row + 1));
    if (type == "col") return EvalValue::number(static_cast<double>(col + 1));
    if (type == "address") return EvalValue::text("$" + column_letters(col) + "$" + std::to_string(row + 1));
    return EvalValue::number(1.0);  // "protect"
}

// The facts CELL answers from the value the reference evaluates to.
EvalResult value_fact(std::string_view type, const Expr& node, const EvalContext& ctx) {
    const auto v = eval_node(node, ctx);
    if (!v) return error(ErrorValue::Value);
    if (type == "contents") return v->is_empty() ? EvalValue::number(0.0) : *v;
    if (v->is_error()) return *v;
    if (v->is_empty() || (v->is_text() && v->as_text().empty())) return EvalValue::text("b");
    return EvalValue::text(v->is_text() ? "l" : "v");
}

// The facts CELL answers from the cell's format record.
EvalResult format_fact(std::string_view type, const Expr& node, const EvalContext& ctx) {
    const auto format = cell_format_of_reference(node, ctx);
    if (!format) return error(format.error());
    const CellFormat* record = *format;
    if (type == "prefix") {
        if (record == nullptr) return EvalValue::text("");
        const auto v = eval_node(node, ctx);
        if (!v || !v->is_text()) return EvalValue::text("");
        return EvalValue::text(alignment_prefix(record->align));
    }
    const std::optional<std::string> code = record != nullptr ? record->num_format : std::nullopt;
    if (type == "format") return EvalValue::text(format_code_category(code));
    if (!code) return EvalValue::number(0.0);
    const bool flag = type == "color" ? negative_in_colour(*code) : negative_in_parentheses(*code);
    return EvalValue::number(flag ? 1.0 : 0.0);
}

EvalResult cell_function(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    const auto type = info_type_text(args, ctx);
    if (!type) return error(type.error());
    const Expr& reference = args[1];
    if (*type == "row" || *type == "col" || *type == "address" || *type == "protect") {
        return position_fact(*type, reference);
    }
    if (*type == "width") return EvalValue::number(8.0);
    if (*type == "contents" || *type == "type") return value_fact(*type, reference, ctx);
    if (*type == "format" || *type == "color" || *type == "parentheses" || *type == "prefix") {
        return format_fact(*type, reference, ctx);
    }
    return error(ErrorValue::Value);
}

// TYPE (TIPO): never an error; a failed or erroneous argument is reported as 16.
EvalResult type_function(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto v = eval_node(args[0], ctx);
    if (!v) return EvalValue::number(16.0);
    switch (v->kind()) {
        case ValueKind::Number:
        case ValueKind::Empty: return EvalValue::number(1.0);
        case ValueKind::Text: return EvalValue::number(2.0);
        case ValueKind::Bool: return EvalValue::number(4.0);
        case ValueKind::Error: return EvalValue::number(16.0);
        case ValueKind::Array: return EvalValue::number(64.0);
    }
    return EvalValue::number(16.0);
}

EvalResult n_function(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto v = eval_node(args[0], ctx);
    if (!v) return error(ErrorValue::Value);
    switch (v->kind()) {
        case ValueKind::Number:
        case ValueKind::Error: return *v;
        case ValueKind::Bool: return EvalValue::number(v->as_bool() ? 1.0 : 0.0);
        case ValueKind::Text:
        case ValueKind::Empty: return EvalValue::number(0.0);
        case ValueKind::Array: break;
    }
    return error(ErrorValue::Value);
}

constexpr FunctionEntry kEntries[] = {
    {"CELL", cell_function},
    {"TYPE", type_function},
    {"N", n_function},
};

}  // namespace

std::span<const FunctionEntry> cell_type() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
