// Any bytes through what reads kept parts at open and edits them at save: as a relationships,
// content-types or drawing text (the element scans, Targets, path resolution, the root element
// split, start tags, VML numbers), and as a package through the whole collection. Each ends in a
// result in bounded time; a resolved path never climbs above the package root, and every child
// the root split gives lies inside the input.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "sheets/writer/package_rels_text.hpp"
#include "sheets/writer/preserved_parts.hpp"
#include "sheets/xml_postprocess/vml_comments.hpp"

using namespace ondrel::sheets;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool inside(std::string_view part, std::string_view whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view element : writer::relationship_elements(text)) check(inside(element, text));
    for (std::string_view target : writer::rels_targets_of_type(text, "chart")) {
        check(!writer::join_rel_target("xl/drawings/", target).starts_with("../"));
        check(writer::resolve_target_path("xl/drawings/", target).find("/../") == std::string::npos ||
              target.starts_with('/'));
    }
    (void)writer::drawing_rel_target(text);
    (void)writer::vml_drawing_rel_target(text);
    (void)writer::content_type_of_part(text, "/xl/media/image1.png");
    (void)writer::rels_reference_media(text);
    (void)writer::parse_start_tag(text);
    if (const auto root = writer::parse_root_element(text)) {
        for (std::string_view child : root->children) check(inside(child, text));
    }
    (void)writer::styles_to_keep(text);
    (void)xml_postprocess::vml_tag_u32(text, "Row");
    (void)writer::collect_preserved_parts(std::make_shared<const std::string>(text), {true}, {false});
    return 0;
}
