#pragma once
// Functions newer than the file format's first edition are stored with a "_xlfn." prefix (and
// the dynamic-array ones with "_xlfn._xlws."); without it other programs read "#NAME?".
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {

// The file-form formula with the prefixes added to every call of such a function outside string
// literals and quoted sheet names. A text that already holds "_xlfn." anywhere is returned as it
// stands: whoever wrote it has prefixed it already.
std::string add_future_prefixes(std::string_view formula);

}  // namespace ondrel::sheets::writer
