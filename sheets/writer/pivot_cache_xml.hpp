#pragma once
// The two parts of a pivot cache drawn from a worksheet range: the definition, which names the
// source and lists each field's distinct values, and the records, the source rows as indexes into
// those values. The definition asks the reader to refresh on open, so the records need only agree
// with the items.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::writer {

// `field_items` holds one list of distinct values per field (at least as many lists as names), in
// item order. A field is numeric when it has items and every one is a finite decimal number; texts
// such as "NaN" or "inf" keep a field textual.
std::string write_pivot_cache_definition_xml(std::string_view source_sheet, std::string_view source_range,
                                             std::span<const std::string> field_names,
                                             std::span<const std::vector<std::string>> field_items,
                                             std::size_t record_count);

// One <r> per row; a row shorter than the field list reads its missing values as empty.
std::string write_pivot_cache_records_xml(std::span<const std::vector<std::string>> rows,
                                          std::span<const std::string> field_names,
                                          std::span<const std::vector<std::string>> field_items);

}  // namespace ondrel::sheets::writer
