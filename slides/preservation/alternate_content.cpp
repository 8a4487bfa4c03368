#include "slides/preservation/alternate_content.hpp"

#include <array>

#include "core/xml/reader.hpp"
#include "slides/reader/attribute_readers.hpp"
#include "slides/reader/numbers.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {
namespace {

// The namespaces whose markup this reader turns into model shapes.
constexpr std::array<std::string_view, 6> supported_prefixes = {"p", "a", "r", "pic", "c", "dgm"};

bool is_tag(const xml::Event& event) {
    return event.kind == xml::EventKind::StartTag || event.kind == xml::EventKind::EmptyTag;
}

bool has_relationship_attribute(const xml::Event& tag) {
    auto cursor = tag.attributes();
    while (auto next = cursor.next()) {
        if (*next && (*next)->name.starts_with("r:")) return true;
    }
    return false;
}

std::string_view trim_id(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

AlternateContentClass classify_alternate_content(std::string_view block) {
    xml::Reader reader(block, xml::ReaderOptions{.validate_utf8 = false});
    bool first = true;
    bool choice_has_requires = false;
    for (;;) {
        auto event = reader.next();
        if (!event) return AlternateContentClass::Keep;
        if (event->kind == xml::EventKind::EndOfInput) break;
        if (!is_tag(*event)) continue;
        const std::string_view local = xml_local_name(event->name);
        if (first && local != "AlternateContent") return AlternateContentClass::Keep;
        first = false;
        if (local == "oleObj" || local == "graphicFrame" || local == "contentPart" || has_relationship_attribute(*event)) {
            return AlternateContentClass::Walk;
        }
        if (local == "Choice" && find_attr(*event, "Requires")) choice_has_requires = true;
    }
    if (first) return AlternateContentClass::Keep;
    return choice_has_requires ? AlternateContentClass::KeepConsultChoice : AlternateContentClass::Keep;
}

std::optional<std::string> choice_requires(std::string_view block) {
    xml::Reader reader(block, xml::ReaderOptions{.validate_utf8 = false});
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return std::nullopt;
        if (is_tag(*event) && xml_local_name(event->name) == "Choice") return find_attr(*event, "Requires");
    }
}

bool choice_requirements_supported(std::string_view requires_value) {
    constexpr std::string_view blanks = " \t\r\n";
    std::size_t at = 0;
    while ((at = requires_value.find_first_not_of(blanks, at)) != std::string_view::npos) {
        const std::size_t end = requires_value.find_first_of(blanks, at);
        const std::string_view prefix = requires_value.substr(at, end == std::string_view::npos ? end : end - at);
        bool known = false;
        for (const std::string_view supported : supported_prefixes) known = known || prefix == supported;
        if (!known) return false;
        if (end == std::string_view::npos) break;
        at = end;
    }
    return true;
}

std::optional<std::string> alternate_content_branch(std::string_view block, bool use_choice) {
    const std::string_view wanted = use_choice ? "Choice" : "Fallback";
    xml::Reader reader(block, xml::ReaderOptions{.validate_utf8 = false});
    std::uint32_t depth = 0;
    std::optional<std::size_t> body_start;
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return std::nullopt;
        const bool named = xml_local_name(event->name) == wanted;
        if (event->kind == xml::EventKind::StartTag) {
            if (depth == 1 && named && !body_start) body_start = event->end;
            ++depth;
        } else if (event->kind == xml::EventKind::EmptyTag) {
            if (depth == 1 && named && !body_start) return std::string();
        } else if (event->kind == xml::EventKind::EndTag) {
            if (depth > 0) --depth;
            if (depth == 1 && named && body_start) {
                return std::string(block.substr(*body_start, event->begin - *body_start));
            }
        }
    }
}

std::optional<Position> alternate_content_position(std::string_view block) {
    xml::Reader reader(block, xml::ReaderOptions{.validate_utf8 = false});
    std::optional<Position> position;
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return position;
        const std::string_view local = xml_local_name(event->name);
        if (local == "xfrm") {
            if (event->kind == xml::EventKind::EmptyTag) return position ? position : Position{};
            if (event->kind == xml::EventKind::EndTag && position) return position;
            if (event->kind == xml::EventKind::StartTag && !position) position = Position{};
        } else if (position && event->kind == xml::EventKind::EmptyTag) {
            if (local == "off") std::tie(position->x_emu, position->y_emu) = read_off(*event);
            if (local == "ext") std::tie(position->width_emu, position->height_emu) = read_ext(*event);
        }
    }
}

std::optional<std::uint32_t> alternate_content_shape_id(std::string_view block) {
    xml::Reader reader(block, xml::ReaderOptions{.validate_utf8 = false});
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return std::nullopt;
        if (!is_tag(*event) || xml_local_name(event->name) != "cNvPr") continue;
        const auto id = find_attr(*event, "id");
        return id ? parse_owned_u32(trim_id(*id)) : std::nullopt;
    }
}

}  // namespace ondrel::slides
