#pragma once
// Structured references: formulas that name the workbook's tables instead of cell ranges
// (Vendas[Preço], Vendas[[#Cabeçalhos];[Preço]], [@Preço], a bare Vendas). The evaluator does
// not know them: before a formula is tokenized its structured references are rewritten into
// absolute A1 references to the cells they denote ('Plan1'!$C$2:$C$10), or into the error
// literal "#REF!" or "#VALUE!" when they denote nothing. Special items are understood in English
// and in Portuguese whatever the form of the rest of the formula.
//
// Also here: the fingerprint of the workbook's table definitions, which keys the caches of
// resolved formulas (it changes exactly when a rewrite could change).
#include "sheets/model/workbook.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::formula {

// One special item ("#Headers", "#Cabeçalhos", ...): `all`, or exactly one of the four flags.
struct SpecialItem {
    bool all = false;
    bool headers = false;
    bool data = false;
    bool totals = false;
    bool this_row = false;
};
// Trimmed, lower-cased (full mapping) and "ç" read as "c": #All/#Tudo, #Data/#Dados,
// #Headers/#Cabecalhos, #Totals/#Totais, #This Row/#Esta Linha; anything else is none.
std::optional<SpecialItem> special_item_kind(std::string_view item);

// An apostrophe escapes the character after it (and is dropped); a final apostrophe is dropped.
std::string unescape_item_text(std::string_view text);

// SipHash-1-3 of every table definition in workbook order (sheet name, reference name, range,
// columns, header and totals switches); cell contents do not enter.
std::uint64_t workbook_fingerprint(const std::vector<Sheet>& sheets);

// What the brackets of a reference select: a column or a span of columns (none: all columns),
// and the rows by the special items.
struct TableSpecifier {
    std::optional<std::string> first_column;
    std::optional<std::string> last_column;
    bool all = false;
    bool headers = false;
    bool data = false;
    bool totals = false;
    bool this_row = false;
};

// A table found for a reference: its sheet, the table and its cells, zero-based and inclusive.
struct TableBounds {
    std::string sheet_name;
    const SheetsTable* table = nullptr;
    std::uint64_t top = 0;
    std::uint64_t left = 0;
    std::uint64_t bottom = 0;
    std::uint64_t right = 0;
};

// The position used when a formula has no current cell: no table contains it.
inline constexpr std::uint64_t kNoCurrentCell = UINT64_MAX;

// The formula with its structured references rewritten, or none when nothing was rewritten
// (also when a "[" has no closing "]" anywhere outside strings).
std::optional<std::string> resolve_structured_refs(std::string_view formula, const Workbook& workbook,
                                                   std::string_view current_sheet, std::uint64_t current_row,
                                                   std::uint64_t current_column);

std::optional<TableSpecifier> parse_table_specifier(std::string_view content);
std::optional<TableSpecifier> parse_item_list(std::string_view content);
std::optional<TableBounds> find_table_at_cell(const std::vector<Sheet>& sheets, std::string_view sheet_name,
                                              std::uint64_t row, std::uint64_t column);
std::optional<TableBounds> table_bounds(std::string_view sheet_name, const SheetsTable& table);
std::optional<std::uint64_t> find_table_column(const SheetsTable& table, std::uint64_t left, std::string_view name);
// 'Sheet'!$B$2:$D$9, 'Sheet'!$C$5, or the text "#REF!" or "#VALUE!".
std::string structured_ref_to_a1(const TableBounds& bounds, const TableSpecifier& specifier,
                                 std::uint64_t current_row);

}  // namespace ondrel::sheets::formula
