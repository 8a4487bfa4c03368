#pragma once
// A workbook of the model saved as XLSX bytes: refusals first, then one worksheet per sheet
// through the writer library, then, only when some step has work, the post-processing steps over
// the unpacked package and a repack. A workbook that needs no step keeps the library's bytes.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace ondrel::sheets::writer {

struct RowLimitExcess {
    std::string sheet;
    std::uint64_t rows = 0;
    std::uint64_t excess = 0;
    bool operator==(const RowLimitExcess&) const = default;
};

std::vector<RowLimitExcess> sheets_over_row_limit(const Workbook& workbook);

std::expected<std::string, XlsxWriteError> write_workbook(const Workbook& workbook);

// The names of the post-processing steps that would run for this workbook, in order (for tests
// and for the timing log).
std::vector<std::string_view> planned_steps(const Workbook& workbook, bool library_patches);

}  // namespace ondrel::sheets::writer
