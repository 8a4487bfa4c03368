#pragma once
// ISO 8601 date-times as the model stores them ("2024-03-05", "2024-03-05T14:30:00",
// "2024-03-05 14:30:00.250", with an optional "Z" or offset, which is dropped: the file stores
// wall-clock time without a zone).
#include "sheets/writer/library.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {

std::expected<CivilDateTime, std::string> parse_iso_datetime(std::string_view text);

}  // namespace ondrel::sheets::writer
