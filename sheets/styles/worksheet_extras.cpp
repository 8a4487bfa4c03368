#include "sheets/styles/worksheet_extras.hpp"

#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/styles/color.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace ondrel::sheets::styles {
namespace {

using detail::attr_f64;
using detail::attr_text;
using detail::attr_u32;
using detail::parse_f64;
using detail::parse_u32;

// ----- values -----------------------------------------------------------------------------------

bool strict_flag(const std::optional<std::string>& v) { return v && (*v == "true" || *v == "1"); }
bool loose_flag(const std::optional<std::string>& v) { return v && (*v == "true" || *v == "True" || *v == "1"); }
// True unless written exactly "0" or "false".
bool unless_off(const std::optional<std::string>& v) { return !v || (*v != "0" && *v != "false"); }

// Column and row flags: trimmed, then "true", "on" or "1".
bool layout_flag(std::optional<std::string_view> v) {
    if (!v) return false;
    const std::string_view t = text::trim(*v);
    return t == "true" || t == "on" || t == "1";
}

// Text content with the blanks XML ignores around it; entity-decoded.
std::string_view trim_xml_space(std::string_view t) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!t.empty() && blank(t.front())) t.remove_prefix(1);
    while (!t.empty() && blank(t.back())) t.remove_suffix(1);
    return t;
}

// A raw value that needs no decoding is used in place: cell references are by far the most
// frequent attribute of a worksheet.
std::optional<std::string_view> plain_value(std::string_view raw, std::string& scratch) {
    const bool plain_ascii = std::all_of(raw.begin(), raw.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && c != '&';
    });
    if (plain_ascii) return raw;
    auto decoded = detail::decode_attr_value(raw);
    if (!decoded) return std::nullopt;
    scratch = std::move(*decoded);
    return std::string_view(scratch);
}

// ----- conditional formats -----------------------------------------------------------------------

// Types the model has no kind for; a rule of one of them that carries a formula is read as an
// expression rule with that formula, which is what the file's rule means.
constexpr std::array<std::string_view, 9> kFormulaTypes{
    "containsText", "notContainsText", "beginsWith",        "endsWith",  "containsBlanks",
    "notContainsBlanks", "containsErrors", "notContainsErrors", "timePeriod"};

std::optional<CfOperator> operator_named(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, CfOperator>, 8> kOps{{
        {"greaterThan", CfOperator::greater_than},
        {"lessThan", CfOperator::less_than},
        {"equal", CfOperator::equal},
        {"notEqual", CfOperator::not_equal},
        {"greaterThanOrEqual", CfOperator::greater_equal},
        {"lessThanOrEqual", CfOperator::less_equal},
        {"between", CfOperator::between},
        {"notBetween", CfOperator::not_between},
    }};
    for (const auto& [n, op] : kOps) {
        if (n == name) return op;
    }
    return std::nullopt;
}

struct CfScan {
    std::optional<std::string> range;
    std::optional<RawCfRule> rule;
    std::string rule_type;  // of the rule being read, when the model has no kind for it
    bool in_rule = false;
    bool in_formula = false;
    std::vector<std::string> colors;
    std::vector<CfvoType> cfvos;
    std::string bar_color;
    std::optional<CfIconSet> icon;

    void clear_pending() {
        colors.clear();
        cfvos.clear();
        bar_color.clear();
    }
};

struct RuleAttrs {
    std::optional<std::string> type;
    std::uint32_t rank = 10;
    std::uint32_t priority = 1;
    std::optional<std::uint32_t> dxf_id;
    std::optional<std::uint32_t> std_dev;
    bool bottom = false, percent = false, equal_average = false, stop_if_true = false, above = true;
    std::optional<CfOperator> op;
    std::optional<CfIconSet> icon;
};

