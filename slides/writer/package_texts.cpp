#include "slides/writer/package_texts.hpp"

#include <set>
#include <unordered_set>

#include <fmt/format.h>

#include "core/text/ascii.hpp"
#include "slides/writer/package_parts.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view texts_office_rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view sections_ext_uri = "{521415D9-36F7-43E2-AB2F-B90AF26B5E84}";

void append_override(std::string& out, std::string_view part_name, std::string_view content_type) {
    fmt::format_to(std::back_inserter(out), R"(<Override PartName="{}" ContentType="{}"/>)", part_name, content_type);
}

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool is_hex_group(std::string_view group, std::size_t length) {
    if (group.size() != length) return false;
    for (const char c : group) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

bool is_section_guid(std::string_view id) {
    if (id.size() < 2 || id.front() != '{' || id.back() != '}') return false;
    std::string_view inner = id.substr(1, id.size() - 2);
    constexpr std::size_t lengths[] = {8, 4, 4, 4, 12};
    for (std::size_t i = 0; i < 5; ++i) {
        const std::size_t dash = inner.find('-');
        const std::string_view group = i == 4 ? inner : inner.substr(0, dash);
        if (i < 4 && dash == std::string_view::npos) return false;
        if (!is_hex_group(group, lengths[i])) return false;
        if (i < 4) inner.remove_prefix(dash + 1);
    }
    return true;
}

std::string section_id(const PresentationSection& section, std::size_t position,
                       std::unordered_set<std::string>& given) {
    if (section.id && is_section_guid(*section.id) && given.insert(upper_ascii(*section.id)).second) {
        return *section.id;
    }
    for (std::uint64_t counter = position;; counter += 0x10000) {
        std::string candidate = fmt::format("{{6A7C0D25-5EC7-4000-8000-{:012X}}}", counter);
        if (given.insert(candidate).second) return candidate;
    }
}

}  // namespace

