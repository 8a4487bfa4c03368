#pragma once
// The summary of the first slide master and its theme (placeholders, colour scheme and map,
// background, text-style sizes and fonts, theme names), the slide ids of presentation.xml, and the
// font sizes per outline level of a master text style.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "core/xml/reader.hpp"
#include "core/zip/archive.hpp"
#include "slides/model/master.hpp"

namespace ondrel::slides {

// Nothing when ppt/slideMasters/slideMaster1.xml is missing or unreadable; otherwise a record,
// however incomplete. `shapes` and `layouts` are left to the package reader.
std::optional<SlideMasterInfo> parse_slide_master_info(const zip::Archive& package);

// Slot name to hex colour of a theme part's colour scheme; the bytes are released afterwards.
std::map<std::string, std::string, std::less<>> color_scheme_of_theme_bytes(std::string theme_bytes);

// Entry N-1 is the first usable sz of the defRPr of lvlNpPr inside the named style element.
using LevelSizes = std::array<std::optional<std::uint32_t>, 9>;
LevelSizes read_style_level_sizes(std::string_view master_xml, std::string_view style_name);

// A sldId element (no prefix, or p:).
bool is_slide_id_element(const xml::Event& tag);
// Slide id to its 0-based place among the readable ids of sldIdLst.
using SlideIdIndex = std::unordered_map<std::uint32_t, std::uint32_t>;
void record_slide_id(const xml::Event& tag, std::uint32_t& counter, SlideIdIndex& index);

}  // namespace ondrel::slides