RuleAttrs read_rule_attrs(const xml::Event& tag) {
    RuleAttrs a;
    auto cursor = tag.attributes();
    while (auto at = cursor.next()) {
        if (!*at) continue;
        const std::string_view name = (*at)->local_name();
        const auto v = detail::decode_attr_value((*at)->raw_value);
        const auto u32 = [&v] { return v ? parse_u32(*v) : std::nullopt; };
        if (name == "type") a.type = v;
        else if (name == "rank") a.rank = u32().value_or(10);
        else if (name == "priority") a.priority = u32().value_or(1);
        else if (name == "dxfId") a.dxf_id = u32();
        else if (name == "stdDev") a.std_dev = u32();
        else if (name == "bottom") a.bottom = strict_flag(v);
        else if (name == "percent") a.percent = strict_flag(v);
        else if (name == "equalAverage") a.equal_average = strict_flag(v);
        else if (name == "stopIfTrue") a.stop_if_true = strict_flag(v);
        else if (name == "aboveAverage") a.above = unless_off(v);
        else if (name == "operator") a.op = v ? operator_named(*v) : std::nullopt;
        else if (name == "iconSet") a.icon = v ? icon_set_from_name(*v) : std::nullopt;
    }
    return a;
}

CfExpression formula_rule(std::optional<std::uint32_t> dxf_id) {
    CfExpression k;
    k.dxf_id = dxf_id;
    return k;
}

// The kind a type names, none for a type the model cannot hold.
std::optional<CfRuleKind> kind_for(const RuleAttrs& a, CfScan& s) {
    const std::string_view type = a.type ? std::string_view(*a.type) : std::string_view();
    if (type == "cellIs") {
        CfCellIs k;
        k.op = a.op.value_or(CfOperator::equal);
        return k;
    }
    if (type == "colorScale") return CfColorScale{};
    if (type == "duplicateValues" || type == "uniqueValues") {
        CfDuplicateValues k;
        k.unique = type == "uniqueValues";
        return k;
    }
    if (type == "dataBar") {
        CfDataBar k;
        k.min.kind = CfvoKind::min;
        k.max.kind = CfvoKind::max;
        return k;
    }
    if (type == "iconSet") {
        CfIconSetRule k;
        k.icon_set = a.icon.value_or(CfIconSet::traffic_lights3_1);
        s.icon = k.icon_set;
        return k;
    }
    if (type == "top10") {
        CfTopN k;
        k.rank = a.rank;
        k.bottom = a.bottom;
        k.percent = a.percent;
        k.dxf_id = a.dxf_id;
        return k;
    }
    if (type == "aboveAverage") {
        CfAboveAverage k;
        k.above = a.above;
        k.equal_average = a.equal_average;
        k.std_dev = a.std_dev;
        return k;
    }
    if (type == "expression") return formula_rule(a.dxf_id);
    return std::nullopt;
}

void record_unread(const CfScan& s, WorksheetExtras& out) {
    if (s.rule_type.empty() || !s.range || s.range->empty()) return;
    out.unread_rules.push_back(UnreadCfRule{s.rule_type, *s.range});
}

void finish_rule(CfScan& s, WorksheetExtras& out) {
    if (s.rule) {
        RawCfRule& r = *s.rule;
        if (auto* scale = std::get_if<CfColorScale>(&r.rule.kind)) {
            if (!s.colors.empty()) {
                scale->min_color = s.colors.front();
                scale->max_color = s.colors.back();
                if (s.colors.size() >= 3) scale->mid_color = s.colors[1];
            }
            scale->cfvos = s.cfvos;
        } else if (auto* bar = std::get_if<CfDataBar>(&r.rule.kind)) {
            if (s.cfvos.size() >= 2) {
                bar->min = s.cfvos[0];
                bar->max = s.cfvos[1];
            }
            if (!s.bar_color.empty()) bar->color = s.bar_color;
        } else if (auto* icons = std::get_if<CfIconSetRule>(&r.rule.kind)) {
            icons->cfvos = s.cfvos;
            if (s.icon) icons->icon_set = *s.icon;
        }
        const auto* expr = std::get_if<CfExpression>(&r.rule.kind);
        if (!s.rule_type.empty() && expr && expr->formula.empty()) {
            record_unread(s, out);  // a type the model lacks, with no formula to stand for it
        } else if (!r.rule.range.empty()) {
            out.conditional_formats.push_back(std::move(r));
        }
    } else {
        record_unread(s, out);
    }
    s.rule.reset();
    s.rule_type.clear();
    s.clear_pending();
    s.icon.reset();
    s.in_rule = false;
}

