#pragma once
// Definitions for the built-in style ids a document's body uses without defining them (a
// document imported from another format, or a new one), the Normal base style, default document
// defaults, and the default font of a new document.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docs/model/document.hpp"

namespace ondrel::docs::styles {

struct BuiltinStyle {
    std::string_view id;
    std::string_view name;
    std::string_view para_props;
    std::string_view run_props;  // empty: none
};

extern const std::array<BuiltinStyle, 9> BUILTIN_STYLE_TABLE;

inline constexpr std::string_view DEFAULT_DOC_DEFAULTS_XML =
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:eastAsia=\"Calibri\""
    " w:cs=\"Calibri\"/><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
    "<w:spacing w:after=\"160\" w:line=\"259\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>";

// Adds the style ids the blocks use (headings without one count as HeadingN, a table of contents
// as TOC1; table cells are walked).
void collect_used_style_ids(const std::vector<Block>& blocks, std::set<std::string>& ids);

// The style list and preamble that define every built-in style the body uses; none when nothing
// is missing. The document is not changed.
std::optional<std::pair<std::vector<StyleDefinition>, StylesPreamble>> default_styles(const Document& document);
// Installs default_styles' result and resolves the cascade again.
void apply_default_styles(Document& document);
// A new document's default font and size (points, capped at 1638).
void apply_new_document_font(Document& document, std::optional<std::string_view> font_family,
                             std::optional<std::uint32_t> size_pt);

}  // namespace ondrel::docs::styles
