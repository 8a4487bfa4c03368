#pragma once
// Text helpers for relationship parts and [Content_Types].xml: the save stages and the open-time
// collectors edit these by substring search, never through a tree, so that every byte they do
// not own stays as it was. Pure functions; none fails (nothing found gives nothing, an insertion
// without a place gives the input back). Attribute values are read exactly as written between
// double quotes, without unescaping.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "docs/caches/document_caches.hpp"

namespace ondrel::docs {

// The value after the first ` name="`.
std::optional<std::string> xml_attr_value(std::string_view text, std::string_view name);
// Each `<Relationship ` element as a space and its attribute text up to the first ">" (a
// self-closing element keeps its "/").
std::vector<std::string> split_relationship_elements(std::string_view rels_text);
// The package path of the first relationship with that exact Id that has a Target.
std::optional<std::string> rel_target_by_id(std::string_view rels_text, std::string_view id);
// The distinct internal word/media/ targets, first seen first; empty for invalid UTF-8.
std::vector<std::string> media_targets_of_rels(std::string_view rels_bytes);

// A target as the parts of the word folder see it: kept when it already starts with "word/".
std::string word_part_path(std::string_view target);
// `target` against `folder`, folding "." and ".." (never above the root, "\\" read as "/"); an
// absolute target only loses its "/".
std::string resolve_package_path(std::string_view folder, std::string_view target);
// The folder of the part a .rels belongs to ("word/_rels/document.xml.rels" gives "word").
std::string rels_source_dir(std::string_view rels_path);

// Adds a <Default> for the extension before the first </Types> unless one exists (ASCII case
// ignored); without </Types> the text stays and a warning is logged.
std::string ensure_content_type_default(std::string_view ct_text, std::string_view extension,
                                        std::string_view content_type);
// The attribute text of a <Default piece when it declares the extension (ASCII case ignored).
std::optional<std::string> match_default_extension(std::string_view piece, std::string_view extension);
// The content type of a picture's extension, application/octet-stream when unknown.
std::string_view image_content_type_for_extension(std::string_view extension);
// A <Default> per extension not yet named exactly (case-sensitive test), before the first </Types>.
std::string ensure_image_content_type_defaults(std::string_view ct_text,
                                               const std::vector<std::string>& extensions);
// An <Override> before the last </Types> unless the part name is declared.
std::string ensure_content_type_override(std::string_view ct_text, std::string_view part_name,
                                         std::string_view content_type);

// The preserved entries, in the map's order, that are in `names` and are neither relationship
// parts nor [Content_Types].xml: the parts kept from the opened file that made it into the
// package being saved. Views into `preserved`.
std::vector<std::pair<std::string_view, std::string_view>> preserved_parts_in_set(
    const caches::PreservedEntries& preserved, const std::set<std::string, std::less<>>& names);

}  // namespace ondrel::docs