void start_rule(const xml::Event& tag, bool self_closing, CfScan& s, WorksheetExtras& out) {
    const RuleAttrs a = read_rule_attrs(tag);
    RawCfRule raw;
    raw.rule.range = s.range.value_or(std::string());
    raw.rule.priority = a.priority;
    raw.rule.stop_if_true = a.stop_if_true;
    raw.dxf_id = a.dxf_id;
    std::optional<CfRuleKind> kind = kind_for(a, s);
    if (!std::holds_alternative<CfIconSetRule>(kind.value_or(CfRuleKind{}))) s.icon.reset();
    s.rule.reset();
    s.rule_type.clear();
    if (kind) {
        raw.rule.kind = std::move(*kind);
        s.rule = std::move(raw);
    } else if (a.type && std::find(kFormulaTypes.begin(), kFormulaTypes.end(), *a.type) != kFormulaTypes.end()) {
        raw.rule.kind = formula_rule(a.dxf_id);
        s.rule = std::move(raw);
        s.rule_type = *a.type;
    } else if (a.type && !a.type->empty()) {
        s.rule_type = *a.type;
    }
    s.clear_pending();
    if (self_closing) {
        finish_rule(s, out);
        return;
    }
    s.in_rule = true;
}

std::optional<CfvoType> read_cfvo(const xml::Event& tag) {
    const auto type = attr_text(tag, "type");
    if (!type) return std::nullopt;
    CfvoType v;
    if (*type == "min" || *type == "max") {
        v.kind = *type == "min" ? CfvoKind::min : CfvoKind::max;
        return v;
    }
    const auto val = attr_text(tag, "val");
    if (!val) return std::nullopt;
    if (*type == "formula") {
        v.kind = CfvoKind::formula;
        v.formula = *val;
        return v;
    }
    if (*type == "num") v.kind = CfvoKind::num;
    else if (*type == "percent") v.kind = CfvoKind::percent;
    else if (*type == "percentile") v.kind = CfvoKind::percentile;
    else return std::nullopt;
    const auto n = parse_f64(text::trim(*val));
    if (!n) return std::nullopt;
    v.number = *n;
    return v;
}

// A child of a cfRule; false when the element is none.
bool rule_child(const xml::Event& tag, std::string_view name, CfScan& s) {
    if (name == "formula") {
        if (s.rule) s.in_formula = true;
        return true;
    }
    if (name == "cfvo") {
        if (auto v = read_cfvo(tag)) s.cfvos.push_back(std::move(*v));
        return true;
    }
    if (name == "color") {
        const auto rgb = attr_text(tag, "rgb");
        if (!rgb) return true;
        if (s.rule && std::holds_alternative<CfDataBar>(s.rule->rule.kind)) {
            s.bar_color = normalize_rgb(*rgb);
        } else {
            s.colors.push_back(normalize_rgb(*rgb));
        }
        return true;
    }
    if (name == "iconSet") {
        if (!s.rule) return true;
        const auto n = attr_text(tag, "iconSet");
        if (const auto set = n ? icon_set_from_name(*n) : std::nullopt) {
            s.icon = set;
            if (auto* icons = std::get_if<CfIconSetRule>(&s.rule->rule.kind)) icons->icon_set = *set;
        }
        return true;
    }
    if (name == "dataBar") {
        if (!s.rule) return true;
        const auto show = attr_text(tag, "showValue");
        if (auto* bar = std::get_if<CfDataBar>(&s.rule->rule.kind); bar && show && (*show == "false" || *show == "0")) {
            bar->show_value = false;
        }
        return true;
    }
    return name == "colorScale";
}

