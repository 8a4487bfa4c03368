#pragma once
// The master set a package gets when no template supplies one, and the notes parts: an empty
// slide master listing the layouts, one empty title layout per layout name, the default Office
// theme, the notes master and a notes slide holding the model's notes paragraphs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "slides/model/presentation.hpp"
#include "slides/writer/hyperlinks.hpp"

namespace ondrel::slides {

std::string write_default_layout_xml(std::string_view display_name);
// The relationships of a layout, a notes master and the package: one fixed relationship each.
std::string write_layout_rels();
std::string write_notes_master_rels();
std::string write_package_rels();
std::string default_theme_xml();

std::string write_default_slide_master_xml(const std::vector<std::string>& layout_names,
                                           const std::optional<FooterSettings>& footer);
std::string write_default_master_rels(const std::vector<std::string>& layout_names);
std::string write_notes_master_xml();

// The notes slide of slide `slide_number` (from 1) and its relationships part. A notes slide kept
// from the opened file is written back with only its body paragraphs replaced, as long as all it
// refers to is still in the package (slides, masters, layouts, themes, external links); else it
// is built afresh around the notes paragraphs.
struct NotesSlideTexts {
    std::string xml;
    std::string rels;
};
NotesSlideTexts write_notes_slide(const NotesSlide& notes, std::uint64_t slide_number, std::uint64_t slide_count);

}  // namespace ondrel::slides
