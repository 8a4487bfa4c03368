#pragma once
// Gradient fills kept from the opened file put back into the written styles part. The library
// writes a gradient cell's fill as its solid anchor colour, and the written fills carry no link
// back to the formats that use them, so a fill is found by its colour: a gradient is written back
// only when every format of that colour carries the same gradient, and is otherwise reported as
// lost. Pattern fills need no pass: the library writes them with each format's own fill.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

// Upper-cased; an 8-character value loses its first two (the alpha).
std::string normalize_fill_rgb(std::string_view colour);
// The rgb="..." value of the first `tag` (such as "<fgColor") in the fragment.
std::optional<std::string_view> element_rgb_attr(std::string_view fragment, std::string_view tag);
// The styles text with every <fill> element of the <fills> block passed through `rewrite`.
std::string rewrite_fill_elements(std::string_view styles,
                                  const std::function<std::string(std::string_view)>& rewrite);

std::expected<void, PostProcessError> inject_gradient_fills(writer::PackageEntries& entries, const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess
