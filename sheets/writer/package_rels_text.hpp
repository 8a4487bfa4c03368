#pragma once
// Relationship parts, the content-types part and drawing parts read as text, without an XML
// parser: the preserved-parts collector and the save passes that put kept parts back need only
// Targets, types, ids and the root element's children, and must not be stopped by a part that a
// strict parser would refuse. Nothing here unescapes entities or fails; "not found" is an absent
// result. A part path has no leading "/"; a Target text is the attribute value as written.
#include "sheets/model/preserved.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ondrel::sheets::writer {

// The value of the first `Target="` in one element's text (single quotes are not matched).
std::optional<std::string_view> target_attribute(std::string_view element);
// The same, counting only an occurrence at the start or after a blank or "<" (so `xTarget="` is
// skipped).
std::optional<std::string_view> target_attribute_at_boundary(std::string_view element);

// The text of every relationship element, from "<Relationship" through the next ">" (the root
// "<Relationships" counts too; it has no Target). The scan stops where no "/>" follows.
std::vector<std::string_view> relationship_elements(std::string_view rels);

std::vector<std::string_view> rels_targets(std::string_view rels);
// Targets of the relationships whose type ends in "relationships/" + type word (followed by a
// quote or a blank, so "chart" does not match chartEx).
std::vector<std::string_view> rels_targets_of_type(std::string_view rels, std::string_view type_word);

std::optional<std::string_view> drawing_rel_target(std::string_view sheet_rels);
std::optional<std::string_view> comments_rel_target(std::string_view sheet_rels);
std::optional<std::string_view> vml_drawing_rel_target(std::string_view sheet_rels);
std::optional<std::string_view> printer_settings_rel_target(std::string_view sheet_rels);

// What keeps the relationship elements that lead to preserved parts: the kept parts, the parts
// that per-sheet relinking links itself, and the output (relationships part name to elements).
struct RelationshipKeeping {
    const std::unordered_map<std::string, SharedBytes>& parts;
    const std::set<std::string>& linked;
    std::unordered_map<std::string, std::vector<std::string>>& kept;
};

// Keeps the internal elements of one relationships part whose Target resolves to a preserved
// part not linked by a per-sheet map; stores them under `rels_name` when there is one at least.
void collect_preserved_relationships(RelationshipKeeping& keeping, std::string_view rels_name, std::string_view rels);

// A Target against a base folder: "/x" is "x" as it stands; otherwise empty and "." pieces go,
// ".." drops the last piece (never above the package root). Only the package is addressed.
std::string resolve_target_path(std::string_view base_folder, std::string_view target);

// The package path of a Target seen from a folder: a leading "/" starts at the root; "." pieces
// go and ".." drops the last folder, never above the root.
std::string join_rel_target(std::string_view base_folder, std::string_view target);

// "{folder}/_rels/{file}.rels", or "_rels/{path}.rels" for a path without a folder.
std::string rels_name_of(std::string_view part);

// The ContentType of the Override whose PartName is `part_name` (with its leading "/").
std::optional<std::string_view> content_type_of_part(std::string_view content_types, std::string_view part_name);

// UTF-8 text that names media or embedded objects.
bool rels_reference_media(std::string_view rels_bytes);

struct RootElement {
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::string_view> children;  // views into the parsed text
};

// The root's attributes and the raw text of its direct children; none when the text ends before
// the root does or a construct is left open.
std::optional<RootElement> parse_root_element(std::string_view xml);

// (name, value) pairs of a start tag, values not unescaped; empty for a tag without attributes.
std::vector<std::pair<std::string, std::string>> parse_start_tag(std::string_view tag);

}  // namespace ondrel::sheets::writer
