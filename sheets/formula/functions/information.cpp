// Information functions: the IS family (ISBLANK ECEL.VAZIA, ISERROR EERROS, ISERR EERRO, ISNA
// E.NAO.DISP, ISNUMBER ENUM, ISTEXT ETEXTO, ISNONTEXT, ISLOGICAL ELOGICO), ISFORMULA, ERROR.TYPE
// (TIPO.ERRO), INFO, SHEET and SHEETS.
//
// These functions exist to inspect values that may be errors, so none lets a failed evaluation
// of its argument escape: each answers it with a fixed result of its own.
#include "core/text/utf8.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/formula/cell_ref.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/references.hpp"

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }
EvalValue number(std::size_t n) { return EvalValue::number(static_cast<double>(n)); }

// An IS function: its test of the value, and its answer when the argument fails to evaluate.
template <bool (*Test)(const EvalValue&), bool OnFailure>
EvalResult is_function(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto v = eval_node(args[0], ctx);
    if (!v) return EvalValue::boolean(OnFailure);
    return EvalValue::boolean(Test(*v));
}

bool is_error(const EvalValue& v) { return v.is_error(); }
bool is_err(const EvalValue& v) { return v.is_error() && v.as_error() != ErrorValue::NotAvailable; }
bool is_na(const EvalValue& v) { return v.is_error() && v.as_error() == ErrorValue::NotAvailable; }
bool is_number(const EvalValue& v) { return v.is_number(); }
bool is_text(const EvalValue& v) { return v.is_text(); }
bool is_nontext(const EvalValue& v) { return !v.is_text(); }
bool is_logical(const EvalValue& v) { return v.is_bool(); }

// ISBLANK (ECEL.VAZIA): the empty text counts as blank, so a formula that returns "" is blank.
EvalResult isblank(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto v = eval_node(args[0], ctx);
    if (!v) return error(ErrorValue::Value);
    return EvalValue::boolean(v->is_empty() || (v->is_text() && v->as_text().empty()));
}

// ISFORMULA: the argument names one cell and is not evaluated; a position beyond the stored
// cells holds no formula.
EvalResult isformula(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto* ref = args[0].as<CellRefToken>();
    if (ref == nullptr) return error(ErrorValue::Value);
    const auto position = parse_cell_ref(ref->text);
    if (!position) return error(ErrorValue::Ref);
    const auto sheet = choose_sheet(ref->sheet, ctx);
    if (!sheet) return error(ErrorValue::Ref);
    const Cell* cell = cell_at(**sheet, position->first, position->second);
    return EvalValue::boolean(cell != nullptr && cell->formula.has_value());
}

// ERROR.TYPE (TIPO.ERRO): the numbers of the six classic error kinds; the newer kinds have none.
EvalResult error_type(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto v = eval_node(args[0], ctx);
    if (!v) return EvalValue::number(3.0);
    if (!v->is_error()) return error(ErrorValue::NotAvailable);
    switch (v->as_error()) {
        case ErrorValue::Ref: return EvalValue::number(4.0);
        case ErrorValue::Value: return EvalValue::number(3.0);
        case ErrorValue::DivZero: return EvalValue::number(2.0);
        case ErrorValue::Name: return EvalValue::number(5.0);
        case ErrorValue::Num: return EvalValue::number(6.0);
        case ErrorValue::NotAvailable: return EvalValue::number(7.0);
        case ErrorValue::Circular:
        case ErrorValue::Spill:
        case ErrorValue::Calc: break;
    }
    return error(ErrorValue::NotAvailable);
}

// INFO: fixed answers about the environment; the directory and the system version are not
// disclosed.
EvalResult info(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto v = eval_node(args[0], ctx);
    if (!v) return error(ErrorValue::Value);
    if (v->is_error()) return *v;
    if (!v->is_text()) return error(ErrorValue::Value);
    const std::string type = detail::ascii_lower_copy(text::trim(v->as_text()));
    if (type == "recalc") return EvalValue::text("Automatic");
    if (type == "system") return EvalValue::text("pcdos");
    if (type == "origin") return EvalValue::text("$A:$A1");
    if (type == "numfile") return number(ctx.workbook->sheets.size());
    if (type == "release") return EvalValue::text("Ondrel 1.0");
    if (type == "directory" || type == "osversion") return error(ErrorValue::NotAvailable);
    return error(ErrorValue::Value);
}

// The 1-based position of a sheet name, or `missing`.
EvalValue sheet_number(std::string_view name, const EvalContext& ctx, ErrorValue missing) {
    const auto index = find_sheet_index(ctx.workbook->sheets, name);
    return index ? number(*index + 1) : error(missing);
}

// The first cell reference of a reference node (a range's start carries its sheet names).
const CellRefToken* reference_token(const Expr& node) {
    if (const auto* cell = node.as<CellRefToken>()) return cell;
    if (const auto* range = node.as<RangeExpr>()) return &range->start;
    return nullptr;
}

// SHEET: the position of the context's sheet, of the sheet a reference names, or of a sheet
// named by a text (found also when only the case differs).
EvalResult sheet(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() > 1) return error(ErrorValue::Value);
    if (args.empty()) {
        if (ctx.sheet == nullptr) return error(ErrorValue::Ref);
        return sheet_number(ctx.sheet->name, ctx, ErrorValue::Ref);
    }
    if (const CellRefToken* ref = reference_token(args[0])) {
        if (ref->sheet) return sheet_number(*ref->sheet, ctx, ErrorValue::NotAvailable);
        if (ctx.sheet == nullptr) return error(ErrorValue::NotAvailable);
        return sheet_number(ctx.sheet->name, ctx, ErrorValue::NotAvailable);
    }
    const auto v = eval_node(args[0], ctx);
    if (!v) return error(ErrorValue::NotAvailable);
    if (v->is_error()) return *v;
    if (!v->is_text()) return error(ErrorValue::NotAvailable);
    return sheet_number(v->as_text(), ctx, ErrorValue::NotAvailable);
}

// SHEETS: every sheet of the workbook, or the sheets a reference spans (in either order).
EvalResult sheets(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() > 1) return error(ErrorValue::Value);
    if (args.empty()) return number(ctx.workbook->sheets.size());
    const CellRefToken* ref = reference_token(args[0]);
    if (ref == nullptr) return error(ErrorValue::Value);
    const auto covered = sheets_of_reference(ref->sheet, ref->sheet_end, ctx);
    if (!covered) return error(ErrorValue::Ref);
    return number(covered->size());
}

constexpr FunctionEntry kEntries[] = {
    {"ISBLANK", isblank},
    {"ISERROR", is_function<is_error, true>},
    {"ISERR", is_function<is_err, true>},
    {"ISNA", is_function<is_na, false>},
    {"ISNUMBER", is_function<is_number, false>},
    {"ISTEXT", is_function<is_text, false>},
    {"ISNONTEXT", is_function<is_nontext, true>},
    {"ISLOGICAL", is_function<is_logical, false>},
    {"ISFORMULA", isformula},
    {"ERROR.TYPE", error_type},
    {"INFO", info},
    {"SHEET", sheet},
    {"SHEETS", sheets},
};

}  // namespace

std::span<const FunctionEntry> information() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
