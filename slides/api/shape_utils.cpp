#include "slides/api/shape_utils.hpp"

#include <algorithm>
#include <charconv>

namespace ondrel::slides {

PlaceholderType placeholder_type_from_attr(std::string_view value) {
    if (value == "title") return PlaceholderType{PlaceholderType::Title{}};
    if (value == "body") return PlaceholderType{PlaceholderType::Body{}};
    if (value == "ctrTitle") return PlaceholderType{PlaceholderType::CtrTitle{}};
    if (value == "subTitle") return PlaceholderType{PlaceholderType::SubTitle{}};
    if (value == "dt") return PlaceholderType{PlaceholderType::Date{}};
    if (value == "ftr") return PlaceholderType{PlaceholderType::Footer{}};
    if (value == "sldNum") return PlaceholderType{PlaceholderType::SlideNum{}};
    if (value == "pic") return PlaceholderType{PlaceholderType::Pic{}};
    if (value == "chart") return PlaceholderType{PlaceholderType::Chart{}};
    return PlaceholderType{PlaceholderType::Other{std::string(value)}};
}

void clear_source_ids(Shape& shape) {
    std::visit([](auto& value) { value.source_id.reset(); }, shape.value);
    if (auto* group = std::get_if<Shape::Group>(&shape.value)) {
        for (Shape& child : group->children) clear_source_ids(child);
    }
}

namespace {

void clear_picture_paths(Shape& shape) {
    if (auto* image = std::get_if<Shape::Image>(&shape.value)) image->source_path_in_zip.clear();
    if (auto* group = std::get_if<Shape::Group>(&shape.value)) {
        for (Shape& child : group->children) clear_picture_paths(child);
    }
}

// The first value of an id attribute of the tag that reads as an unsigned 32-bit number.
std::optional<std::uint32_t> first_numeric_id(std::string_view tag) {
    for (std::size_t at = tag.find("id=\""); at != std::string_view::npos; at = tag.find("id=\"", at + 1)) {
        if (at > 0 && tag[at - 1] != ' ' && tag[at - 1] != '\t' && tag[at - 1] != '\n' && tag[at - 1] != '\r') continue;
        const std::size_t value = at + 4;
        const std::size_t close = tag.find('"', value);
        std::string_view digits = tag.substr(value, close == std::string_view::npos ? tag.size() - value : close - value);
        if (digits.starts_with('+')) digits.remove_prefix(1);
        std::uint32_t id = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
        if (!digits.empty() && ec == std::errc{} && end == digits.data() + digits.size()) return id;
    }
    return std::nullopt;
}

}  // namespace

std::vector<Shape> comparable_shape_copies(const std::vector<Shape>& shapes) {
    std::vector<Shape> copies = shapes;
    for (Shape& copy : copies) {
        clear_source_ids(copy);
        clear_picture_paths(copy);
    }
    return copies;
}

std::optional<Placeholder> first_placeholder(const std::vector<Shape>& shapes) {
    for (const Shape& shape : shapes) {
        const std::optional<Placeholder> found = std::visit(
            [](const auto& value) -> std::optional<Placeholder> {
                if constexpr (requires { value.placeholder; }) {
                    return value.placeholder;
                } else {
                    return std::nullopt;
                }
            },
            shape.value);
        if (found) return found;
    }
    return std::nullopt;
}

std::uint32_t max_ctn_id(std::string_view timing_xml) {
    std::uint32_t greatest = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = timing_xml.find("<p:cTn ", from);
        if (at == std::string_view::npos) return greatest;
        const std::size_t close = timing_xml.find('>', at);
        const std::size_t end = close == std::string_view::npos ? timing_xml.size() : close;
        if (const auto id = first_numeric_id(timing_xml.substr(at, end - at))) greatest = std::max(greatest, *id);
        from = end;
    }
}

bool json_has_chart_xml_raw(const serde::Json& value) {
    if (value.is_object()) {
        for (const serde::JsonMember& member : value.members()) {
            if (member.key() == "chart_xml_raw") {
                const serde::Json& raw = member.value;
                if (!raw.is_null() && !(raw.is_string() && raw.as_string().empty())) return true;
            }
            if (json_has_chart_xml_raw(member.value)) return true;
        }
        return false;
    }
    if (value.is_array()) {
        return std::ranges::any_of(value.items(), [](const serde::Json& item) { return json_has_chart_xml_raw(item); });
    }
    return false;
}

bool has_master_or_layout_parts(const std::map<std::string, std::string>& entries) {
    return std::ranges::any_of(entries, [](const auto& entry) {
        const std::string_view name = entry.first;
        return name.find("/_rels/") == std::string_view::npos && name.ends_with(".xml") &&
               (name.starts_with("ppt/slideMasters/") || name.starts_with("ppt/slideLayouts/"));
    });
}

std::pair<std::uint32_t, std::string> natural_name_key(std::string_view name) {
    constexpr std::uint32_t unnumbered = 4294967295u;
    const std::size_t first_digit = name.find_first_of("0123456789");
    std::uint32_t number = unnumbered;
    if (first_digit != std::string_view::npos) {
        const std::string_view digits = name.substr(first_digit);
        const bool all_digits = digits.find_first_not_of("0123456789") == std::string_view::npos;
        std::uint32_t parsed = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
        if (all_digits && ec == std::errc{} && ptr == digits.data() + digits.size()) number = parsed;
    }
    return {number, std::string(name)};
}

std::vector<std::string> template_layout_stems(const TemplatePackage& package) {
    constexpr std::string_view folder = "ppt/slideLayouts/";
    std::vector<std::string> stems;
    for (const auto& [name, text] : package.parts) {
        if (!name.starts_with(folder)) continue;
        std::string_view rest = std::string_view(name).substr(folder.size());
        if (rest.find('/') != std::string_view::npos || !rest.ends_with(".xml")) continue;
        while (rest.ends_with(".xml")) rest.remove_suffix(4);
        stems.emplace_back(rest);
    }
    std::ranges::stable_sort(stems, [](const std::string& a, const std::string& b) {
        return natural_name_key(a) < natural_name_key(b);
    });
    return stems;
}

}  // namespace ondrel::slides
