#include "slides/reader/origin_scan.hpp"

#include <optional>
#include <string>
#include <vector>

#include "core/text/utf8.hpp"
#include "core/xml/reader.hpp"
#include "slides/reader/numbers.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {
namespace {

struct OpenElement {
    std::string_view local;
    std::optional<std::uint32_t> z;  // its place in the enclosing container, when it is a shape
};

struct Container {
    std::size_t depth = 0;  // stack size while the container element is the innermost one
    std::uint32_t next = 0;
    std::optional<std::uint32_t> group_id;
};

// The cNvPr being read.
struct OpenProperties {
    std::size_t depth = 0;  // stack size with the cNvPr pushed
    std::optional<std::uint32_t> id;
    OriginShape origin;
    std::size_t ext_begin = 0;
    bool in_ext = false;
};

bool is_container_child(std::string_view local) {
    return local != "grpSpPr" && local != "nvGrpSpPr" && local != "extLst";
}

void append_attribute(std::string& out, std::string_view name, std::string_view raw) {
    const char quote = raw.find('"') != std::string_view::npos ? '\'' : '"';
    out += ' ';
    out += name;
    out += '=';
    out += quote;
    out += raw;
    out += quote;
}

bool is_true(const std::optional<std::string>& value) { return value == "true" || value == "1"; }

}  // namespace

std::map<std::uint32_t, OriginShape> scan_origin_shapes(std::string_view slide_xml) {
    std::map<std::uint32_t, OriginShape> out;
    if (!ondrel::text::is_valid_utf8(slide_xml)) return out;
    std::vector<OpenElement> stack;
    std::vector<Container> containers;
    std::optional<OpenProperties> properties;
    const auto finish_properties = [&] {
        if (properties->id) out.insert_or_assign(*properties->id, std::move(properties->origin));
        properties.reset();
    };
    xml::Reader reader(slide_xml);
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) break;
        if (event->kind == xml::EventKind::EndTag) {
            if (properties && properties->in_ext && stack.size() == properties->depth + 1 &&
                event->local_name() == "extLst") {
                properties->origin.ext_lst =
                    std::string(slide_xml.substr(properties->ext_begin, event->end - properties->ext_begin));
                properties->in_ext = false;
            }
            if (properties && stack.size() == properties->depth) finish_properties();
            if (!containers.empty() && containers.back().depth == stack.size()) containers.pop_back();
            if (!stack.empty()) stack.pop_back();
            continue;
        }
        if (event->kind != xml::EventKind::StartTag && event->kind != xml::EventKind::EmptyTag) continue;
        const std::string_view local = event->local_name();
        OpenElement element{local, std::nullopt};
        if (!containers.empty() && containers.back().depth == stack.size() && is_container_child(local)) {
            element.z = containers.back().next++;
        }
        if (properties) {
            if (local == "decorative" && is_true(find_attr(*event, "val"))) properties->origin.decorativo = true;
            if (local == "extLst" && stack.size() == properties->depth && event->kind == xml::EventKind::StartTag) {
                properties->ext_begin = event->begin;
                properties->in_ext = true;
            }
        } else if (local == "cNvPr" && stack.size() >= 2) {
            const OpenElement& shape = stack[stack.size() - 2];
            OpenProperties opened;
            opened.depth = stack.size() + 1;
            opened.origin.kind = std::string(shape.local);
            opened.origin.z = shape.z;
            // The container holding the shape; for a group's own properties that is its parent.
            for (auto it = containers.rbegin(); it != containers.rend(); ++it) {
                if (it->depth == stack.size() - 2) {
                    opened.origin.pai = it->group_id;
                    break;
                }
            }
            auto cursor = event->attributes();
            while (auto next = cursor.next()) {
                if (!*next) continue;
                if ((*next)->name == "id") {
                    opened.id = parse_owned_u32((*next)->raw_value);
                } else {
                    append_attribute(opened.origin.attrs, (*next)->name, (*next)->raw_value);
                }
            }
            if (shape.local == "grpSp") containers.push_back(Container{stack.size() - 1, 0, opened.id});
            properties = std::move(opened);
            if (event->kind == xml::EventKind::EmptyTag) finish_properties();
        }
        if (event->kind == xml::EventKind::EmptyTag) continue;
        stack.push_back(element);
        if (local == "spTree") containers.push_back(Container{stack.size(), 0, std::nullopt});
    }
    return out;
}

}  // namespace ondrel::slides