void formula_text(std::string_view raw, CfScan& s) {
    std::string t = text::is_valid_utf8(raw) ? xml::unescape(raw) : std::string();
    if (auto* cell = std::get_if<CfCellIs>(&s.rule->rule.kind)) {
        if (cell->formula1.empty()) cell->formula1 = std::move(t);
        else if (!cell->formula2) cell->formula2 = std::move(t);
    } else if (auto* expr = std::get_if<CfExpression>(&s.rule->rule.kind)) {
        if (expr->formula.empty()) expr->formula = std::move(t);
    }
}

// ----- auto filter, sort state ------------------------------------------------------------------

struct FilterScan {
    std::optional<FilterColumn> column;
    bool in_column = false;
};

std::optional<FilterCondition> custom_condition(std::string_view op, std::string_view v) {
    const bool eq = op == "equal";
    if (eq || op == "notEqual") {
        const auto make = [eq](FilterOp yes, FilterOp no, std::string_view value) {
            return FilterCondition{eq ? yes : no, std::string(value)};
        };
        if (v.empty() || v == "*") return make(FilterOp::eq, FilterOp::neq, v);
        const bool starts = v.front() == '*';
        const bool ends = v.back() == '*';
        if (starts && ends) return make(FilterOp::contains, FilterOp::not_contains, v.substr(1, v.size() - 2));
        if (starts) return make(FilterOp::ends_with, FilterOp::not_ends_with, v.substr(1));
        if (ends) return make(FilterOp::starts_with, FilterOp::not_starts_with, v.substr(0, v.size() - 1));
        return make(FilterOp::eq, FilterOp::neq, v);
    }
    if (op == "greaterThan") return FilterCondition{FilterOp::gt, std::string(v)};
    if (op == "greaterThanOrEqual") return FilterCondition{FilterOp::gte, std::string(v)};
    if (op == "lessThan") return FilterCondition{FilterOp::lt, std::string(v)};
    if (op == "lessThanOrEqual") return FilterCondition{FilterOp::lte, std::string(v)};
    return std::nullopt;
}

// A child of a filterColumn; false when the element is none.
bool filter_child(const xml::Event& tag, std::string_view name, FilterScan& f) {
    FilterColumn* col = f.column ? &*f.column : nullptr;
    if (name == "filter") {
        if (col) {
            if (auto v = attr_text(tag, "val")) col->allowed_values.push_back(std::move(*v));
        }
        return true;
    }
    if (name == "customFilters") {
        if (col && loose_flag(attr_text(tag, "and"))) col->conditions_and = true;
        return true;
    }
    if (name == "customFilter") {
        if (col) {
            const std::string op = attr_text(tag, "operator").value_or("equal");
            const std::string val = attr_text(tag, "val").value_or("");
            if (auto c = custom_condition(op, val)) col->conditions.push_back(std::move(*c));
        }
        return true;
    }
    if (name == "top10") {
        if (col) {
            col->top10 = Top10Filter{unless_off(attr_text(tag, "top")), strict_flag(attr_text(tag, "percent")),
                                     attr_f64(tag, "val").value_or(10.0), attr_f64(tag, "filterVal")};
        }
        return true;
    }
    if (name == "dynamicFilter") {
        if (col) {
            col->dynamic = DynamicFilter{attr_text(tag, "type").value_or(""), attr_f64(tag, "val"),
                                         attr_f64(tag, "maxVal")};
        }
        return true;
    }
    if (name == "colorFilter") {
        if (col) {
            ColorFilter c;
            c.cell_color = unless_off(attr_text(tag, "cellColor"));
            if (const auto id = attr_text(tag, "dxfId")) c.dxf_xml = std::string(kColorFilterMarker) + *id;
            col->color = std::move(c);
        }
        return true;
    }
    if (name == "iconFilter") {
        if (col) col->icon = IconFilter{attr_text(tag, "iconSet").value_or(""), attr_u32(tag, "iconId")};
        return true;
    }
    return false;
}

