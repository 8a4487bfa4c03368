// The JSON form of the whole presentation and of what only it holds: the master with its colour
// scheme, colour map and layouts, the layouts with their shapes, sections, custom shows, footer
// and show settings, the pending theme edit and the template a presentation opened from a
// template carries.
#include <cstddef>

#include "serde/dsl.hpp"
#include "serde/serde.hpp"
#include "slides/model/model_serde.hpp"

namespace ondrel::slides {

using namespace serde::dsl;

// ---- master and layouts ----

const serde::Codec& serde_codec(const ColorSchemeEntry*) {
    static const auto codec =
        record<ColorSchemeEntry>("ColorSchemeEntry").field("slot", &ColorSchemeEntry::slot).field("hex", &ColorSchemeEntry::hex);
    return codec;
}

const serde::Codec& serde_codec(const ColorMapEntry*) {
    static const auto codec =
        record<ColorMapEntry>("ColorMapEntry").field("slot", &ColorMapEntry::slot).field("target", &ColorMapEntry::target);
    return codec;
}

const serde::Codec& serde_codec(const LayoutMeta*) {
    static const auto codec = record<LayoutMeta>("LayoutMeta")
                                  .field("id", &LayoutMeta::id)
                                  .field("layout_type", &LayoutMeta::layout_type, if_set)
                                  .field("background_xml", &LayoutMeta::background_xml, if_set);
    return codec;
}

const serde::Codec& serde_codec(const SlideLayout*) {
    static const auto codec =
        record<SlideLayout>("SlideLayout").field("id", &SlideLayout::id).field("shapes", &SlideLayout::shapes);
    return codec;
}

const serde::Codec& serde_codec(const SlideMasterInfo*) {
    using M = SlideMasterInfo;
    static const auto codec = record<M>("SlideMasterInfo")
                                  .field("placeholders", &M::placeholders, if_not_empty)
                                  .field("color_scheme", &M::color_scheme, if_not_empty)
                                  .field("background_color", &M::background_color, if_set)
                                  .field("body_default_size_hundredths", &M::body_default_size_hundredths, if_set)
                                  .field("title_default_size_hundredths", &M::title_default_size_hundredths, if_set)
                                  .field("body_level_sizes_hundredths", &M::body_level_sizes_hundredths, if_not_empty)
                                  .field("title_level_sizes_hundredths", &M::title_level_sizes_hundredths, if_not_empty)
                                  .field("other_default_size_hundredths", &M::other_default_size_hundredths, if_set)
                                  .field("other_level_sizes_hundredths", &M::other_level_sizes_hundredths, if_not_empty)
                                  .field("color_map", &M::color_map, if_not_empty)
                                  .field("title_font_ref", &M::title_font_ref, if_set)
                                  .field("body_font_ref", &M::body_font_ref, if_set)
                                  .field("other_font_ref", &M::other_font_ref, if_set)
                                  .field("theme_major_font", &M::theme_major_font, if_set)
                                  .field("theme_minor_font", &M::theme_minor_font, if_set)
                                  .field("theme_name", &M::theme_name, if_set)
                                  .field("color_scheme_name", &M::color_scheme_name, if_set)
                                  .field("theme_id", &M::theme_id, if_set)
                                  .field("theme_variant", &M::theme_variant, if_set)
                                  .field("background_xml", &M::background_xml, if_set)
                                  .field("shapes", &M::shapes, if_not_empty)
                                  .field("layouts", &M::layouts, if_not_empty);
    return codec;
}

// ---- theme edit and template ----

const serde::Codec& serde_codec(const MasterThemeEdit*) {
    using E = MasterThemeEdit;
    static const auto codec = record<E>("MasterThemeEdit")
                                  .field("colors", &E::colors, if_not_empty)
                                  .field("major_font", &E::major_font, if_not_empty)
                                  .field("minor_font", &E::minor_font, if_not_empty)
                                  .field("background_color", &E::background_color, if_set);
    return codec;
}

// `media` maps the name an entry is written under to the id of the image whose bytes it takes.
const serde::Codec& serde_codec(const TemplatePackage*) {
    using T = TemplatePackage;
    static const auto codec = record<T>("TemplatePackage")
                                  .field("parts", &T::parts)
                                  .field("media", &T::media, if_not_empty)
                                  .field("theme_id", &T::theme_id, if_set)
                                  .field("variant", &T::variant, if_set);
    return codec;
}

// ---- the presentation's own records ----

const serde::Codec& serde_codec(const AvailableLayout*) {
    using A = AvailableLayout;
    static const auto codec = record<A>("AvailableLayout")
                                  .field("id", &A::id)
                                  .field("name", &A::name)
                                  .field("layout_xml_path", &A::layout_xml_path)
                                  .field("layout_type", &A::layout_type, if_set);
    return codec;
}

const serde::Codec& serde_codec(const PresentationSection*) {
    using S = PresentationSection;
    static const auto codec = record<S>("PresentationSection")
                                  .field("name", &S::name)
                                  .field("slide_indices", &S::slide_indices, defaulted)
                                  .field("id", &S::id, if_set);
    return codec;
}

const serde::Codec& serde_codec(const CustomShow*) {
    using C = CustomShow;
    static const auto codec = record<C>("CustomShow")
                                  .field("name", &C::name)
                                  .field("id", &C::id, defaulted)
                                  .field("slide_indices", &C::slide_indices, defaulted);
    return codec;
}

// The four switches are written even when off: the footer dialog shows each of them.
const serde::Codec& serde_codec(const FooterSettings*) {
    using F = FooterSettings;
    static const auto codec = record<F>("FooterSettings")
                                  .field("date_visible", &F::date_visible, defaulted)
                                  .field("date_fixed", &F::date_fixed, if_set)
                                  .field("slide_number_visible", &F::slide_number_visible, defaulted)
                                  .field("footer_visible", &F::footer_visible, defaulted)
                                  .field("footer_text", &F::footer_text, if_not_empty)
                                  .field("skip_on_title_slide", &F::skip_on_title_slide, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const EmbeddedFontRel*) {
    static const auto codec =
        record<EmbeddedFontRel>("EmbeddedFontRel").field("rid", &EmbeddedFontRel::rid).field("target", &EmbeddedFontRel::target);
    return codec;
}

const serde::Codec& serde_codec(const ShowProps*) {
    static const auto codec = record<ShowProps>("ShowProps")
                                  .field("loop_show", &ShowProps::loop_show, if_true)
                                  .field("pen_color", &ShowProps::pen_color, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Presentation*) {
    using P = Presentation;
    static const auto codec = record<P>("Presentation")
                                  .field("slides", &P::slides)
                                  .field("available_layouts", &P::available_layouts, if_not_empty)
                                  .field("layouts", &P::layouts, if_not_empty)
                                  .field("sections", &P::sections, if_not_empty)
                                  .field("footer_settings", &P::footer_settings, if_set)
                                  .field("custom_show_list_xml", &P::custom_show_list_xml, if_set)
                                  .field("custom_shows", &P::custom_shows, if_not_empty)
                                  .field("slide_width_emu", &P::slide_width_emu, defaulted | skip_if_default)
                                  .field("slide_height_emu", &P::slide_height_emu, defaulted | skip_if_default)
                                  .field("slide_size_type", &P::slide_size_type, if_set)
                                  .field("embedded_font_lst_xml", &P::embedded_font_lst_xml, if_set)
                                  .field("embedded_font_rels", &P::embedded_font_rels, if_not_empty)
                                  .field("default_text_style_xml", &P::default_text_style_xml, if_set)
                                  .field("presentation_root_attrs", &P::presentation_root_attrs, if_set)
                                  .field("master", &P::master, if_set)
                                  .field("master_theme_edit", &P::master_theme_edit, if_set)
                                  .field("main_part_content_type", &P::main_part_content_type, if_set)
                                  .field("authors_xml", &P::authors_xml, if_set)
                                  .field("template_package", &P::template_package, if_set)
                                  .field("show_props", &P::show_props, if_set)
                                  .accessor<&P::page_mode_written, &P::page_mode_slot>("page_mode", if_set);
    return codec;
}

// ---- whole presentation ----

namespace {

std::size_t text_size(const std::optional<std::string>& text) { return text ? text->size() : 0; }

std::size_t shapes_size(const std::vector<Shape>& shapes) {
    // A text shape with its paragraphs and position writes a few hundred bytes; pictures and
    // tables more, charts with their side part much more, so the chart's bytes are counted.
    std::size_t size = shapes.size() * 600;
    for (const Shape& shape : shapes) {
        if (const auto* chart = std::get_if<Shape::Chart>(&shape.value)) {
            for (const ChartSidecar& part : chart->chart_sidecars) size += part.bytes.size() * 4 + 64;  // written as an array of numbers
        } else if (const auto* group = std::get_if<Shape::Group>(&shape.value)) {
            size += shapes_size(group->children);
        }
    }
    return size;
}

// What the written text will take, near enough that the buffer is sized once; the raw parts the
// slides keep dominate large decks, and their size is known.
std::size_t estimated_size(const Presentation& presentation) {
    std::size_t size = 4096 + text_size(presentation.default_text_style_xml) + text_size(presentation.authors_xml) +
                       text_size(presentation.embedded_font_lst_xml) + text_size(presentation.custom_show_list_xml);
    for (const Slide& slide : presentation.slides) {
        size += 256 + shapes_size(slide.shapes) + text_size(slide.transition_xml) + text_size(slide.timing_xml) +
                text_size(slide.raw_rels_xml) + text_size(slide.comments_part_xml) + text_size(slide.ext_lst_xml);
        if (slide.notes) size += text_size(slide.notes->raw_xml) + text_size(slide.notes->raw_rels_xml) + 256 * slide.notes->text_blocks.size();
        for (const std::string& xml : slide.ole_objects_xml) size += xml.size();
        for (const std::string& xml : slide.diagram_frames_xml) size += xml.size();
        for (const InkAnnotation& ink : slide.ink) size += ink.block_xml.size() + 256;
        size += slide.origin_shapes.size() * 96;
    }
    for (const SlideLayout& layout : presentation.layouts) size += 64 + shapes_size(layout.shapes);
    if (presentation.master) size += 2048 + shapes_size(presentation.master->shapes);
    if (presentation.template_package) {
        for (const auto& [name, text] : presentation.template_package->parts) size += name.size() + text.size() + 8;
    }
    return size + size / 8;
}

}  // namespace

std::string serialize_presentation(const Presentation& presentation) {
    std::string out;
    out.reserve(estimated_size(presentation));
    serde::append_json(out, presentation);
    return out;
}

std::expected<Presentation, serde::Error> deserialize_presentation(const serde::Json& value) {
    return serde::from_json<Presentation>(value);
}

std::expected<std::vector<std::pair<std::string, std::string>>, serde::Error> deserialize_text_pair_list(
    const serde::Json& value) {
    return serde::from_json<std::vector<std::pair<std::string, std::string>>>(value);
}

}  // namespace ondrel::slides
