#pragma once
// Cold rows and cold sheets: a sheet's row list, or a whole sheet record, kept as a compressed blob
// while its workbook sits idle in the cache. The blob is a signature, then the raw-deflated
// MessagePack of the rows (or of the sheet and its raw XML blocks).
#include "sheets/model/cell.hpp"
#include "sheets/model/sheet.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ondrel::sheets {

// Never fails.
std::vector<std::uint8_t> congelar_grade(const std::shared_ptr<const std::vector<Row>>& rows);

// The thawed rows, or the text of what is wrong with the blob.
std::expected<std::shared_ptr<std::vector<Row>>, std::string> descongelar_grade(std::span<const std::uint8_t> blob);

// The whole sheet: rows, every other member and the raw XML blocks the JSON form leaves out.
// Never fails.
std::vector<std::uint8_t> congelar_aba(const Sheet& sheet);

// The sheet as frozen, or the text of what is wrong with the blob.
std::expected<Sheet, std::string> descongelar_aba(std::span<const std::uint8_t> blob);

}  // namespace ondrel::sheets
