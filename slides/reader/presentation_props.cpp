#include "slides/reader/presentation_props.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"
#include "core/xml/reader.hpp"
#include "slides/reader/master_info.hpp"
#include "slides/reader/numbers.hpp"
#include "slides/reader/package_entries.hpp"
#include "slides/reader/part_paths.hpp"
#include "slides/reader/relationships.hpp"
#include "slides/reader/show_props.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view props_log_target = "ondrel_slides::reader";

bool is_open_tag(const xml::Event& event) {
    return event.kind == xml::EventKind::StartTag || event.kind == xml::EventKind::EmptyTag;
}

std::optional<std::int64_t> parse_emu(std::optional<std::string> text) {
    if (!text || text->empty()) return std::nullopt;
    std::int64_t value = 0;
    const char* first = text->data();
    const char* last = first + text->size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end != last) return std::nullopt;
    return value;
}

void read_slide_size(std::string_view presentation_xml, Presentation& presentation) {
    xml::Reader reader(presentation_xml);
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return;
        if (!event->is_tag("sldSz")) continue;
        if (const auto cx = parse_emu(find_attr(*event, "cx")); cx && *cx > 0) presentation.slide_width_emu = *cx;
        if (const auto cy = parse_emu(find_attr(*event, "cy")); cy && *cy >= 1) presentation.slide_height_emu = *cy;
        if (auto type = find_attr(*event, "type"); type && !type->empty()) presentation.slide_size_type = *type;
        return;
    }
}

void read_main_content_type(const zip::Archive& archive, Presentation& presentation) {
    const auto types = read_package_entry_opt(archive, "[Content_Types].xml");
    if (!types) return;
    xml::Reader reader(*types);
    for (;;) {
        auto event = reader.next();
        if (!event) {
            log::warn(props_log_target,
                      "[Content_Types].xml malformado — content-type da parte principal cai no default",
                      {{"entry", "[Content_Types].xml"}, {"error", event.error().message()}});
            return;
        }
        if (event->kind == xml::EventKind::EndOfInput) return;
        if (!event->is_tag("Override") || find_attr(*event, "PartName") != "/ppt/presentation.xml") continue;
        if (auto type = find_attr(*event, "ContentType"); type && !type->empty()) {
            presentation.main_part_content_type = std::move(*type);
        }
        return;
    }
}


bool is_slide_list(const xml::Event& event) { return event.name == "sldIdLst" || event.name == "p:sldIdLst"; }

// Slide id to its place among the readable ids of sldIdLst.
SlideIdIndex slide_id_index(std::string_view presentation_xml) {
    SlideIdIndex index;
    std::uint32_t counter = 0;
    bool in_list = false;
    xml::Reader reader(presentation_xml);
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) break;
        if (event->kind == xml::EventKind::StartTag && is_slide_list(*event)) in_list = true;
        if (event->kind == xml::EventKind::EndTag && is_slide_list(*event)) in_list = false;
        if (in_list && is_open_tag(*event) && is_slide_id_element(*event)) record_slide_id(*event, counter, index);
    }
    return index;
}

void read_sections(std::string_view presentation_xml, Presentation& presentation) {
    const SlideIdIndex index = slide_id_index(presentation_xml);
    std::optional<PresentationSection> open;
    std::vector<std::uint32_t> ids;
    bool in_list = false;
    const auto close = [&] {
        for (const std::uint32_t id : ids) {
            if (const auto found = index.find(id); found != index.end()) open->slide_indices.push_back(found->second);
        }
        presentation.sections.push_back(std::move(*open));
        open.reset();
        ids.clear();
    };
    xml::Reader reader(presentation_xml);
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) break;
        const std::string_view local = event->local_name();
        if (event->kind == xml::EventKind::StartTag && local == "sectionLst") in_list = true;
        if (!in_list) continue;
        if (event->kind == xml::EventKind::EndTag && local == "sectionLst") break;
        if (local == "section" && is_open_tag(*event)) {
            open = PresentationSection{find_attr(*event, "name").value_or(""), {}, find_attr(*event, "id")};
            ids.clear();
            if (event->kind == xml::EventKind::EmptyTag) close();
        } else if (local == "section" && event->kind == xml::EventKind::EndTag && open) {
            close();
        } else if (local == "sldId" && event->kind == xml::EventKind::EmptyTag && open) {
            if (const auto id = find_attr(*event, "id")) {
                if (const auto number = parse_owned_u32(*id)) ids.push_back(*number);
            }
        }
    }
}

