#pragma once
// The bookkeeping parts of a written package: [Content_Types].xml, the relationships of the
// presentation and of each slide, and ppt/presentation.xml. They share one fixed numbering so no
// map of ids travels between them: with N slides the master is "rId1" of the presentation, slide
// i (from 1) is ppt/slides/slide{i}.xml with "rId{i+1}" and slide id 255 + i, the theme is
// "rId{N+2}", the notes master "rId{N+3}", and embedded fonts follow.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "slides/model/presentation.hpp"
#include "slides/writer/hyperlinks.hpp"
#include "slides/writer/relationship_remap.hpp"
#include "slides/writer/shape_tree.hpp"

namespace ondrel::slides {

struct MediaPart {
    std::string part_name;  // ppt/media/...
    std::string bytes;
};

// One chart of the package; sidecar names are relative to ppt/charts/.
struct ChartPackagePart {
    std::string part_name;
    std::string xml;
    std::optional<std::string> rels_part_name;
    std::optional<std::string> rels;
    std::vector<ChartSidecar> sidecars;
};

inline constexpr std::string_view xml_declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
inline constexpr std::string_view relationships_start =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
inline constexpr std::string_view presentation_main_content_type =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";

struct ContentTypesInput {
    std::uint64_t slide_count = 0;
    const std::vector<MediaPart>& media;
    const std::vector<std::uint64_t>& notes_slide_numbers;
    const std::vector<ChartPackagePart>& charts;
    const std::vector<std::string>& layout_names;
    bool has_embedded_fonts = false;
    std::string_view main_content_type;
};

// One Default per media extension, compared without regard to letter case (a package may not
// declare the same extension twice).
std::string write_content_types_xml(const ContentTypesInput& input);
std::string write_presentation_rels(std::uint64_t slide_count, bool has_notes_master,
                                    const std::vector<EmbeddedFontRel>& font_rels);

struct SlideRelsInput {
    const std::vector<ImageRel>& images;
    const std::vector<ChartRel>& charts;
    const std::vector<MediaRel>& media;
    std::optional<std::uint64_t> notes_slide_number;  // present when the slide has notes
    std::string_view layout_name;
    const std::vector<HyperlinkRel>& links;
    const std::vector<RelationshipEntry>& kept;
};
std::string write_slide_rels(const SlideRelsInput& input);

// The id the slide's preparation leaves free for its notes: after the images (an SVG companion
// counts one more), the charts and two per medium.
std::uint64_t notes_relationship_number(const std::vector<ImageRel>& images, const std::vector<ChartRel>& charts,
                                        const std::vector<MediaRel>& media);

// Inserts before the first occurrence of `marker`; nothing when the marker is absent.
void insert_before_marker(std::string& text, std::string_view marker, std::string_view insertion);
// One hyperlink (external) or slide relationship per record.
void append_link_relationships(std::string& text, const std::vector<HyperlinkRel>& links);
// <Relationship Id Type Target [TargetMode="External"]/> with every value escaped.
void write_relationship_element(std::string& text, std::string_view id, std::string_view type,
                                std::string_view target, bool external);

struct PresentationPartInput {
    bool has_notes_master = false;
    std::uint64_t notes_master_rel_number = 0;
    const std::vector<PresentationSection>& sections;
    const std::vector<CustomShow>& custom_shows;
    std::uint64_t slide_count = 0;
    const std::optional<std::string>& custom_show_list_xml;
    std::int64_t slide_width_emu = 0;
    std::int64_t slide_height_emu = 0;
    const std::optional<std::string>& slide_size_type;
    const std::optional<std::string>& embedded_font_lst_xml;
    const std::optional<std::string>& default_text_style_xml;
    const std::optional<std::string>& presentation_root_attrs;
};
std::string write_presentation_xml(const PresentationPartInput& input);

// The font list with its relationship ids moved to "rId{base}", "rId{base+1}"... in list order;
// only quoted values are touched and an old id equal to some new id is rewritten once.
struct RenumberedFonts {
    std::string xml;
    std::vector<EmbeddedFontRel> rels;
};
RenumberedFonts renumber_embedded_font_rids(std::string_view font_lst_xml, const std::vector<EmbeddedFontRel>& rels,
                                            std::uint64_t base);

}  // namespace ondrel::slides
