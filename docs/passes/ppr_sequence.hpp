#pragma once
// Paragraph properties in schema order. The stages that splice property elements into a
// paragraph's w:pPr (borders and shading, raw extras, tab stops, drop-cap frames, formatting
// changes) put them where they can; strict readers want the children of w:pPr in the order the
// schema fixes. This moves the children's text spans as they stand (a stable reorder), so every
// byte inside a child survives; a w:pPr whose content is not plain child elements is left alone.
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace ondrel::docs::passes {

// The text with every w:pPr ordered (the one inside a w:pPrChange too); none when none changed.
std::optional<std::string> reorder_ppr_children(std::string_view text);
// Over the main part and the header and footer parts; the input package when all are in order.
Result<std::string, std::string> ppr_sequence_pass(std::string_view package);

}  // namespace ondrel::docs::passes
