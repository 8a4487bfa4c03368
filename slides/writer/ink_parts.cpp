#include "slides/writer/ink_parts.hpp"

#include <fmt/format.h>

#include "core/log/log.hpp"
#include "slides/writer/package_parts.hpp"
#include "slides/writer/package_texts.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view ink_log_target = "ondrel_slides::writer";

bool is_name_end(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>'; }

// The local name of the block's root element (after a declaration, comments and blanks).
std::string_view root_local_name(std::string_view xml) {
    std::size_t at = 0;
    while (true) {
        at = xml.find('<', at);
        if (at == std::string_view::npos || at + 1 >= xml.size()) return {};
        if (xml[at + 1] != '?' && xml[at + 1] != '!') break;
        ++at;
    }
    std::size_t end = at + 1;
    while (end < xml.size() && !is_name_end(xml[end])) ++end;
    std::string_view name = xml.substr(at + 1, end - at - 1);
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Replaces the value of `name` in the tag at [start, end) of `text`; false when it is absent.
bool set_attr_in_tag(std::string& text, std::pair<std::size_t, std::size_t> tag, std::string_view name,
                     std::string_view value) {
    const auto range = attr_value_range(std::string_view(text).substr(tag.first, tag.second - tag.first), name);
    if (!range) return false;
    text.replace(tag.first + range->first, range->second - range->first, value);
    return true;
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> find_element_tag(std::string_view xml, std::string_view local_name) {
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        std::size_t end = at + 1;
        while (end < xml.size() && !is_name_end(xml[end])) ++end;
        const std::string_view name = xml.substr(at + 1, end - at - 1);
        const std::size_t colon = name.rfind(':');
        const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
        if (local != local_name || name.starts_with('/')) continue;
        const std::size_t close = tag_end_outside_quotes(xml, end);
        if (close >= xml.size()) return std::nullopt;
        return std::pair{at, close + 1};
    }
    return std::nullopt;
}

std::optional<std::string> rewrite_ink_block(std::string_view block, std::string_view ink_rid,
                                             const std::optional<std::string>& image_rid) {
    std::string out(block);
    const auto part = find_element_tag(out, "contentPart");
    if (!part || !set_attr_in_tag(out, *part, "r:id", ink_rid)) return std::nullopt;
    const auto fallback = find_element_tag(out, "Fallback");
    if (!fallback) return out;
    if (image_rid) {
        const std::string_view rest = std::string_view(out).substr(fallback->second);
        if (const auto blip = find_element_tag(rest, "blip")) {
            set_attr_in_tag(out, {fallback->second + blip->first, fallback->second + blip->second}, "r:embed", *image_rid);
        }
        return out;
    }
    const std::string_view tag = std::string_view(out).substr(fallback->first, fallback->second - fallback->first);
    std::size_t end = fallback->second;
    if (!tag.ends_with("/>")) {
        const std::size_t name_end = tag.find_first_of(" \t\r\n/>", 1);
        const std::string closing = fmt::format("</{}>", tag.substr(1, name_end - 1));
        const std::size_t close = out.find(closing, fallback->second);
        if (close == std::string::npos) return std::nullopt;
        end = close + closing.size();
    }
    out.erase(fallback->first, end - fallback->first);
    return out;
}

InkPass run_ink_pass(const std::vector<Slide>& slides, const SaveBytesLookup& lookup) {
    InkPass pass;
    for (const Slide& slide : slides) {
        SlideInk& ink = pass.slides.emplace_back();
        std::size_t count = 0;
        for (const InkAnnotation& annotation : slide.ink) {
            const std::string_view root = root_local_name(annotation.block_xml);
            const auto part = find_element_tag(annotation.block_xml, "contentPart");
            const bool usable = (root == "AlternateContent" || root == "contentPart") && part &&
                                decoded_attr_value(std::string_view(annotation.block_xml).substr(part->first, part->second - part->first), "r:id");
            if (!usable) {
                log::warn(ink_log_target, "GAP-676: bloco de tinta inválido — fica de fora do save");
                continue;
            }
            auto bytes = lookup(annotation.ink_part_id);
            if (!bytes) {
                log::warn(ink_log_target, "GAP-676: bytes da part de tinta não encontrados — a tinta sai",
                          {{"id", annotation.ink_part_id}});
                continue;
            }
            ++count;
            const std::string ink_rid = fmt::format("rIdInk{}", count);
            std::optional<std::string> picture;
            if (annotation.fallback_image_id) picture = lookup(*annotation.fallback_image_id);
            const std::optional<std::string> image_rid =
                picture ? std::optional(fmt::format("rIdInkImg{}", count)) : std::nullopt;
            auto block = rewrite_ink_block(annotation.block_xml, ink_rid, image_rid);
            if (!block) continue;
            const std::size_t n = pass.ink_parts.size() + 1;
            const std::string type = annotation.rel_type.empty() ? default_ink_rel_type() : annotation.rel_type;
            write_relationship_element(ink.relationships, ink_rid, type, fmt::format("../ink/ink{}.xml", n), false);
            pass.ink_parts.push_back({fmt::format("ppt/ink/ink{}.xml", n), std::move(*bytes), "application/inkml+xml"});
            if (picture) {
                const std::string extension(image_extension(*picture));
                const std::size_t m = pass.images.size() + 1;
                write_relationship_element(ink.relationships, *image_rid,
                                           "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
                                           fmt::format("../media/ondrel_ink{}.{}", m, extension), false);
                pass.images.push_back({fmt::format("ppt/media/ondrel_ink{}.{}", m, extension), std::move(*picture),
                                       std::string(content_type_for_extension(extension))});
            }
            ink.blocks += *block;
        }
    }
    return pass;
}

std::string ink_content_type_overrides(const InkPass& ink) {
    std::string out;
    for (const auto* list : {&ink.ink_parts, &ink.images}) {
        for (const InkPackagePart& part : *list) {
            fmt::format_to(std::back_inserter(out), R"(<Override PartName="/{}" ContentType="{}"/>)", part.part_name,
                           part.content_type);
        }
    }
    return out;
}

}  // namespace ondrel::slides
