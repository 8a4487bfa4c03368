#pragma once
// The small attribute readers every shape-tree element needs: positions, rotation and flips,
// paragraph and run attributes, placeholders, body properties and autofit. Attributes are
// matched by local name and entity-decoded; a value that does not parse leaves its field as it
// was (or absent), never an error: a stray value in one attribute must not lose the slide.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/xml/reader.hpp"
#include "slides/model/placeholder.hpp"
#include "slides/model/text.hpp"

namespace ondrel::slides {

// Calls `visit(local name, decoded value)` for every attribute in document order, skipping
// those the reader cannot split and values that are not UTF-8.
void for_each_attr(const xml::Event& tag, const std::function<void(std::string_view, std::string_view)>& visit);

std::pair<std::int64_t, std::int64_t> read_off(const xml::Event& tag);  // x, y (chOff too)
std::pair<std::int64_t, std::int64_t> read_ext(const xml::Event& tag);  // cx, cy (chExt too)
std::int32_t read_xfrm_rotation(const xml::Event& tag);
std::pair<bool, bool> read_xfrm_flips(const xml::Event& tag);

void read_ppr_attrs(const xml::Event& tag, Paragraph& paragraph);
void read_rpr_attrs(const xml::Event& tag, Run& run);
Placeholder read_placeholder_attrs(const xml::Event& tag);
// xmlns:prefix declarations of a root start tag; the default namespace is not collected.
std::map<std::string, std::string> read_root_namespaces(const xml::Event& tag);
std::optional<bool> read_thru_blk(const xml::Event& tag);

// lvl1pPr .. lvl9pPr give 0 .. 8.
std::optional<std::uint8_t> list_level_index(std::string_view local_name);
void set_f64_at(std::vector<double>& list, std::size_t index, double value);
void set_string_at(std::vector<std::string>& list, std::size_t index, std::string value);

std::optional<TextBodyProperties> read_body_props(const xml::Event& tag);
std::optional<TextInsets> read_body_insets(const xml::Event& tag);
// Records the autofit choice of normAutofit, noAutofit or spAutoFit; other names do nothing.
void read_autofit(std::optional<TextBodyProperties>& props, std::string_view local_name, const xml::Event& tag);
// The first usable sz per list level wins.
void record_level_size(std::array<std::optional<std::uint32_t>, 9>& sizes, const xml::Event& tag, bool inside_level,
                       std::uint8_t level);

}  // namespace ondrel::slides
