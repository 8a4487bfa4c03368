// Which page-number field a field instruction names, from its first word.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ondrel::docs {

enum class PageFieldKind : std::uint8_t { Page, NumPages, SectionPages, Other };

PageFieldKind page_field_kind(std::optional<std::string_view> instruction);

}  // namespace ondrel::docs
