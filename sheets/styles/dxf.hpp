#pragma once
// Differential formats: the partial formats that conditional-format rules and colour filters
// point to by dxfId. What the model keeps of one is a DxfFormat, whose absent fields leave that
// property unchanged; the exact text of every dxf element is also cut out of the part so that
// a filter can carry the dxf it names byte for byte.
#include "sheets/model/conditional_format.hpp"
#include "sheets/styles/styles_part.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::styles {

// The format of a dxfId; the all-absent format when the id is absent or beyond the list.
DxfFormat dxf_format_at(std::optional<std::uint32_t> dxf_id, const std::vector<RawDxf>& dxfs);

// Every dxf element of a styles part's dxfs block, as written, in document order; nothing when
// the part is not UTF-8 or has no complete dxfs block; a truncated element ends the list.
std::vector<std::string> extract_dxf_blocks(std::string_view bytes);

// Gives a dxf whose fill came only as a theme colour its resolved colour (which may still be
// none). Pairs beyond the shorter list are left alone.
void apply_dxf_theme_fills(std::vector<RawDxf>& dxfs, const std::vector<DxfThemeColor>& pending,
                           const std::vector<std::string>& theme_colors);

}  // namespace ondrel::sheets::styles
