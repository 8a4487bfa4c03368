#pragma once
// Cheap tests of whether a cached graph still describes a workbook: a signature of everything the
// graph is built from (formula texts and array ranges at their positions, sheet names, defined
// names, tables), made of one signature per sheet so that unchanged sheets need not be hashed
// again, and a key of the sheets' rows-loaded states for the unloaded-sheet taint. SipHash-1-3
// with zero keys; values are only compared within the process.
#include "core/hash/siphash.hpp"
#include "sheets/model/workbook.hpp"

#include <cstdint>
#include <vector>

namespace ondrel::sheets::formula::dependency {

// Adds the number of cells visited (every stored cell) to `visited`.
std::uint64_t sheet_formula_signature(const std::vector<Row>& rows, std::uint64_t& visited);
void hash_defined_names(const std::vector<NamedRange>& names, hash::SipHasher13& hasher);
// The workbook signature from per-sheet signatures (one per sheet, in order) and the names hash.
std::uint64_t combine_workbook_signature(const std::vector<Sheet>& sheets, const std::vector<std::uint64_t>& sheet_hashes,
                                         std::uint64_t names_hash);
std::uint64_t compute_workbook_signature(const Workbook& workbook);
// Never 0: 0 marks a taint never computed.
std::uint64_t taint_key(const std::vector<Sheet>& sheets);

}  // namespace ondrel::sheets::formula::dependency
