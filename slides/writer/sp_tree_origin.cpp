#include "slides/writer/sp_tree_origin.hpp"

#include <fmt/format.h>

#include "slides/reader/transition_reader.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view creation_id_ext = R"(<a:ext uri="{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}">)";

bool is_free(const ShapeIdAllocator& a, std::uint32_t id) {
    return !a.reserved_ids.contains(id) && !a.origin_shapes.contains(id) && !a.used_ids.contains(id);
}

// An extension list is written into the tag only when every prefix it uses, other than "a",
// is declared inside it: the written part's root does not declare what the source root did.
bool ext_lst_self_contained(std::string_view ext_lst) {
    for (std::size_t lt = ext_lst.find('<'); lt != std::string_view::npos; lt = ext_lst.find('<', lt + 1)) {
        std::size_t name_start = lt + 1;
        if (name_start < ext_lst.size() && ext_lst[name_start] == '/') ++name_start;
        const std::size_t name_end = ext_lst.find_first_of(" \t\r\n/>", name_start);
        const std::string_view name = ext_lst.substr(name_start, name_end == std::string_view::npos
                                                                      ? std::string_view::npos
                                                                      : name_end - name_start);
        const std::size_t colon = name.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view prefix = name.substr(0, colon);
        if (prefix != "a" && ext_lst.find(fmt::format("xmlns:{}=", prefix)) == std::string_view::npos) return false;
    }
    return true;
}

std::string without_creation_ids(std::string text) {
    for (;;) {
        const std::size_t at = text.find(creation_id_ext);
        if (at == std::string::npos) break;
        const std::size_t end = text.find("</a:ext>", at);
        if (end == std::string::npos) break;
        text.erase(at, end + 8 - at);
    }
    static constexpr std::string_view empty_list = "<a:extLst></a:extLst>";
    for (std::size_t at = text.find(empty_list); at != std::string::npos; at = text.find(empty_list, at)) {
        text.erase(at, empty_list.size());
    }
    return text;
}

}  // namespace

ShapeIdAllocator::ShapeIdAllocator(const std::map<std::uint32_t, OriginShape>& origin, std::set<std::uint32_t> reserved)
    : origin_shapes(origin), reserved_ids(std::move(reserved)) {
    root_id = exhausted_shape_id;
    for (std::uint32_t id = 1; id < exhausted_shape_id; ++id) {
        if (!reserved_ids.contains(id)) {
            root_id = id;
            break;
        }
    }
    next_id = root_id == exhausted_shape_id ? exhausted_shape_id : root_id + 1;
}

std::uint32_t assign_shape_id(ShapeIdAllocator& allocator, std::optional<std::uint32_t> preferred,
                              std::string_view kind) {
    if (preferred && *preferred > allocator.root_id && !allocator.reserved_ids.contains(*preferred) &&
        !allocator.used_ids.contains(*preferred)) {
        const auto origin = allocator.origin_shapes.find(*preferred);
        if (origin != allocator.origin_shapes.end() && origin->second.kind == kind) {
            allocator.used_ids.insert(*preferred);
            return *preferred;
        }
    }
    for (std::uint32_t candidate = allocator.next_id; candidate < exhausted_shape_id; ++candidate) {
        if (is_free(allocator, candidate)) {
            allocator.used_ids.insert(candidate);
            allocator.next_id = candidate + 1;
            return candidate;
        }
    }
    allocator.next_id = exhausted_shape_id;
    return exhausted_shape_id;
}

void append_shape_xml(const std::map<std::uint32_t, OriginShape>& origin_shapes, std::string& out,
                      std::string_view shape_xml, std::uint32_t id, std::optional<std::uint32_t> source_id,
                      std::string_view kind, ShapeIdMap& id_map) {
    if (source_id) id_map.try_emplace(*source_id, id);
    const auto origin = source_id ? origin_shapes.find(*source_id) : origin_shapes.end();
    const std::size_t start = shape_xml.find("<p:cNvPr ");
    const std::size_t gt = start == std::string_view::npos ? start : shape_xml.find('>', start);
    if (origin == origin_shapes.end() || origin->second.kind != kind || id != *source_id ||
        origin->second.attrs.find(" name=") == std::string::npos || gt == std::string_view::npos) {
        out += shape_xml;
        return;
    }
    const OriginShape& entry = origin->second;
    const bool self_closing = shape_xml[gt - 1] == '/';
    const bool use_ext = entry.ext_lst && ext_lst_self_contained(*entry.ext_lst);
    out += shape_xml.substr(0, start);
    fmt::format_to(std::back_inserter(out), "<p:cNvPr id=\"{}\"", id);
    out += entry.attrs;
    const std::string_view rest = shape_xml.substr(gt + 1);
    if (!use_ext) {
        out += self_closing ? "/>" : ">";
        out += rest;
        return;
    }
    out += '>';
    if (self_closing) {
        out += *entry.ext_lst;
        out += "</p:cNvPr>";
        out += rest;
        return;
    }
    const std::size_t close = rest.find("</p:cNvPr>");
    if (close == std::string_view::npos || rest.substr(0, close).find("<a:extLst") != std::string_view::npos) {
        out += rest;
        return;
    }
    out += rest.substr(0, close);
    out += *entry.ext_lst;
    out += rest.substr(close);
}

std::optional<std::string> renumber_raw_shape(ShapeIdAllocator& allocator, std::string_view fragment,
                                              std::string_view kind) {
    const std::size_t first = fragment.find("cNvPr");
    if (first == std::string_view::npos) return std::nullopt;
    const auto old_id = id_attr_u32(fragment.substr(first, tag_end_outside_quotes(fragment, first) - first));
    if (!old_id) return std::nullopt;
    if (allocator.fragment_ids.insert(*old_id).second) return std::nullopt;

    const std::uint32_t fresh = assign_shape_id(allocator, std::nullopt, kind);
    allocator.fragment_ids.insert(fresh);
    const std::string fresh_text = std::to_string(fresh);
    std::string out;
    out.reserve(fragment.size());
    std::size_t copied = 0;
    for (std::size_t at = fragment.find("cNvPr"); at != std::string_view::npos; at = fragment.find("cNvPr", at + 5)) {
        const std::string_view tag = fragment.substr(at, tag_end_outside_quotes(fragment, at) - at);
        if (id_attr_u32(tag) != old_id) continue;
        const auto range = attr_value_range(tag, "id");
        out += fragment.substr(copied, at + range->first - copied);
        out += fresh_text;
        copied = at + range->second;
    }
    out += fragment.substr(copied);
    return without_creation_ids(std::move(out));
}

std::optional<std::string> current_transition_xml(const Slide& slide) {
    if (!slide.transition_xml) return std::nullopt;
    if (!slide.transition) return slide.transition_xml;
    const auto parsed = read_transition(*slide.transition_xml);
    if (!parsed || *parsed != *slide.transition) return std::nullopt;
    return slide.transition_xml;
}

}  // namespace ondrel::slides
