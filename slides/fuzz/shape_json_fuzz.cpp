// Any text as a shape list of a command argument: parsed into a tree and read as the shapes, and
// read straight from the text. Whatever reads must nest no deeper than the group limit and must
// write a text that reads back, on the tree and inside a tagged object alike, and writes the very
// same text again; nothing may crash, overrun or leak.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "serde/serde.hpp"
#include "slides/error.hpp"
#include "slides/model/model_serde.hpp"

using namespace ondrel;
using namespace ondrel::slides;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::uint32_t group_depth(const std::vector<Shape>& shapes) {
    std::uint32_t deepest = 0;
    for (const Shape& shape : shapes) {
        if (const auto* group = std::get_if<Shape::Group>(&shape.value)) {
            deepest = std::max(deepest, 1 + group_depth(group->children));
        }
    }
    return deepest;
}

void written_reads_back(const std::vector<Shape>& shapes) {
    check(group_depth(shapes) <= max_group_depth);
    const std::string written = serde::to_json(shapes);
    const auto tree = serde::parse_json(written);
    check(tree.has_value());
    const auto again = serde::from_json<std::vector<Shape>>(*tree);
    check(again.has_value() && serde::to_json(*again) == written);
    // The same list as a group's children, where the tags are read from a buffered copy.
    const auto group = serde::parse_json(R"({"type":"group","position":[0,0,0,0],"children":)" + written + "}");
    check(group.has_value());
    const auto as_group = serde::from_json<Shape>(*group);
    check(as_group.has_value() == (group_depth(shapes) < max_group_depth));
    if (as_group) check(serde::to_json(std::get<Shape::Group>(as_group->value).children) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto tree = serde::parse_json(text)) {
        if (const auto shapes = serde::from_json<std::vector<Shape>>(*tree)) written_reads_back(*shapes);
        (void)serde::from_json<std::map<std::uint32_t, OriginShape>>(*tree);
        (void)serde::from_json<std::vector<DiagramPreview>>(*tree);
    }
    if (const auto shapes = serde::from_json_text<std::vector<Shape>>(text)) written_reads_back(*shapes);
    return 0;
}