// ----- columns and rows -------------------------------------------------------------------------

struct ColEntry {
    std::uint32_t min = 0;  // one-based, inclusive
    std::uint32_t max = 0;
    std::optional<double> width;
    bool hidden = false;
    bool collapsed = false;
    std::uint8_t level = 0;
};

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
    static constexpr std::array<std::string_view, 7> kNames{"r",         "s",            "ht",          "hidden",
                                                            "collapsed", "customFormat", "outlineLevel"};
    const auto [r, s, ht, hidden, collapsed, custom, level] = detail::raw_attrs(tag, kNames);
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

void read_cell(const xml::Event& tag, CellStyleIds& ids) {
    static constexpr std::array<std::string_view, 2> kNames{"r", "s"};
    const auto [r, s] = detail::raw_attrs(tag, kNames);
    if (!r || !s) return;
    std::string scratch_s, scratch_r;
    const auto style_text = plain_value(*s, scratch_s);
    const auto style = style_text ? parse_u32(*style_text) : std::nullopt;
    if (!style) return;
    const auto ref_text = plain_value(*r, scratch_r);
    const auto pos = ref_text ? parse_sheet_cell_ref(*ref_text) : std::nullopt;
    if (pos) ids.set(*pos, *style);
}

void read_default_row_height(const xml::Event& tag, SheetDimensions& d) {
    const auto v = attr_text(tag, "defaultRowHeight");
    if (!v) return;
    const auto h = parse_f64(text::trim(*v));
    if (h && std::isfinite(*h) && *h > 0) d.default_row_height = *h;
}

// ----- the pass ---------------------------------------------------------------------------------

struct Scan {
    CfScan cf;
    FilterScan filter;
    std::vector<ColEntry> cols;
    WorksheetExtras out;
};

void on_start(const xml::Event& tag, bool self_closing, Scan& s) {
    const std::string_view name = tag.local_name();
    if (name == "c") {
        read_cell(tag, s.out.cell_style_ids);
        return;
    }
    if (name == "row") {
        read_row(tag, s.out.dimensions);
        return;
    }
    if (name == "col") {
        read_col(tag, s.cols, s.out.dimensions);
        return;
    }
    if (name == "sheetFormatPr") {
        read_default_row_height(tag, s.out.dimensions);
        return;
    }
    if (name == "conditionalFormatting") {
        if (const auto raw = detail::last_raw_attr(tag, "sqref")) s.cf.range = detail::decode_attr_value(*raw);
        return;
    }
    if (name == "cfRule") {
        start_rule(tag, self_closing, s.cf, s.out);
        return;
    }
    if (name == "autoFilter") {
        if (auto ref = attr_text(tag, "ref"); ref && !ref->empty()) {
            s.out.auto_filter.emplace();
            s.out.auto_filter->range = std::move(*ref);
        }
        return;
    }
    if (name == "filterColumn") {
        if (!s.out.auto_filter) return;
        s.filter.column.emplace();
        s.filter.column->col_id = attr_u32(tag, "colId").value_or(0);
        s.filter.in_column = true;
        return;
    }
    if (name == "sortState") {
        if (auto ref = attr_text(tag, "ref"); ref && !ref->empty()) {
            s.out.sort_state.emplace();
            s.out.sort_state->range = std::move(*ref);
        }
        return;
    }
    if (name == "sortCondition") {
        if (s.out.sort_state) {
            s.out.sort_state->conditions.push_back(
                SortCondition{attr_text(tag, "ref").value_or(""), loose_flag(attr_text(tag, "descending"))});
        }
        return;
    }
    // Other children of a rule (colorScale, extLst, ...) leave it open.
    if (s.cf.in_rule) {
        rule_child(tag, name, s.cf);
        return;
    }
    if (s.filter.in_column) filter_child(tag, name, s.filter);
}

