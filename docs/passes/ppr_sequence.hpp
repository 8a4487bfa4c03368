#pragma once
// Property elements in schema order. The writer and the stages that splice property elements
// into the text (borders and shading, raw extras, tab stops, drop-cap frames, formatting changes,
// section properties) put them where they can; strict readers want the children of w:pPr,
// w:numPr, w:tcPr and w:sectPr, and of a numbering level, in the order the schema fixes. This
// moves the children's text spans as they stand (a stable reorder), so every byte inside a child
// survives; an element whose content is not back-to-back child elements is left alone.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace ondrel::docs::passes {

// A child's sort key, or none for a name the order does not list (it then keeps the key of the
// listed sibling it follows, 0 before any).
using ChildKey = std::function<std::optional<std::size_t>(std::string_view name)>;
// Whether to remove a child (name, text).
using ChildDrop = std::function<bool(std::string_view name, std::string_view xml)>;

std::optional<std::size_t> position_in_table(std::span<const std::string_view> table, std::string_view name);
std::optional<std::size_t> ppr_child_key(std::string_view name);
std::optional<std::size_t> numpr_child_key(std::string_view name);
std::optional<std::size_t> tcpr_child_key(std::string_view name);
// w:headerReference and w:footerReference share key 0, so their order among themselves stays.
std::optional<std::size_t> sect_pr_child_key(std::string_view name);
std::optional<std::size_t> lvl_child_key(std::string_view name);

// The text with every `element` ordered; none when none changed.
std::optional<std::string> reorder_element_children(std::string_view text, std::string_view element,
                                                    const ChildKey& key, const ChildDrop& drop = {});
// The text with every w:pPr ordered (the one inside a w:pPrChange too); none when none changed.
std::optional<std::string> reorder_ppr_children(std::string_view text);
// w:pPr, w:numPr, w:tcPr and w:sectPr of one story part; none when all were in order.
std::optional<std::string> reorder_story_properties(std::string_view text);
// Over the main part and the header and footer parts; the input package when all are in order.
Result<std::string, std::string> ppr_sequence_pass(std::string_view package);

// A w:rPr with nothing inside.
bool is_empty_rpr(std::string_view name, std::string_view xml);
// The levels of a numbering part and their paragraph properties in order, empty w:rPr children
// of those properties removed; none when nothing changed.
std::optional<std::string> reorder_numbering_levels(std::string_view text);
// word/numbering.xml with its levels ordered; the input package when they were.
Result<std::string, std::string> numbering_sequence_pass(std::string_view package);

}  // namespace ondrel::docs::passes
