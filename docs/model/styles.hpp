#pragma once
// Styles and numbering of the word-processor model: the style definitions of the styles part, the
// raw pieces of that part kept for rewriting, the parsed document defaults, the resolved
// formatting of each style and the levels of a numbering instance.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "docs/model/formatting.hpp"

namespace ondrel::docs {

enum class StyleType : std::uint8_t { Paragraph, Character, Table, Numbering };

struct StyleDefinition {
    std::string style_id;
    StyleType style_type = StyleType::Paragraph;
    bool default_ = false;  // w:default; "default" in the JSON form
    bool custom = false;
    std::string name;
    std::optional<std::string> based_on;
    std::optional<std::string> next;
    std::optional<std::string> run_props_xml;
    std::optional<std::string> para_props_xml;
    std::string raw_children;

    bool operator==(const StyleDefinition&) const = default;
};

struct StylesPreamble {
    std::optional<std::string> doc_defaults_xml;
    std::optional<std::string> latent_styles_xml;
    std::optional<std::string> root_extra_attrs;

    bool operator==(const StylesPreamble&) const = default;
};

struct DocDefaults {
    std::optional<std::string> font_family;
    std::optional<std::uint32_t> size_half_points;
    std::optional<std::uint32_t> line_twips;
    std::optional<LineRule> line_rule;
    std::optional<std::uint32_t> after_twips;

    bool operator==(const DocDefaults&) const = default;
};

struct ParagraphSpacing {
    std::optional<std::uint32_t> before_twips;
    std::optional<std::uint32_t> after_twips;
    std::optional<std::uint32_t> line_twips;
    std::optional<LineRule> line_rule;

    bool operator==(const ParagraphSpacing&) const = default;
};

// Resolved formatting of one style after inheritance; absent means "not set", which differs from
// false.
struct StyleFormat {
    std::optional<Indent> indent;
    std::optional<ParagraphSpacing> spacing;
    std::optional<bool> contextual_spacing;
    std::optional<bool> keep_next;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<std::uint16_t> size;  // half-points
    std::optional<std::string> color;
    std::optional<std::string> font_family;
    std::optional<ParagraphAlignment> alignment;

    bool operator==(const StyleFormat&) const = default;
};

struct NumberingLevel {
    std::uint8_t level = 0;  // w:ilvl, from 0
    std::string format;      // w:numFmt
    std::string text;        // w:lvlText
    std::uint32_t start = 0;
    std::optional<Indent> indent;
    std::optional<std::string> suffix;
    std::optional<std::uint32_t> restart;

    bool operator==(const NumberingLevel&) const = default;
};

// The resolved formatting of each style, by style id in byte order.
using StyleCascade = std::map<std::string, StyleFormat>;

// The levels of each numbering, by numbering id (w:numId) in ascending order.
using NumberingTable = std::map<std::uint64_t, std::vector<NumberingLevel>>;

}  // namespace ondrel::docs
