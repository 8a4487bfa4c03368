#pragma once
// The styles part as text: a small family of scanners that find elements and attributes by fixed
// patterns (no XML parse), and the three readers of word/styles.xml built on them. The cascade
// and the styles writer use the same scanners, so reading, resolving and rewriting styles see the
// markup alike. Nothing here fails: markup the scanners cannot follow gives none or fewer items.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docs/model/styles.hpp"

namespace ondrel::docs::styles {

// The root start tag the styles writer emits: the three standard namespaces, nothing else.
inline constexpr std::string_view STYLES_ROOT_TAG =
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">";

// The value after `name="` up to the next double quote, unescaped; single-quoted values are not
// found.
std::optional<std::string> xml_attr_value(std::string_view start_tag, std::string_view name);
// "<name" followed by a boundary character, up to its closing ">" (quotes tracked).
std::optional<std::string> find_start_tag(std::string_view xml, std::string_view name);
// The content of the first "<name..." element; the empty text for a self-closing one.
std::optional<std::string> element_inner_xml(std::string_view xml, std::string_view name);
// The first "<name" element with its tags, when the name is complete there.
std::optional<std::string> element_outer_xml(std::string_view xml, std::string_view name);
// w:val of the first "<name..." start tag.
std::optional<std::string> element_val(std::string_view xml, std::string_view name);

struct ChildElement {
    std::string name;  // empty for non-blank text and stray end tags
    std::string raw;
    bool operator==(const ChildElement&) const = default;
};
// The top-level children of a fragment, in order; blank text between them is dropped.
std::vector<ChildElement> split_child_elements(std::string_view fragment);

std::vector<StyleDefinition> parse_style_definitions(std::string_view text);
std::optional<StyleDefinition> parse_style_element(std::string_view start_tag, std::string_view inner_xml);
std::optional<StylesPreamble> parse_styles_preamble(std::string_view text);
// The run and paragraph defaults of a styles part. A font given only by w:asciiTheme stays
// unresolved: the theme part is not read yet.
std::optional<DocDefaults> parse_doc_defaults(std::string_view text);
// w:lineRule of a w:spacing start tag: auto, exact or atLeast.
std::optional<LineRule> line_rule_of(std::string_view spacing_tag);

// Each reads word/styles.xml from the package itself; a missing part or one that is not UTF-8
// gives nothing.
std::vector<StyleDefinition> read_style_definitions(std::string_view package);
std::optional<StylesPreamble> read_styles_preamble(std::string_view package);
std::optional<DocDefaults> read_styles_part(std::string_view package);

}  // namespace ondrel::docs::styles
