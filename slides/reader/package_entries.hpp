#pragma once
// Taking parts out of a presentation package: existence, whole reads under the shared 1 GiB
// ceiling, the entry list, optional reads, the content-type overrides of carried parts and the
// metadata of one layout. Part names are compared exactly as the central directory stores them.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "core/zip/archive.hpp"
#include "slides/error.hpp"
#include "slides/model/master.hpp"
#include "slides/reader/relationships.hpp"

namespace ondrel::slides {

inline constexpr std::string_view template_part_prefix = "ondrel_tpl_";

bool has_package_entry(const zip::Archive& package, std::string_view name);
// EntryNotFound, Zip ("ler entry <name>"), EntryIo or EntryTooLarge past 1 GiB.
Result<std::string, PackageEntryError> read_package_entry(const zip::Archive& package, std::string_view name);
// Directory entries included, central-directory order.
std::vector<std::string> zip_entry_names(const zip::Archive& package);
// The bytes of a part that may be absent; any failure is no part.
std::optional<std::string> read_package_entry_opt(const zip::Archive& package, std::string_view name);
std::optional<RelationshipMap> parse_rels_map(std::string_view bytes);

// ppt/theme/theme1.xml gives ppt/theme/ondrel_tpl_theme1.xml; an already prefixed name is kept.
std::string template_part_name(std::string_view part_name);

// (part name, content type) of the Override elements a set of carried parts needs, also when a
// part is carried under its template name.
using OverridePair = std::pair<std::string, std::string>;
std::vector<OverridePair> override_entries_for_parts(std::string_view content_types,
                                                     const std::set<std::string, std::less<>>& wanted,
                                                     const std::set<std::string, std::less<>>& declared);

struct LayoutEntry {
    std::string id;
    std::string part_name;
};
// The layout's type attribute and its background resolved against the master's theme.
std::optional<LayoutMeta> read_layout_meta(const zip::Archive& package, const LayoutEntry& entry,
                                           std::optional<std::string_view> theme);

}  // namespace ondrel::slides
