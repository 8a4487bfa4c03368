#include "sheets/styles/column_row_scan.hpp"

#include "core/text/utf8.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/styles/scan_values.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace ondrel::sheets::styles {
namespace {

using detail::attr_f64;
using detail::attr_text;
using detail::attr_u32;
using detail::parse_f64;
using detail::parse_u32;
using scan::layout_flag;
using scan::plain_value;

// Columns already given a value, as merged spans, so that every column is set once however many
// col entries cover it.
class SetColumns {
public:
    // Calls fn(c) for every column of [lo, hi] not set before, then marks them all set.
    template <class Fn>
    void fill(std::uint32_t lo, std::uint32_t hi, Fn fn) {
        std::uint64_t next = lo;
        auto it = spans_.upper_bound(lo);
        if (it != spans_.begin() && std::prev(it)->second + 1 >= lo) --it;
        std::uint32_t new_lo = lo;
        std::uint32_t new_hi = hi;
        while (it != spans_.end() && it->first <= std::uint64_t{hi} + 1) {
            for (std::uint64_t c = next; c < it->first && c <= hi; ++c) fn(static_cast<std::uint32_t>(c));
            next = std::max<std::uint64_t>(next, std::uint64_t{it->second} + 1);
            new_lo = std::min(new_lo, it->first);
            new_hi = std::max(new_hi, it->second);
            it = spans_.erase(it);
        }
        for (std::uint64_t c = next; c <= hi; ++c) fn(static_cast<std::uint32_t>(c));
        spans_.emplace(new_lo, new_hi);
    }

private:
    std::map<std::uint32_t, std::uint32_t> spans_;  // first -> last, disjoint, not adjacent
};

}  // namespace

void read_col(const xml::Event& tag, std::vector<ColEntry>& cols, SheetDimensions& d) {
    const auto min = attr_u32(tag, "min");
    const auto max = attr_u32(tag, "max");
    if (!min || !max || *min < 1 || *min > *max || *max - *min > 16383) return;
    ColEntry e;
    e.min = *min;
    e.max = *max;
    e.width = attr_f64(tag, "width");
    e.hidden = layout_flag(attr_text(tag, "hidden"));
    e.collapsed = layout_flag(attr_text(tag, "collapsed"));
    const auto level_text = attr_text(tag, "outlineLevel");
    if (const auto level = level_text ? detail::parse_u8(*level_text) : std::nullopt; level && *level != 0) {
        e.level = std::min<std::uint8_t>(*level, 3);
    }
    if (const auto style = attr_u32(tag, "style"); style && *style != 0 && *max <= 16384) {
        d.column_style_ranges.push_back(ColumnStyleRange{*min - 1, *max - 1, *style});
    }
    cols.push_back(e);
}

// The later col entry wins for a width or level; a hidden or collapsed mark from any entry stays.
void expand_columns(const std::vector<ColEntry>& cols, SheetDimensions& d) {
    // One "to the last column" entry is common; growing the map column by column would rehash
    // it a dozen times.
    std::uint64_t covered = 0;
    for (const ColEntry& e : cols) covered += e.width ? e.max - e.min + 1 : 0;
    d.column_widths.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(covered, 65536)));
    SetColumns widths, levels, hidden, collapsed;
    for (auto it = cols.rbegin(); it != cols.rend(); ++it) {
        const std::uint32_t lo = it->min - 1;
        const std::uint32_t hi = it->max - 1;
        if (it->width) widths.fill(lo, hi, [&](std::uint32_t c) { d.column_widths[c] = *it->width; });
        if (it->level != 0) levels.fill(lo, hi, [&](std::uint32_t c) { d.column_outline_levels[c] = it->level; });
        if (it->hidden) hidden.fill(lo, hi, [&](std::uint32_t c) { d.column_hidden[c] = true; });
        if (it->collapsed) collapsed.fill(lo, hi, [&](std::uint32_t c) { d.column_collapsed[c] = true; });
    }
}

void read_row(const xml::Event& tag, SheetDimensions& d) {
    // Seven loose values rather than raw_attrs' array: rows are met by the million, and clearing
    // that array cost more than reading the row's attributes.
    std::optional<std::string_view> r, s, ht, hidden, collapsed, custom, level;
    detail::visit_raw_attrs(tag, [&](std::string_view name, std::string_view value) {
        if (name == "r") r = value;
        else if (name == "s") s = value;
        else if (name == "ht") ht = value;
        else if (name == "hidden") hidden = value;
        else if (name == "collapsed") collapsed = value;
        else if (name == "customFormat") custom = value;
        else if (name == "outlineLevel") level = value;
    });
    std::string scratch;
    // Decoded in place: rows are met by the hundred thousand.
    const auto text = [&scratch](std::optional<std::string_view> raw) -> std::optional<std::string_view> {
        return raw ? plain_value(*raw, scratch) : std::nullopt;
    };
    const auto row = text(r);
    const auto index = row ? parse_u32(*row) : std::nullopt;
    if (!index || *index == 0) return;
    const std::uint32_t i = *index - 1;
    if (ht) {
        if (const auto h = text(ht); h && parse_f64(*h)) d.row_heights[i] = *parse_f64(*h);
    }
    if (hidden && layout_flag(text(hidden))) d.row_hidden[i] = true;
    if (collapsed && layout_flag(text(collapsed))) d.row_collapsed[i] = true;
    if (custom && layout_flag(text(custom)) && s) {
        const auto sv = text(s);
        if (const auto style = sv ? parse_u32(*sv) : std::nullopt; style && *style != 0) d.row_style_indices[i] = *style;
    }
    if (level) {
        const auto lv = text(level);
        if (const auto n = lv ? detail::parse_u8(*lv) : std::nullopt; n && *n != 0) {
            d.row_outline_levels[i] = std::min<std::uint8_t>(*n, 3);
        }
    }
}

void read_default_row_height(const xml::Event& tag, SheetDimensions& d) {
    const auto v = attr_text(tag, "defaultRowHeight");
    if (!v) return;
    const auto h = parse_f64(text::trim(*v));
    if (h && std::isfinite(*h) && *h > 0) d.default_row_height = *h;
}

}  // namespace ondrel::sheets::styles