std::string write_content_types_xml(const ContentTypesInput& input) {
    std::string out(xml_declaration);
    out += R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)";
    out += R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)";
    out += R"(<Default Extension="xml" ContentType="application/xml"/>)";
    if (input.has_embedded_fonts) out += R"(<Default Extension="fntdata" ContentType="application/x-fontdata"/>)";
    std::set<std::string, std::less<>> extensions;
    for (const MediaPart& media : input.media) {
        const std::size_t dot = media.part_name.rfind('.');
        if (dot == std::string::npos) continue;
        const std::string_view extension = std::string_view(media.part_name).substr(dot + 1);
        if (!extensions.insert(text::ascii_lower(extension)).second) continue;
        fmt::format_to(std::back_inserter(out), R"(<Default Extension="{}" ContentType="{}"/>)", extension,
                       content_type_for_extension(extension));
    }
    append_override(out, "/ppt/presentation.xml", xml_escape(input.main_content_type));
    append_override(out, "/ppt/slideMasters/slideMaster1.xml",
                    "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml");
    for (const std::string& layout : input.layout_names) {
        append_override(out, "/ppt/slideLayouts/" + layout + ".xml",
                        "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml");
    }
    append_override(out, "/ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml");
    for (std::uint64_t i = 1; i <= input.slide_count; ++i) {
        append_override(out, fmt::format("/ppt/slides/slide{}.xml", i),
                        "application/vnd.openxmlformats-officedocument.presentationml.slide+xml");
    }
    if (!input.notes_slide_numbers.empty()) {
        append_override(out, "/ppt/notesMasters/notesMaster1.xml",
                        "application/vnd.openxmlformats-officedocument.presentationml.notesMaster+xml");
        for (const std::uint64_t number : input.notes_slide_numbers) {
            append_override(out, fmt::format("/ppt/notesSlides/notesSlide{}.xml", number),
                            "application/vnd.openxmlformats-officedocument.presentationml.notesSlide+xml");
        }
    }
    for (const ChartPackagePart& chart : input.charts) {
        append_override(out, "/" + chart.part_name, "application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    }
    std::set<std::string, std::less<>> companions;
    for (const ChartPackagePart& chart : input.charts) {
        for (const ChartSidecar& sidecar : chart.sidecars) {
            if (!sidecar.content_type) continue;
            std::string name = "/ppt/charts/" + sidecar.part_name;
            if (!companions.insert(name).second) continue;
            append_override(out, name, *sidecar.content_type);
        }
    }
    out += "</Types>";
    return out;
}

std::string write_presentation_rels(std::uint64_t slide_count, bool has_notes_master,
                                    const std::vector<EmbeddedFontRel>& font_rels) {
    std::string out(xml_declaration);
    out += relationships_start;
    write_relationship_element(out, "rId1", fmt::format("{}slideMaster", texts_office_rel), "slideMasters/slideMaster1.xml",
                               false);
    for (std::uint64_t i = 0; i < slide_count; ++i) {
        write_relationship_element(out, fmt::format("rId{}", i + 2), fmt::format("{}slide", texts_office_rel),
                                   fmt::format("slides/slide{}.xml", i + 1), false);
    }
    write_relationship_element(out, fmt::format("rId{}", slide_count + 2), fmt::format("{}theme", texts_office_rel),
                               "theme/theme1.xml", false);
    if (has_notes_master) {
        write_relationship_element(out, fmt::format("rId{}", slide_count + 3), fmt::format("{}notesMaster", texts_office_rel),
                                   "notesMasters/notesMaster1.xml", false);
    }
    for (const EmbeddedFontRel& font : font_rels) {
        write_relationship_element(out, font.rid, fmt::format("{}font", texts_office_rel), font.target, false);
    }
    out += "</Relationships>";
    return out;
}

std::uint64_t notes_relationship_number(const std::vector<ImageRel>& images, const std::vector<ChartRel>& charts,
                                        const std::vector<MediaRel>& media) {
    std::uint64_t number = 2 + charts.size() + 2 * media.size();
    for (const ImageRel& image : images) number += image.svg_rid ? 2 : 1;
    return number;
}

std::string write_slide_rels(const SlideRelsInput& input) {
    std::string out(xml_declaration);
    out += relationships_start;
    write_relationship_element(out, "rId1", fmt::format("{}slideLayout", texts_office_rel),
                               fmt::format("../slideLayouts/{}.xml", input.layout_name), false);
    const std::string image_type = fmt::format("{}image", texts_office_rel);
    for (const ImageRel& image : input.images) {
        write_relationship_element(out, image.rid, image_type, image.target, false);
        if (image.svg_rid && image.svg_target) write_relationship_element(out, *image.svg_rid, image_type, *image.svg_target, false);
    }
    for (const ChartRel& chart : input.charts) {
        write_relationship_element(out, chart.rid, fmt::format("{}chart", texts_office_rel), chart.target, false);
    }
    for (const MediaRel& media : input.media) {
        const std::string type = fmt::format("{}{}", texts_office_rel, media.kind == MediaKind::Video ? "video" : "audio");
        write_relationship_element(out, media.rid, type, media.target, media.external);
        if (!media.external) {
            write_relationship_element(out, media.media_rid, "http://schemas.microsoft.com/office/2007/relationships/media",
                                       media.target, false);
        }
    }
    if (input.notes_slide_number) {
        write_relationship_element(out, fmt::format("rId{}", notes_relationship_number(input.images, input.charts, input.media)),
                                   fmt::format("{}notesSlide", texts_office_rel),
                                   fmt::format("../notesSlides/notesSlide{}.xml", *input.notes_slide_number), false);
    }
    for (const RelationshipEntry& kept : input.kept) {
        write_relationship_element(out, kept.id, kept.rel_type, kept.target, kept.external);
    }
    append_link_relationships(out, input.links);
    out += "</Relationships>";
    return out;
}

void insert_before_marker(std::string& text, std::string_view marker, std::string_view insertion) {
    if (insertion.empty()) return;
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) return;
    text.insert(at, insertion);
}

void append_link_relationships(std::string& text, const std::vector<HyperlinkRel>& links) {
    for (const HyperlinkRel& link : links) {
        write_relationship_element(text, link.id, std::string(texts_office_rel) + (link.external ? "hyperlink" : "slide"),
                                   link.target, link.external);
    }
}

void write_relationship_element(std::string& text, std::string_view id, std::string_view type,
                                std::string_view target, bool external) {
    text += R"(<Relationship Id=")";
    append_xml_escaped(text, id);
    text += R"(" Type=")";
    append_xml_escaped(text, type);
    text += R"(" Target=")";
    append_xml_escaped(text, target);
    text += external ? R"(" TargetMode="External"/>)" : R"("/>)";
}

