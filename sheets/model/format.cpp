#include "sheets/model/format.hpp"

#include "sheets/detail/ascii.hpp"

namespace ondrel::sheets {

bool cell_format_is_default(const CellFormat& f) {
    const bool flags = f.bold || f.italic || f.wrap_text || f.shrink_to_fit || f.strike || f.quote_prefix;
    const bool optionals = f.underline || f.color || f.bg_color || f.align || f.num_format || f.pattern_type ||
                           f.font_family || f.font_size || f.border || f.valign || f.text_rotation || f.indent ||
                           f.font_scheme || f.locked || f.formula_hidden || f.vert_align || f.font_family_id ||
                           f.font_charset || f.gradient_fill_xml || f.style_xf_id;
    const bool edges = f.borders && (f.borders->top || f.borders->right || f.borders->bottom || f.borders->left ||
                                     f.borders->diagonal);
    return !flags && !optionals && !edges;
}

std::optional<UnderlineStyle> parse_underline(std::string_view text) {
    using detail::ascii_iequals;
    if (ascii_iequals(text, "none")) return std::nullopt;
    if (ascii_iequals(text, "double")) return UnderlineStyle::double_;
    if (ascii_iequals(text, "singleAccounting")) return UnderlineStyle::single_accounting;
    if (ascii_iequals(text, "doubleAccounting")) return UnderlineStyle::double_accounting;
    return UnderlineStyle::single;
}

}  // namespace ondrel::sheets
