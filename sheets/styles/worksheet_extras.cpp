#include "sheets/styles/worksheet_extras.hpp"

#include "sheets/detail/decimal.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/styles/cf_rule_scan.hpp"
#include "sheets/styles/column_row_scan.hpp"
#include "sheets/styles/filter_scan.hpp"
#include "sheets/styles/scan_values.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace ondrel::sheets::styles {
namespace {

using detail::attr_text;
using detail::attr_u32;
using detail::parse_u32;
using scan::loose_flag;
using scan::plain_value;

// Event::local_name inlined: the pass asks it of every tag of every cell.
std::string_view extras_local_name(std::string_view qname) {
    for (std::size_t i = qname.size(); i > 0; --i) {
        if (qname[i - 1] == ':') return qname.substr(i);
    }
    return qname;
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

// ----- the pass ---------------------------------------------------------------------------------

struct Scan {
    CfScan cf;
    FilterScan filter;
    std::vector<ColEntry> cols;
    WorksheetExtras out;
};

void on_start(const xml::Event& tag, bool self_closing, Scan& s) {
    const std::string_view name = extras_local_name(tag.name);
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
        if (const auto raw = detail::raw_attr(tag, "sqref")) s.cf.range = detail::decode_attr_value(*raw);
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
            case xml::EventKind::EndTag: on_end(extras_local_name(ev->name), s); break;
            case xml::EventKind::Text:
                if (s.cf.in_formula && s.cf.rule) {
                    const std::string_view t = scan::trim_xml_space(ev->body);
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
