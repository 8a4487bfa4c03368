#pragma once
// The master set of a presentation package (slide masters, slide layouts, notes masters, themes
// and what they reach) taken out of one package to be written over another: the parts a save
// carries over from the opened file, a template's master set merged into a package, the
// content types they need and the presentation part's links to masters that lost theirs.
//
//   auto carried = collect_master_parts(opened);            // masters and layouts as they were
//   auto pairs = override_content_types(opened, *carried);
//   package = apply_part_overrides(package, carried->parts, clock);
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "slides/model/master.hpp"
#include "slides/xml_preservation/content_types.hpp"
#include "slides/xml_preservation/package_edit.hpp"

namespace ondrel::time {
class Clock;
}

namespace ondrel::slides {

struct MasterOverride {
    std::map<std::string, std::string> parts;  // entry name to bytes
    std::vector<std::string> extensions;       // lower-case extensions of the reached non-XML entries

    bool empty() const { return parts.empty(); }
};

// Whether an entry is a slide master, slide layout, notes master or theme part (not its rels).
bool is_master_set_part(std::string_view name);

// The master set of the package with its relationships parts and everything they reach. Reached
// pictures, charts and embeddings move to their template names (a master logo named
// ppt/media/image1.png would otherwise overwrite the first slide picture of the written package),
// with the targets pointing at them rewritten; the master set's own parts keep their bytes.
Result<MasterOverride, PreservationError> collect_master_parts(std::string_view package);

// "ppt/charts/ondrel_tpl_X" and "ppt/charts/X" for every template chart among the names.
std::set<std::string> template_chart_parts(const std::map<std::string, std::string>& parts);

// The Override content types the origin declares for the override's entries (also for an entry
// carried under its template name), names without the leading "/".
std::vector<ContentTypePair> override_content_types(std::string_view origin, const MasterOverride& carried);

// The package with every slide master and notes master that ppt/presentation.xml does not list
// linked again, under the origin's relationship id for that part when it is free; none when
// nothing needed it.
Result<std::optional<std::string>, PreservationError> relink_template_masters(std::string_view package,
                                                                               std::string_view origin_rels,
                                                                               const time::Clock& clock);

// The base package with its masters, layouts and their themes replaced by the template's parts,
// the media entries added, and content types and presentation links to match.
Result<std::string, PreservationError> merge_masters_and_layouts(
    std::string_view base, const TemplatePackage& template_package,
    const std::vector<std::pair<std::string, std::string>>& media, const time::Clock& clock);

}  // namespace ondrel::slides
