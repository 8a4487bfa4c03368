#pragma once
// Texts made fit for the package's XML before the writer library gets them: the library escapes
// markup and, in cell strings, control characters (as _xHHHH_), but passes bytes that are not
// UTF-8 and the characters XML forbids through, which would make the part unreadable.
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {

// None when the text is fit as it stands. Otherwise a copy with ill-formed UTF-8 replaced by
// U+FFFD, U+FFFE and U+FFFF removed, and control characters other than tab, line feed and
// carriage return removed unless `keep_controls` (for cell strings, which the library escapes).
std::optional<std::string> xml_safe_text(std::string_view text, bool keep_controls);

}  // namespace ondrel::sheets::writer
