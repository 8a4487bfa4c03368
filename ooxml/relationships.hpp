#pragma once
// Relationships parts (".rels") of an OOXML package: parse one, map between a part and its
// relationships part, resolve a target to a part path, find who references a part, walk what the
// package root reaches, and add a relationship element to existing text.
//
// Part paths have no leading "/" and use "/" between segments; the package root is "". Every
// comparison is byte for byte. Nothing here fails: malformed input yields what could be read.
//
//   RelationshipMap map;
//   for (const zip::Entry& e : package.entries())
//       if (auto source = rels_source_part(e.name))
//           map.emplace(*source, parse_relationships(*source, bytes_of(e)));
//   std::set<std::string> used = reachable_parts(map);
//
// Targets are text from the file: resolve_rel_target never climbs above the package root and
// gives a part name, not a file-system path; a caller that extracts to disk must still pass the
// result through zip::entry_path_under.
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ondrel::ooxml {

struct Relationship {
    std::string id;
    std::string rel_type;  // empty when the Type attribute is absent
    std::string target;    // verbatim: no entity or percent decoding, fragment kept
    bool external = false;  // TargetMode="External" in any ASCII case
    bool operator==(const Relationship&) const = default;
};

struct Relationships {
    std::string source_part;
    std::vector<Relationship> entries;  // document order, ids unique (the first one wins)
    std::unordered_map<std::string, std::size_t> by_id;

    const Relationship* find(std::string_view id) const;
};

// Source part path -> its relationships; the package root's ("_rels/.rels") under "". Keys are
// ordered by bytes, which find_part_referencing relies on.
using RelationshipMap = std::map<std::string, Relationships, std::less<>>;

Relationships parse_relationships(std::string_view source_part, std::string_view bytes);

// "word/_rels/document.xml.rels" -> "word/document.xml"; "_rels/.rels" -> "". None for an entry
// that is not a relationships part.
std::optional<std::string> rels_source_part(std::string_view entry);

// "word/document.xml" -> "word/_rels/document.xml.rels"; "" -> "_rels/.rels".
std::string rels_part_for(std::string_view part);

std::string resolve_rel_target(std::string_view source_part, std::string_view target);

struct Referrer {
    const std::string* source_part;  // the map's own key
    const Relationship* relationship;  // the map's own entry
};

// The first internal relationship (keys in byte order, entries in document order) that resolves
// to `part`.
std::optional<Referrer> find_part_referencing(const RelationshipMap& map, std::string_view part);

// Every part reachable from the package root through internal relationships.
std::set<std::string> reachable_parts(const RelationshipMap& map);

// The relationships text with `element` added as the root's last child; none when the text has
// neither "</Relationships>" nor a self-closing root.
std::optional<std::string> insert_relationship_xml(std::string_view rels_xml, std::string_view element);

}  // namespace ondrel::ooxml
