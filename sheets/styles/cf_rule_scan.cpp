#include "sheets/styles/cf_rule_scan.hpp"

#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/styles/color.hpp"
#include "sheets/styles/scan_values.hpp"

#include <algorithm>
#include <array>

namespace ondrel::sheets::styles {
namespace {

using detail::attr_text;
using detail::parse_f64;
using detail::parse_u32;
using scan::strict_flag;
using scan::unless_off;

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
        k.min = CfvoType::min();
        k.max = CfvoType::max();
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

std::optional<CfvoType> read_cfvo(const xml::Event& tag) {
    const auto type = attr_text(tag, "type");
    if (!type) return std::nullopt;
    if (*type == "min") return CfvoType::min();
    if (*type == "max") return CfvoType::max();
    const auto val = attr_text(tag, "val");
    if (!val) return std::nullopt;
    if (*type == "formula") return CfvoType::formula(std::string(*val));
    if (*type != "num" && *type != "percent" && *type != "percentile") return std::nullopt;
    const auto n = parse_f64(text::trim(*val));
    if (!n) return std::nullopt;
    if (*type == "num") return CfvoType::num(*n);
    if (*type == "percent") return CfvoType::percent(*n);
    return CfvoType::percentile(*n);
}

}  // namespace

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

}  // namespace ondrel::sheets::styles
