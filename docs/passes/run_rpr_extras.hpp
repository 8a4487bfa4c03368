#pragma once
// The property children that the model carries as raw XML (a run's rpr_extras_xml, a
// paragraph's ppr_extras_xml): on open, the listed children of a w:rPr or w:pPr copied as they
// stand; on save, each run's extras put back as the first children of its w:rPr where the base
// writer left a "__RPRX:n__" marker in the run's text.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace ondrel::docs::passes {

using NameList = std::span<const std::string_view>;

inline constexpr std::string_view kRunExtraNames[] = {"w:rStyle", "w:spacing", "w:smallCaps", "w:caps",
                                                      "w:w",      "w:lang",    "w:kern",      "w:rtl"};
inline constexpr std::string_view kParagraphExtraNamesA[] = {
    "w:bidi",      "w:spacing",           "w:keepNext",           "w:keepLines",
    "w:pageBreakBefore", "w:widowControl", "w:suppressLineNumbers", "w:suppressAutoHyphens",
    "w:contextualSpacing", "w:outlineLvl", "w:snapToGrid",         "w:rPr"};
inline constexpr std::string_view kParagraphExtraNamesB[] = {"w:ind", "w:pBdr", "w:shd", "w:tabs", "w:framePr"};
inline constexpr std::string_view kParagraphExtraNamesC[] = {"w:pStyle", "w:jc"};

// The listed children of the fragment, verbatim and in order; an empty paragraph-mark w:rPr is
// left out. None when nothing was taken.
std::optional<std::string> collect_listed_children(std::string_view fragment, std::span<const NameList> lists);
// The same over the content of the first `element` (w:pPr or w:rPr) of the text, nested elements
// of that name counted; none for a self-closing or unclosed element.
std::optional<std::string> extra_children_xml(std::string_view xml, std::string_view element,
                                              std::span<const NameList> lists);

std::string replace_rpr_extras_markers(std::string_view xml, const std::vector<std::string>& extras);
// Over the main part and the header and footer parts; the input package when the list is empty
// or no marker changed a part.
Result<std::string, std::string> rpr_extras_pass(std::string_view package, const std::vector<std::string>& extras);

}  // namespace ondrel::docs::passes
