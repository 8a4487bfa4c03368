#pragma once
// The log target that every step of the XLSX writer logs under.
#include <string_view>

namespace ondrel::sheets::writer {

inline constexpr std::string_view kTarget = "ondrel_sheets::writer";

}  // namespace ondrel::sheets::writer
