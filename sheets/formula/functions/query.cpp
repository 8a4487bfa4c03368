// SQLQUERY (CONSULTA): runs an SQL query of the query feature over the workbook and spills its
// result table, headed by the column names unless the second argument says otherwise. A query
// started from a cell cannot be cancelled by anyone, so its run gets a deadline instead: a
// recursive query that never ends would otherwise freeze the recalculation.
#include "sheets/consulta/colunas.hpp"
#include "sheets/consulta/formulas.hpp"
#include "sheets/consulta/mod.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"

#include <chrono>

namespace ondrel::sheets::formula::functions {
namespace {

constexpr std::chrono::seconds kPrazoDaFuncao{60};

EvalValue valor_da_celula(const CellValue& v) {
    switch (v.kind()) {
        case CellValueKind::number:
            return EvalValue::number(v.as_number());
        case CellValueKind::boolean:
            return EvalValue::boolean(v.as_bool());
        case CellValueKind::empty:
            return EvalValue::empty();
        case CellValueKind::string:
        case CellValueKind::error:  // an error text in a result is data, not an error value
            return EvalValue::text(v.text());
        case CellValueKind::datetime:
            return EvalValue::text(consulta::data_hora_para_sql(v.text()));
    }
    return EvalValue::empty();
}

EvalResult sqlquery(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 2) return EvalValue::error(ErrorValue::Value);
    auto sql = expr_text(args[0], ctx);
    if (!sql) return EvalValue::error(sql.error());
    bool headers = true;
    if (args.size() == 2) {
        const auto flag = eval_node(args[1], ctx);
        if (!flag) return EvalValue::error(ErrorValue::Value);
        if (flag->is_number()) {
            headers = flag->as_number() != 0;
        } else if (flag->is_bool()) {
            headers = flag->as_bool();
        } else if (flag->is_empty()) {
            headers = false;
        } else {
            return EvalValue::error(ErrorValue::Value);
        }
    }
    if (ctx.workbook == nullptr) return EvalValue::error(ErrorValue::Value);

    consulta::OpcoesDaConsulta opcoes;
    if (ctx.sheet != nullptr) opcoes.areas = consulta::celulas_com_consulta(*ctx.sheet);
    opcoes.prazo = kPrazoDaFuncao;
    const auto result = consulta::run_query(*ctx.workbook, *sql, opcoes, consulta::ControleDaConsulta{});
    if (!result) return EvalValue::error(ErrorValue::Value);

    ArrayRows rows;
    rows.reserve(result->linhas.size() + (headers ? 1 : 0));
    if (headers) {
        std::vector<EvalValue> names;
        for (const std::string& name : result->colunas) names.push_back(EvalValue::text(name));
        rows.push_back(std::move(names));
    }
    for (const auto& line : result->linhas) {
        std::vector<EvalValue> row;
        row.reserve(line.size());
        for (const CellValue& v : line) row.push_back(valor_da_celula(v));
        rows.push_back(std::move(row));
    }
    if (rows.empty()) return EvalValue::error(ErrorValue::Calc);
    return EvalValue::array(std::move(rows));
}

constexpr FunctionEntry kEntries[] = {{"SQLQUERY", sqlquery}};

}  // namespace

std::span<const FunctionEntry> query() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
