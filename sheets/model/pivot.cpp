// The row-wise records of a pivot source sent column-wise.
#include "sheets/model/pivot.hpp"

#include <algorithm>

namespace ondrel::sheets {

PivotSource pivot_source_from_columns(const PivotSourceColumns& columns) {
    PivotSource out;
    out.headers = columns.headers;
    // The reader refuses a count past the rows of a sheet; a source built by other code is held to
    // the same bound.
    const std::uint64_t rows = std::min(columns.rows, kMaxPivotSourceRows);
    out.records.reserve(static_cast<std::size_t>(rows));
    for (std::uint64_t r = 0; r < rows; ++r) {
        std::vector<CellValue>& record = out.records.emplace_back();
        record.reserve(columns.columns.size());
        for (const std::optional<PivotSourceColumn>& column : columns.columns) {
            if (!column || r >= column->idx.size() || column->idx[r] >= column->values.size()) {
                record.push_back(CellValue::empty());
                continue;
            }
            record.push_back(column->values[column->idx[r]]);
        }
    }
    return out;
}

PivotSource pivot_source(const OrigemNoFio& source) {
    if (const auto* columns = std::get_if<PivotSourceColumns>(&source)) return pivot_source_from_columns(*columns);
    return std::get<PivotSource>(source);
}

}  // namespace ondrel::sheets
