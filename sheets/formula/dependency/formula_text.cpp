#include "sheets/formula/dependency/formula_text.hpp"

#include "core/text/utf8.hpp"
#include "sheets/formula/estruturadas.hpp"
#include "sheets/formula/parser.hpp"
#include "sheets/formula/tokenizer.hpp"


namespace ondrel::sheets::formula::dependency {

std::string_view formula_body(std::string_view text) {
    std::string_view t = text::trim(text);
    while (!t.empty() && t.front() == '=') t.remove_prefix(1);
    return t;
}

std::expected<std::vector<Token>, EvalError> tokenize_with_tables(std::string_view text, const Workbook& workbook,
                                                                  std::string_view sheet, std::uint64_t row,
                                                                  std::uint64_t col) {
    const auto resolved = resolve_structured_refs(text, workbook, sheet, row, col);
    return tokenize(resolved ? std::string_view(*resolved) : text, false);
}

std::expected<Expr, EvalError> parse_cell_formula(std::string_view stored_text, const Workbook& workbook,
                                                  std::string_view sheet, std::uint64_t row, std::uint64_t col) {
    auto tokens = tokenize_with_tables(formula_body(stored_text), workbook, sheet, row, col);
    if (!tokens) return std::unexpected(std::move(tokens.error()));
    return parse_formula(std::move(*tokens));
}

std::expected<Expr, EvalError> parse_plain_formula(std::string_view stored_text) {
    auto tokens = tokenize(formula_body(stored_text), false);
    if (!tokens) return std::unexpected(std::move(tokens.error()));
    return parse_formula(std::move(*tokens));
}

}  // namespace ondrel::sheets::formula::dependency
