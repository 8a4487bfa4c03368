#pragma once
// Presentation-model values with every key set, written by hand: the goldens of the JSON tests and
// the texts the key-table checker reads.
#include <optional>
#include <string>
#include <utility>

#include "slides/model/master.hpp"
#include "slides/model/slide.hpp"

namespace ondrel::slides::test {

inline Position value_pos() { return Position{1, 2, 3, 4, 0, false, false, std::nullopt}; }

inline Paragraph value_paragraph(std::string text) {
    Paragraph p;
    p.runs.push_back(slides::Run{});
    p.runs.back().text = std::move(text);
    return p;
}

// A slide with every key written.
inline Slide full_slide() {
    Slide full;
    Shape::Text text;
    text.position = value_pos();
    full.shapes.push_back(Shape{text});
    full.notes = NotesSlide{{value_paragraph("Nota")}, "<p:notes/>", "<Relationships/>"};
    full.transition_xml = "<p:transition/>";
    full.timing_xml = "<p:timing/>";
    full.layout_id = "slideLayout2";
    full.transition = SlideTransition{TransitionKind{TransitionKind::Fade{}}, {}, {}, {}, {}, {}, {}};
    full.hidden = true;
    full.ole_objects_xml = {"<o/>"};
    full.diagram_frames_xml = {"<d/>"};
    full.background = SlideBackground{SlideBackground::SolidFill{"FF0000"}};
    full.master_shapes_hidden = true;
    full.master_placeholder_anim_hidden = true;
    full.ext_lst_xml = "<e/>";
    full.csld_ext_lst_xml = "<c/>";
    full.csld_cust_data_xml = "<cd/>";
    full.clr_map_ovr_xml = "<m/>";
    full.raw_rels_xml = "<r/>";
    full.root_ns_decls = {{"p14", "urn:p14"}, {"a", "urn:a"}};
    SlideComment comment;
    comment.id = "1";
    comment.author_id = "0";
    comment.author = "Ana";
    comment.text = "Rever";
    full.comments = {comment};
    full.comments_part_xml = "<cm/>";
    full.legacy_comments_part_xml = "<lc/>";
    full.origin_shapes = {{10, OriginShape{"sp", "", std::nullopt, std::nullopt, false, std::nullopt}},
                          {9, OriginShape{"pic", "", std::nullopt, std::nullopt, false, std::nullopt}}};
    SlideEffect effect;
    effect.spid = 10;
    full.effects = {effect};
    full.timeline_cleared = true;
    OlePreview ole;
    ole.source_id = 7;
    ole.position = value_pos();
    full.ole_previews = {ole};
    DiagramPreview diagram;
    diagram.source_id = 8;
    diagram.position = value_pos();
    full.diagram_previews = {diagram};
    InkAnnotation ink;
    ink.block_xml = "<ink/>";
    ink.ink_part_id = "ink1";
    full.ink = {ink};
    return full;
}

// A master with every key written.
inline SlideMasterInfo full_master() {
    SlideMasterInfo master;
    master.placeholders = {Placeholder{PlaceholderType{PlaceholderType::Title{}}, std::nullopt}};
    master.color_scheme = {ColorSchemeEntry{"dk1", "000000"}, ColorSchemeEntry{"accent1", "4472C4"}};
    master.background_color = "FFFFFF";
    master.body_default_size_hundredths = 2800;
    master.title_default_size_hundredths = 4400;
    master.body_level_sizes_hundredths = {1800, std::nullopt, 1400};
    master.title_level_sizes_hundredths = {4400};
    master.other_default_size_hundredths = 1800;
    master.other_level_sizes_hundredths = {std::nullopt};
    master.color_map = {ColorMapEntry{"bg1", "lt1"}};
    master.title_font_ref = "+mj-lt";
    master.body_font_ref = "+mn-lt";
    master.other_font_ref = "Arial";
    master.theme_major_font = "Calibri Light";
    master.theme_minor_font = "Calibri";
    master.theme_name = "Office Theme";
    master.color_scheme_name = "Office";
    master.theme_id = "office";
    master.theme_variant = 0;
    master.background_xml = "<p:bg/>";
    master.shapes = {Shape{Shape::Text{}}};
    master.layouts = {LayoutMeta{"slideLayout1", "title", "<p:bg/>"}, LayoutMeta{"slideLayout2", std::nullopt, std::nullopt}};
    return master;
}

}  // namespace ondrel::slides::test
