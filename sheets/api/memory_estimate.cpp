#include "sheets/api/memory_estimate.hpp"

#include <algorithm>
#include <variant>

namespace ondrel::sheets {
namespace {

// Reserved sizes, never contents: a text counts its capacity, a list its capacity times its
// element record, a hash map its slots times (entry + 1). Sums wrap like the unsigned counters
// they are.
using u64 = std::uint64_t;

u64 text(const std::string& s) { return s.capacity(); }
u64 text(const std::optional<std::string>& s) { return s ? s->capacity() : 0; }
template <class T>
u64 slots(const std::vector<T>& v) {
    return static_cast<u64>(v.capacity()) * sizeof(T);
}
template <class M>
u64 map_slots(const M& m) {
    if (m.empty()) return 0;
    const u64 reserved = std::max<u64>(m.bucket_count(), m.size());
    return reserved * (sizeof(typename M::value_type) + 1);
}
u64 text_list(const std::vector<std::string>& v) {
    u64 n = slots(v);
    for (const auto& s : v) n += text(s);
    return n;
}

u64 cf_format_texts(const CfFormat& f) {
    return text(f.background_color) + text(f.font_color) + text(f.num_format) + text(f.align_horizontal) +
           text(f.align_vertical);
}

u64 cfvos(const std::vector<CfvoType>& v) {
    u64 n = slots(v);
    for (const auto& c : v) {
        if (const std::string* formula = c.formula_text()) n += text(*formula);
    }
    return n;
}

u64 rule_kind(const CfRuleKind& kind) {
    struct Visitor {
        u64 operator()(const CfCellIs& k) const { return text(k.formula1) + text(k.formula2) + cf_format_texts(k.format); }
        u64 operator()(const CfColorScale& k) const {
            return text(k.min_color) + text(k.max_color) + text(k.mid_color) + cfvos(k.cfvos);
        }
        u64 operator()(const CfDuplicateValues& k) const { return cf_format_texts(k.format); }
        u64 operator()(const CfDataBar& k) const { return text(k.color); }
        u64 operator()(const CfIconSetRule& k) const { return cfvos(k.cfvos); }
        u64 operator()(const CfTopN&) const { return 0; }
        u64 operator()(const CfAboveAverage& k) const { return cf_format_texts(k.format); }
        u64 operator()(const CfExpression& k) const { return text(k.formula) + cf_format_texts(k.format); }
    };
    return std::visit(Visitor{}, kind);
}

u64 auto_filter(const AutoFilter& f) {
    u64 n = text(f.range) + text(f.raw_xml) + slots(f.filter_columns);
    for (const auto& column : f.filter_columns) {
        n += text_list(column.allowed_values) + slots(column.conditions);
        for (const auto& c : column.conditions) n += text(c.value);
    }
    return n;
}

u64 pivot(const PivotTable& p) {
    u64 n = text(p.id) + text(p.source_range) + text(p.target_cell) + text_list(p.rows) + text_list(p.cols) +
            text_list(p.values) + slots(p.value_aggs);
    if (p.raw_parts) {
        const PivotRawParts& raw = *p.raw_parts;
        n += raw.table_xml.capacity() + raw.table_rels_xml.capacity() + raw.cache_definition_xml.capacity() +
             raw.records_xml.capacity() + raw.cache_rels_xml.capacity();
    }
    if (p.refresh_layout) {
        const PivotRefreshLayout& l = *p.refresh_layout;
        n += text(l.location) + text(l.source_sheet) + text(l.source_ref) + slots(l.data_fields) +
             slots(l.rows) + slots(l.cols);
    }
    return n;
}

u64 chart(const SheetsChart& c) {
    u64 n = text(c.id) + text(c.chart_xml_raw) + text(c.title) + text(c.cat_axis_title) +
            text(c.val_axis_title) + text_list(c.categories) + slots(c.series);
    for (const auto& s : c.series) {
        n += text(s.name) + slots(s.values) + text_list(s.categories) + slots(s.point_colors) + text(s.color);
    }
    return n;
}

u64 format_texts(const CellFormat& f) {
    return text(f.color) + text(f.bg_color) + text(f.align) + text(f.num_format) + text(f.pattern_type) +
           text(f.font_family) + text(f.border) + text(f.valign) + text(f.font_scheme) + text(f.vert_align);
}

u64 rows(const std::vector<Row>& list) {
    u64 n = slots(list);
    for (const Row& row : list) {
        n += slots(row.cells);
        for (const Cell& cell : row.cells) {
            const CellValue& v = cell.value;
            if (v.is_string() || v.is_error() || v.is_datetime()) n += v.text().size();
            if (cell.formula) n += cell.formula->size();
            if (cell.format) n += format_texts(cell.format->format);
            if (const CellExtras* extras = cell.extras()) {
                if (extras->hyperlink) n += extras->hyperlink->size();
                if (extras->rich_text) {
                    n += static_cast<u64>(extras->rich_text->size()) * sizeof(TextRun);
                    for (const TextRun& run : *extras->rich_text) n += run.text.size();
                }
            }
        }
    }
    return n;
}

}  // namespace

Sheet clone_sheet(const Sheet& sheet) {
    Sheet copy = sheet;
    copy.rows = RowList();
    copy.rows_loaded = false;
    return copy;
}

Workbook opening_snapshot(const Workbook& workbook) {
    Workbook copy = workbook;
    for (Sheet& sheet : copy.sheets) {
        sheet.rows = RowList();
        sheet.rows_loaded = false;
    }
    return copy;
}

std::uint64_t estimated_sheet_bytes(const Sheet& s) {
    u64 n = text(s.name) + text(s.source_name) + text(s.tab_color);
    n += text(s.print_setup_raw) + text(s.scenarios_raw) + text(s.data_validations_raw) +
         text(s.worksheet_ext_lst_raw) + text(s.ignored_errors_raw);
    if (s.page_setup) n += text(s.page_setup->print_area);
    n += map_slots(s.column_widths) + map_slots(s.row_heights);
    n += map_slots(s.column_outline_levels) + map_slots(s.row_outline_levels) + map_slots(s.column_collapsed) +
         map_slots(s.row_collapsed);
    if (s.protection) {
        n += text(s.protection->salt_value) + text(s.protection->password_hash) +
             text(s.protection->algorithm_name) + text(s.protection->hash_value);
    }
    if (s.auto_filter) n += auto_filter(*s.auto_filter);
    if (s.sort_state) {
        n += text(s.sort_state->range) + slots(s.sort_state->conditions);
        for (const auto& c : s.sort_state->conditions) n += text(c.col_ref);
    }
    n += slots(s.merges);
    n += slots(s.cell_comments);
    for (const auto& c : s.cell_comments) n += text(c.text) + text(c.author) + text(c.rich_text_xml);
    n += slots(s.pivot_tables);
    for (const auto& p : s.pivot_tables) n += pivot(p);
    n += slots(s.conditional_formats);
    for (const auto& r : s.conditional_formats) n += text(r.range) + rule_kind(r.kind);
    n += slots(s.data_validations);
    for (const auto& v : s.data_validations) {
        n += text(v.type) + text(v.sqref) + text(v.op) + text(v.formula1) + text(v.formula2) +
             text(v.prompt_title) + text(v.prompt) + text(v.error_style) + text(v.error_title) + text(v.error);
    }
    n += slots(s.sparklines);
    for (const auto& sp : s.sparklines) n += text(sp.range) + text(sp.location);
    n += slots(s.charts);
    for (const auto& c : s.charts) n += chart(c);
    n += slots(s.tables);
    for (const auto& t : s.tables) {
        n += text(t.name) + text(t.display_name) + text(t.range) + t.raw_xml.capacity() +
             t.raw_rels_xml.capacity() + text_list(t.columns) + (t.style ? text(t.style->name) : 0);
    }
    n += rows(s.rows.get());
    return n;
}

std::uint64_t estimated_workbook_bytes(const Workbook& w) {
    u64 n = sizeof(Workbook);
    n += slots(*w.named_ranges);
    for (const auto& r : *w.named_ranges) n += text(r.name) + text(r.range) + text(r.extra_attrs_xml);
    n += text(w.workbook_xml_raw);
    const PreservedParts& p = w.preserved_parts;
    for (const auto& [path, bytes] : p.parts) n += path.capacity() + bytes.footprint();
    for (const auto& [name, type] : p.content_types) n += name.capacity() + type.capacity();
    for (const auto& [rels, list] : p.extra_relationships) {
        n += rels.capacity();
        for (const auto& element : list) n += element.capacity();
    }
    n += text(p.styles_xml);
    n += slots(w.scenarios);
    for (const auto& s : w.scenarios) {
        n += text(s.name) + slots(s.changing_cells);
        for (const auto& c : s.changing_cells) n += text(c.cell_ref) + text(c.value);
    }
    if (w.protection) {
        n += text(w.protection->salt_value) + text(w.protection->hash_value) + text(w.protection->password_hash) +
             text(w.protection->algorithm_name);
    }
    n += slots(w.sheets);
    for (const auto& s : w.sheets) n += estimated_sheet_bytes(s);
    return n;
}

}  // namespace ondrel::sheets