void on_end(std::string_view name, Scan& s) {
    if (name == "cfRule") {
        finish_rule(s.cf, s.out);
    } else if (name == "formula") {
        s.cf.in_formula = false;
    } else if (name == "conditionalFormatting") {
        s.cf.range.reset();
    } else if (name == "filterColumn") {
        if (s.filter.column && s.out.auto_filter) s.out.auto_filter->filter_columns.push_back(std::move(*s.filter.column));
        s.filter.column.reset();
        s.filter.in_column = false;
    }
}

}  // namespace

CellStyleIds::CellStyleIds(std::initializer_list<std::pair<CellPos, std::uint32_t>> entries) {
    for (const auto& [pos, style] : entries) set(pos, style);
    finish();
}

void CellStyleIds::set(CellPos pos, std::uint32_t style) {
    entries_.push_back(Entry{(std::uint64_t{pos.row} << 32) | pos.col, style});
}

void CellStyleIds::finish() {
    const auto before = [](const Entry& a, const Entry& b) { return a.key < b.key; };
    const auto not_ascending = [](const Entry& a, const Entry& b) { return a.key >= b.key; };
    if (std::adjacent_find(entries_.begin(), entries_.end(), not_ascending) == entries_.end()) return;
    std::stable_sort(entries_.begin(), entries_.end(), before);
    // Keep the last of each run of one position: walk backwards, keep the first seen.
    std::vector<Entry> kept;
    kept.reserve(entries_.size());
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (kept.empty() || kept.back().key != it->key) kept.push_back(*it);
    }
    std::reverse(kept.begin(), kept.end());
    entries_ = std::move(kept);
}

std::optional<std::uint32_t> CellStyleIds::find(CellPos pos) const {
    const std::uint64_t key = (std::uint64_t{pos.row} << 32) | pos.col;
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                     [](const Entry& e, std::uint64_t k) { return e.key < k; });
    if (it == entries_.end() || it->key != key) return std::nullopt;
    return it->style;
}

std::optional<CfIconSet> icon_set_from_name(std::string_view name) {
    if (name == "3TrafficLights") return CfIconSet::traffic_lights3_1;
    return from_wire_name<CfIconSet>(name);
}

Result<WorksheetExtras, std::string> scan_worksheet_extras(std::string_view sheet_xml) {
    xml::Reader reader(sheet_xml, xml::ReaderOptions{.check_end_names = true, .validate_utf8 = false});
    Scan s;
    for (;;) {
        auto ev = reader.next();
        if (!ev) return std::unexpected("leitor XML: " + ev.error().message());
        switch (ev->kind) {
            case xml::EventKind::StartTag: on_start(*ev, false, s); break;
            case xml::EventKind::EmptyTag: on_start(*ev, true, s); break;
            case xml::EventKind::EndTag: on_end(ev->local_name(), s); break;
            case xml::EventKind::Text:
                if (s.cf.in_formula && s.cf.rule) {
                    const std::string_view t = trim_xml_space(ev->body);
                    if (!t.empty()) formula_text(t, s.cf);
                }
                break;
            case xml::EventKind::EndOfInput:
                // A part cut short is no worksheet, even when it stops between two elements.
                if (reader.depth() > 0) {
                    return std::unexpected(fmt::format("leitor XML: fim do documento com {} elemento(s) aberto(s)",
                                                       reader.depth()));
                }
                expand_columns(s.cols, s.out.dimensions);
                s.out.cell_style_ids.finish();
                return std::move(s.out);
            default: break;
        }
    }
}

}  // namespace ondrel::sheets::styles
