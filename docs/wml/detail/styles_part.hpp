#pragma once
// The styles part of a built package. Every style id the written parts use must be defined, or
// Word and LibreOffice drop the formatting that goes with it (LibreOffice then ignores a list
// paragraph's numbering as well). The part holds the base styles (Normal, the default character
// and table styles, Heading 1 to 6, Hyperlink), the tree's own definitions (in place of a base
// style of the same id, else after them) and a minimal definition, based on the default style
// of its kind, for every other id that paragraphs, runs, tables, numbering levels and styles
// name. The save pipeline rewrites the part from the document's styles later; this part is what
// a package holds until then, or when that stage fails.
#include <string>
#include <vector>

#include "docs/wml/model.hpp"

namespace ondrel::docs::wml::detail {

std::string styles_part(const std::vector<Style>& styles,
                        const std::vector<const std::vector<BlockChild>*>& stories,
                        const Numbering& numbering);

}  // namespace ondrel::docs::wml::detail
