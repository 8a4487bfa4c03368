#include "sheets/styles/filter_scan.hpp"

#include "sheets/detail/xml_attr.hpp"
#include "sheets/styles/scan_values.hpp"
#include "sheets/styles/worksheet_extras.hpp"

namespace ondrel::sheets::styles {
namespace {

using detail::attr_f64;
using detail::attr_text;
using detail::attr_u32;
using scan::loose_flag;
using scan::strict_flag;
using scan::unless_off;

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

}  // namespace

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

}  // namespace ondrel::sheets::styles
