#pragma once
// The in-memory form of one presentation. Plain data owned as one tree: the front end holds it
// between commands and sends it back whole; image, media and ink bytes are not in it (records
// hold their ids and the bytes live in the image cache).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "slides/model/master.hpp"
#include "slides/model/shape.hpp"
#include "slides/model/slide.hpp"
#include "serde/json.hpp"

namespace ondrel::slides {

// The 16:9 page of 13.333 by 7.5 inches that a presentation has unless it says otherwise.
inline constexpr std::int64_t default_slide_width_emu = 12192000;
inline constexpr std::int64_t default_slide_height_emu = 6858000;

struct AvailableLayout {
    std::string id;  // layout part's file name without directory and ".xml"
    std::string name;
    std::string layout_xml_path;
    std::optional<std::string> layout_type;

    bool operator==(const AvailableLayout&) const = default;
};

struct SlideLayout {
    std::string id;
    std::vector<Shape> shapes;

    bool operator==(const SlideLayout&) const = default;
};

struct PresentationSection {
    std::string name;
    std::vector<std::uint32_t> slide_indices;  // 0-based, in section order
    std::optional<std::string> id;

    bool operator==(const PresentationSection&) const = default;
};

struct CustomShow {
    std::string name;
    std::uint32_t id = 0;
    std::vector<std::uint32_t> slide_indices;  // 0-based, in show order

    bool operator==(const CustomShow&) const = default;
};

struct FooterSettings {
    bool date_visible = false;
    std::optional<std::string> date_fixed;
    bool slide_number_visible = false;
    bool footer_visible = false;
    std::string footer_text;
    bool skip_on_title_slide = false;

    bool operator==(const FooterSettings&) const = default;
};

struct EmbeddedFontRel {
    std::string rid;
    std::string target;

    bool operator==(const EmbeddedFontRel&) const = default;
};

struct ShowProps {
    bool loop_show = false;
    std::optional<std::string> pen_color;

    bool operator==(const ShowProps&) const = default;
};

struct Presentation {
    std::vector<Slide> slides;
    std::vector<AvailableLayout> available_layouts;
    std::vector<SlideLayout> layouts;
    std::vector<PresentationSection> sections;
    std::optional<FooterSettings> footer_settings;
    std::optional<std::string> custom_show_list_xml;
    std::vector<CustomShow> custom_shows;
    std::int64_t slide_width_emu = default_slide_width_emu;
    std::int64_t slide_height_emu = default_slide_height_emu;
    std::optional<std::string> slide_size_type;
    std::optional<std::string> embedded_font_lst_xml;
    std::vector<EmbeddedFontRel> embedded_font_rels;
    std::optional<std::string> default_text_style_xml;
    std::optional<std::string> presentation_root_attrs;
    std::optional<SlideMasterInfo> master;
    std::optional<MasterThemeEdit> master_theme_edit;
    std::optional<std::string> main_part_content_type;
    std::optional<std::string> authors_xml;
    std::optional<TemplatePackage> template_package;
    std::optional<ShowProps> show_props;
    // Page-mode settings owned by the page mode feature, passed through untouched.
    std::optional<serde::Json> page_mode;

    // The page-mode value as written: a held null is no value, as a null reads back as none.
    const std::optional<serde::Json>& page_mode_written() const {
        static const std::optional<serde::Json> none;
        return page_mode && !page_mode->is_null() ? page_mode : none;
    }
    std::optional<serde::Json>& page_mode_slot() { return page_mode; }

    bool operator==(const Presentation&) const = default;
};

}  // namespace ondrel::slides