std::string write_presentation_xml(const PresentationPartInput& input) {
    const std::uint64_t n = input.slide_count;
    std::string out(xml_declaration);
    out += R"(<p:presentation xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
           R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
           R"( xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main")";
    if (!input.sections.empty()) out += R"( xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main")";
    if (input.presentation_root_attrs) out += *input.presentation_root_attrs;
    out += R"(><p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst>)";
    if (input.has_notes_master) {
        fmt::format_to(std::back_inserter(out), R"(<p:notesMasterIdLst><p:notesMasterId r:id="rId{}"/></p:notesMasterIdLst>)",
                       input.notes_master_rel_number);
    }
    out += "<p:sldIdLst>";
    for (std::uint64_t i = 0; i < n; ++i) fmt::format_to(std::back_inserter(out), R"(<p:sldId id="{}" r:id="rId{}"/>)", 256 + i, i + 2);
    out += "</p:sldIdLst>";
    fmt::format_to(std::back_inserter(out), R"(<p:sldSz cx="{}" cy="{}")", input.slide_width_emu, input.slide_height_emu);
    if (input.slide_size_type && !input.slide_size_type->empty()) out += R"( type=")" + xml_escape(*input.slide_size_type) + '"';
    out += R"(/><p:notesSz cx="6858000" cy="9144000"/>)";
    if (input.embedded_font_lst_xml) out += *input.embedded_font_lst_xml;
    if (!input.custom_shows.empty()) {
        out += "<p:custShowLst>";
        for (const CustomShow& show : input.custom_shows) {
            fmt::format_to(std::back_inserter(out), R"(<p:custShow name="{}" id="{}"><p:sldLst>)", xml_escape(show.name), show.id);
            for (const std::uint32_t k : show.slide_indices) {
                if (k < n) fmt::format_to(std::back_inserter(out), R"(<p:sld r:id="rId{}"/>)", std::uint64_t{k} + 2);
            }
            out += "</p:sldLst></p:custShow>";
        }
        out += "</p:custShowLst>";
    } else if (input.custom_show_list_xml) {
        out += *input.custom_show_list_xml;
    }
    if (input.default_text_style_xml) out += *input.default_text_style_xml;
    if (!input.sections.empty()) {
        out += R"(<p:extLst><p:ext uri=")";
        out += sections_ext_uri;
        out += R"("><p14:sectionLst>)";
        std::unordered_set<std::string> given;
        for (std::size_t s = 0; s < input.sections.size(); ++s) {
            const PresentationSection& section = input.sections[s];
            fmt::format_to(std::back_inserter(out), R"(<p14:section name="{}" id="{}">)", xml_escape(section.name),
                           xml_escape(section_id(section, s, given)));
            std::string ids;
            for (const std::uint32_t k : section.slide_indices) {
                if (k < n) fmt::format_to(std::back_inserter(ids), R"(<p14:sldId id="{}"/>)", 256 + std::uint64_t{k});
            }
            out += ids.empty() ? "<p14:sldIdLst/>" : "<p14:sldIdLst>" + ids + "</p14:sldIdLst>";
            out += "</p14:section>";
        }
        out += "</p14:sectionLst></p:ext></p:extLst>";
    }
    out += "</p:presentation>";
    return out;
}

RenumberedFonts renumber_embedded_font_rids(std::string_view font_lst_xml, const std::vector<EmbeddedFontRel>& rels,
                                            std::uint64_t base) {
    RenumberedFonts result{std::string(font_lst_xml), {}};
    std::string& xml = result.xml;
    const auto replace_all = [&xml](const std::string& from, const std::string& to) {
        if (from.empty()) return;
        for (std::size_t at = xml.find(from); at != std::string::npos; at = xml.find(from, at + to.size())) {
            xml.replace(at, from.size(), to);
        }
    };
    const auto placeholder = [](std::size_t i) { return std::string(1, '\0') + "FR" + std::to_string(i) + '\0'; };
    for (std::size_t i = 0; i < rels.size(); ++i) {
        replace_all('"' + rels[i].rid + '"', '"' + placeholder(i) + '"');
        replace_all('\'' + rels[i].rid + '\'', '\'' + placeholder(i) + '\'');
    }
    for (std::size_t k = 0; k < rels.size(); ++k) {
        const std::string id = fmt::format("rId{}", base + k);
        replace_all(placeholder(k), id);
        result.rels.push_back(EmbeddedFontRel{id, rels[k].target});
    }
    return result;
}

}  // namespace ondrel::slides