void read_custom_shows(std::string_view presentation_xml, Presentation& presentation) {
    presentation.custom_show_list_xml = first_raw_element(presentation_xml, "custShowLst");
    if (!presentation.custom_show_list_xml) return;
    SlidePositionMap positions;
    const auto rids = read_slide_id_list(presentation_xml);
    for (std::uint32_t i = 0; i < rids.size(); ++i) positions.emplace(rids[i], i);
    std::optional<CustomShow> open;
    bool in_list = false;
    xml::Reader reader(presentation_xml);
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) break;
        const std::string_view local = event->local_name();
        if (event->kind == xml::EventKind::StartTag && local == "custShowLst") in_list = true;
        if (!in_list) continue;
        if (event->kind == xml::EventKind::EndTag && local == "custShowLst") break;
        if (local == "custShow" && event->kind == xml::EventKind::StartTag) {
            open = new_custom_show(*event);
        } else if (local == "custShow" && event->kind == xml::EventKind::EmptyTag) {
            presentation.custom_shows.push_back(new_custom_show(*event));
        } else if (local == "custShow" && event->kind == xml::EventKind::EndTag && open) {
            presentation.custom_shows.push_back(std::move(*open));
            open.reset();
        } else if (local == "sld" && is_open_tag(*event) && open) {
            add_custom_show_slide(&*open, *event, positions);
        }
    }
}

bool plain_attribute_name(std::string_view name) {
    if (name.empty() || name == "xmlns" || name.find(':') != std::string_view::npos) return false;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(name[0]) && name[0] != '_') return false;
    return std::all_of(name.begin(), name.end(), [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
    });
}

std::optional<std::string> read_root_attrs(std::string_view presentation_xml) {
    xml::Reader reader(presentation_xml);
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return std::nullopt;
        if (event->kind != xml::EventKind::StartTag || event->local_name() != "presentation") continue;
        std::string out;
        auto cursor = event->attributes();
        while (auto next = cursor.next()) {
            if (!*next || !plain_attribute_name((*next)->name)) continue;
            const auto value = decode_xml_entities((*next)->raw_value);
            if (!value) continue;
            out += ' ';
            out += (*next)->name;
            out += "=\"";
            out += xml::escape_attribute(*value);
            out += '"';
        }
        if (out.empty()) return std::nullopt;
        return out;
    }
}

void read_font_rels(const zip::Archive& archive, Presentation& presentation) {
    auto rels = read_part_rels(archive, "ppt/_rels/presentation.xml.rels");
    if (!rels) return;
    for (const auto& [rid, entry] : rels->items()) {
        if (rel_type_is(entry.rel_type, "font")) presentation.embedded_font_rels.push_back(EmbeddedFontRel{rid, entry.target});
    }
    std::sort(presentation.embedded_font_rels.begin(), presentation.embedded_font_rels.end(),
              [](const EmbeddedFontRel& a, const EmbeddedFontRel& b) { return a.rid < b.rid; });
}

}  // namespace

std::optional<std::string> first_raw_element(std::string_view xml_text, std::string_view local_name) {
    xml::Reader reader(xml_text);
    std::size_t begin = 0;
    std::size_t depth = 0;
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return std::nullopt;
        if (depth == 0) {
            if (!event->is_tag(local_name)) continue;
            if (event->kind == xml::EventKind::EmptyTag) return std::string(xml_text.substr(event->begin, event->end - event->begin));
            begin = event->begin;
            depth = 1;
            continue;
        }
        if (event->kind == xml::EventKind::StartTag) ++depth;
        if (event->kind == xml::EventKind::EndTag && --depth == 0) {
            return std::string(xml_text.substr(begin, event->end - begin));
        }
    }
}

void read_presentation_props(const zip::Archive& archive, Presentation& presentation) {
    // One read of the part serves every step; a missing or unreadable part leaves the defaults.
    if (const auto xml = read_package_entry_opt(archive, "ppt/presentation.xml")) {
        read_sections(*xml, presentation);
        read_custom_shows(*xml, presentation);
        read_slide_size(*xml, presentation);
        presentation.embedded_font_lst_xml = first_raw_element(*xml, "embeddedFontLst");
        read_font_rels(archive, presentation);
        presentation.default_text_style_xml = first_raw_element(*xml, "defaultTextStyle");
        presentation.presentation_root_attrs = read_root_attrs(*xml);
    }
    read_main_content_type(archive, presentation);
    if (const auto props = read_package_entry_opt(archive, "ppt/presProps.xml"); props && text::is_valid_utf8(*props)) {
        presentation.show_props = read_show_props(*props);
    }
}

}  // namespace ondrel::slides
