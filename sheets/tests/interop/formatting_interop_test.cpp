// The worksheet formatting of a workbook written by openpyxl, and of LibreOffice's and Gnumeric's
// re-saves of it, read into what openpyxl itself reports for the same file, field by field:
// conditional formats, validations, protection, page setup, print area and titles, views, column
// and row layout, auto filter and sort state, active tab and sheet states.
//
// Differences the readers intend, and therefore allowed here:
// - a rule of a type the model has no kind for (containsText) is read as a formula rule with its
//   formula; without a formula it is left out;
// - a validation without a type reads as a list;
// - a zoom of 100 is no zoom; outline levels above 3 read as 3;
// - colours lose their alpha; a sheet name in a print area or title is dropped.
#include "core/tests/interop/zip_tools.hpp"
#include "core/zip/package.hpp"
#include "serde/json.hpp"
#include "sheets/model/cell_ref.hpp"
#include "sheets/styles/read_styles.hpp"
#include "sheets/styles/workbook_part.hpp"
#include "sheets/tests/interop/openpyxl_json.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <set>

namespace ondrel::sheets::styles {
namespace {

using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using ondrel::testing::slurp;

const std::string kScripts = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/";

using testing::at;
using testing::list;
using testing::model_rgb;
using testing::text_of;

// A number openpyxl may give as a number or as its text.
std::optional<double> number_of(const serde::Json& j) {
    if (const auto d = j.get_f64()) return d;
    if (const auto t = j.get_string()) {
        try {
            return std::stod(std::string(*t));
        } catch (...) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> u32_of(const serde::Json& j) {
    const auto d = number_of(j);
    if (!d) return std::nullopt;
    return static_cast<std::uint32_t>(*d);
}

std::string after_bang(std::string_view ref) { return std::string(ref.substr(ref.rfind('!') + 1)); }

void compare_cfvo(const serde::Json& theirs, const CfvoType& ours) {
    const std::string type = text_of(at(theirs, "type")).value_or("");
    EXPECT_EQ(wire_name(ours.kind()), type);
    if (type == "num" || type == "percent" || type == "percentile") {
        EXPECT_EQ(ours.number(), number_of(at(theirs, "val")));
    } else if (type == "formula") {
        EXPECT_EQ(ours.formula_text() ? std::optional<std::string>(*ours.formula_text()) : std::nullopt,
                  text_of(at(theirs, "val")));
    }
}

void compare_rule_kind(const serde::Json& r, const ConditionalFormatRule& ours) {
    const std::string type = text_of(at(r, "type")).value_or("");
    const auto formulas = list(at(r, "formula"));
    const auto dxf_font = model_rgb(at(r, "dxf_font"));
    const auto cfvos = list(at(r, "cfvos"));
    if (type == "cellIs") {
        const auto* k = std::get_if<CfCellIs>(&ours.kind);
        ASSERT_NE(k, nullptr);
        static const std::map<std::string, CfOperator> kOps{
            {"greaterThan", CfOperator::greater_than}, {"lessThan", CfOperator::less_than},
            {"equal", CfOperator::equal}, {"notEqual", CfOperator::not_equal},
            {"greaterThanOrEqual", CfOperator::greater_equal}, {"lessThanOrEqual", CfOperator::less_equal},
            {"between", CfOperator::between}, {"notBetween", CfOperator::not_between}};
        EXPECT_EQ(k->op, kOps.at(text_of(at(r, "operator")).value_or("equal")));
        ASSERT_FALSE(formulas.empty());
        EXPECT_EQ(k->formula1, text_of(formulas[0]));
        EXPECT_EQ(k->formula2, formulas.size() > 1 ? text_of(formulas[1]) : std::nullopt);
        if (dxf_font) {
            EXPECT_EQ(k->format.font_color, dxf_font);
        }
    } else if (type == "colorScale") {
        const auto* k = std::get_if<CfColorScale>(&ours.kind);
        ASSERT_NE(k, nullptr);
        const auto colors = list(at(r, "colors"));
        ASSERT_FALSE(colors.empty());
        EXPECT_EQ(k->min_color, model_rgb(colors.front()));
        EXPECT_EQ(k->max_color, model_rgb(colors.back()));
        EXPECT_EQ(k->mid_color, colors.size() >= 3 ? model_rgb(colors[1]) : std::nullopt);
        ASSERT_EQ(k->cfvos.size(), cfvos.size());
        for (std::size_t i = 0; i < cfvos.size(); ++i) compare_cfvo(cfvos[i], k->cfvos[i]);
    } else if (type == "dataBar") {
        const auto* k = std::get_if<CfDataBar>(&ours.kind);
        ASSERT_NE(k, nullptr);
        ASSERT_EQ(cfvos.size(), 2u);
        compare_cfvo(cfvos[0], k->min);
        compare_cfvo(cfvos[1], k->max);
        const auto colors = list(at(r, "colors"));
        ASSERT_FALSE(colors.empty());
        EXPECT_EQ(k->color, model_rgb(colors[0]).value_or(""));
        EXPECT_EQ(k->show_value, at(r, "show_value").get_bool().value_or(true));
    } else if (type == "iconSet") {
        const auto* k = std::get_if<CfIconSetRule>(&ours.kind);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(wire_name(k->icon_set), text_of(at(r, "icon_set")).value_or("3TrafficLights1"));
        ASSERT_EQ(k->cfvos.size(), cfvos.size());
        for (std::size_t i = 0; i < cfvos.size(); ++i) compare_cfvo(cfvos[i], k->cfvos[i]);
    } else if (type == "top10") {
        const auto* k = std::get_if<CfTopN>(&ours.kind);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->rank, u32_of(at(r, "rank")).value_or(10));
        EXPECT_EQ(k->bottom, at(r, "bottom").as_bool());
        EXPECT_EQ(k->percent, at(r, "percent").as_bool());
        EXPECT_EQ(k->dxf_id, u32_of(at(r, "dxf")));
    } else if (type == "aboveAverage") {
        const auto* k = std::get_if<CfAboveAverage>(&ours.kind);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->above, at(r, "above").get_bool().value_or(true));
        EXPECT_EQ(k->equal_average, at(r, "equal_average").as_bool());
        EXPECT_EQ(k->std_dev, u32_of(at(r, "std_dev")));
        if (dxf_font) {
            EXPECT_EQ(k->format.font_color, dxf_font);
        }
    } else if (type == "duplicateValues" || type == "uniqueValues") {
        const auto* k = std::get_if<CfDuplicateValues>(&ours.kind);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->unique, type == "uniqueValues");
        if (dxf_font) {
            EXPECT_EQ(k->format.font_color, dxf_font);
        }
    } else {
        // expression, and the types read as the formula rule they carry
        const auto* k = std::get_if<CfExpression>(&ours.kind);
        ASSERT_NE(k, nullptr) << type;
        ASSERT_FALSE(formulas.empty());
        EXPECT_EQ(k->formula, text_of(formulas[0]));
        EXPECT_EQ(k->dxf_id, u32_of(at(r, "dxf")));
        if (dxf_font) {
            EXPECT_EQ(k->format.font_color, dxf_font);
        }
    }
}

// Rules are matched by range, priority and rank among the rules sharing both (peers may give
// several rules one priority).
void compare_rules(const serde::Json& rules, const std::vector<ConditionalFormatRule>& ours) {
    // The ranges in a form that ignores how the file spells them.
    const auto canonical = [](std::string_view sqref) {
        std::string out;
        for (const SqrefRange& r : parse_sqref_ranges(sqref)) {
            out += fmt::format("{},{},{},{};", r.first_row, r.last_row, r.first_col, r.last_col);
        }
        return out;
    };
    using Key = std::pair<std::string, std::uint32_t>;
    std::map<Key, std::vector<const ConditionalFormatRule*>> by_key;
    for (const auto& rule : ours) by_key[{canonical(rule.range), rule.priority}].push_back(&rule);
    std::map<Key, std::size_t> used;
    std::size_t expected = 0;
    for (const serde::Json& r : list(rules)) {
        const std::string type = text_of(at(r, "type")).value_or("");
        SCOPED_TRACE(type + " " + text_of(at(r, "range")).value_or(""));
        static const std::set<std::string> kModelled{"cellIs", "colorScale", "duplicateValues", "uniqueValues", "dataBar",
                                                     "iconSet", "top10", "aboveAverage", "expression"};
        if (!kModelled.contains(type) && list(at(r, "formula")).empty()) continue;  // left out, reported
        ++expected;
        const Key key{canonical(text_of(at(r, "range")).value_or("")), u32_of(at(r, "priority")).value_or(1)};
        const auto it = by_key.find(key);
        ASSERT_NE(it, by_key.end());
        const std::size_t n = used[key]++;
        ASSERT_LT(n, it->second.size());
        const ConditionalFormatRule& rule = *it->second[n];
        EXPECT_EQ(rule.stop_if_true, at(r, "stop").as_bool());
        compare_rule_kind(r, rule);
    }
    EXPECT_EQ(ours.size(), expected);
}

// Whether the dataValidation start tag holding `marker` in the raw block has the attribute.
bool attribute_written(const std::optional<std::string>& raw_block, const std::string& marker, const std::string& attribute) {
    if (!raw_block) return false;
    const std::size_t at_marker = raw_block->find(marker);
    if (at_marker == std::string::npos) return false;
    const std::size_t begin = raw_block->rfind('<', at_marker);
    const std::size_t end = raw_block->find('>', at_marker);
    return raw_block->substr(begin, end - begin).find(attribute) != std::string::npos;
}

void compare_validations(const serde::Json& validations, const std::vector<DataValidation>& ours,
                         const std::optional<std::string>& raw_block) {
    ASSERT_EQ(ours.size(), validations.size());
    for (const serde::Json& v : list(validations)) {
        const auto sqref = parse_sqref_ranges(text_of(at(v, "sqref")).value_or(""));
        SCOPED_TRACE(text_of(at(v, "sqref")).value_or(""));
        const auto it = std::find_if(ours.begin(), ours.end(),
                                     [&](const DataValidation& d) { return parse_sqref_ranges(d.sqref) == sqref; });
        ASSERT_NE(it, ours.end());
        EXPECT_EQ(it->type, text_of(at(v, "type")).value_or("list"));
        EXPECT_EQ(it->formula1, text_of(at(v, "formula1")));
        // Without the attribute we allow blanks where openpyxl (and the file format) does not.
        if (it->allow_blank && !at(v, "allow_blank").as_bool()) {
            EXPECT_FALSE(attribute_written(raw_block, "sqref=\"" + it->sqref + "\"", "allowBlank="));
        } else {
            EXPECT_EQ(it->allow_blank, at(v, "allow_blank").as_bool());
        }
        EXPECT_EQ(it->show_error_alert, at(v, "show_error").as_bool());
        EXPECT_EQ(it->show_input_message, at(v, "show_input").as_bool());
        EXPECT_EQ(it->prompt, text_of(at(v, "prompt")));
        EXPECT_EQ(it->prompt_title, text_of(at(v, "prompt_title")));
        EXPECT_EQ(it->error, text_of(at(v, "error")));
        EXPECT_EQ(it->error_title, text_of(at(v, "error_title")));
        // openpyxl gives its defaults for an absent operator, second formula and error style.
        if (it->op) {
            EXPECT_EQ(it->op, text_of(at(v, "operator")));
        }
        if (it->formula2) {
            EXPECT_EQ(it->formula2, text_of(at(v, "formula2")));
        }
        if (it->error_style) {
            EXPECT_EQ(it->error_style, text_of(at(v, "error_style")));
        }
    }
}

void compare_protection(const serde::Json& p, const std::optional<SheetProtection>& ours) {
    if (!at(p, "sheet").as_bool()) {
        EXPECT_TRUE(!ours || !ours->sheet);
        return;
    }
    ASSERT_TRUE(ours);
    EXPECT_TRUE(ours->sheet);
    EXPECT_EQ(ours->algorithm_name, text_of(at(p, "algorithm")));
    EXPECT_EQ(ours->hash_value, text_of(at(p, "hash")));
    EXPECT_EQ(ours->salt_value, text_of(at(p, "salt")));
    EXPECT_EQ(ours->spin_count, u32_of(at(p, "spin")));
    EXPECT_EQ(ours->password_hash, text_of(at(p, "password")));
    const serde::Json& f = at(p, "flags");
    const SheetProtectionFlags flags = ours->flags.value_or(SheetProtectionFlags{});
    // The file format's defaults for absent attributes: objects and scenarios off, the others on.
    const std::pair<const char*, std::pair<std::optional<bool>, bool>> table[] = {
        {"formatCells", {flags.format_cells, true}},       {"formatColumns", {flags.format_columns, true}},
        {"formatRows", {flags.format_rows, true}},         {"insertColumns", {flags.insert_columns, true}},
        {"insertRows", {flags.insert_rows, true}},         {"insertHyperlinks", {flags.insert_hyperlinks, true}},
        {"deleteColumns", {flags.delete_columns, true}},   {"deleteRows", {flags.delete_rows, true}},
        {"sort", {flags.sort, true}},                      {"autoFilter", {flags.auto_filter, true}},
        {"pivotTables", {flags.pivot_tables, true}},       {"objects", {flags.objects, false}},
        {"scenarios", {flags.scenarios, false}},
    };
    for (const auto& [name, value] : table) EXPECT_EQ(value.first.value_or(value.second), at(f, name).as_bool()) << name;
    EXPECT_EQ(ours->allow_select_locked_cells, !at(f, "selectLockedCells").as_bool());
    EXPECT_EQ(ours->allow_select_unlocked_cells, !at(f, "selectUnlockedCells").as_bool());
}

void compare_page(const serde::Json& p, const std::optional<PageSetup>& ours) {
    ASSERT_TRUE(ours);
    if (ours->margins) {
        const auto m = list(at(p, "margins"));
        ASSERT_EQ(m.size(), 6u);
        const double mine[] = {ours->margins->left, ours->margins->right, ours->margins->top,
                               ours->margins->bottom, ours->margins->header, ours->margins->footer};
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(mine[i], m[i].get_f64()) << "margin " << i;
    }
    const auto orientation = text_of(at(p, "orientation"));
    EXPECT_EQ(ours->orientation ? std::optional<std::string>(std::string(wire_name(*ours->orientation))) : std::nullopt,
              orientation == "default" ? std::nullopt : orientation);
    EXPECT_EQ(ours->paper_size, u32_of(at(p, "paper_size")));
    EXPECT_EQ(ours->scale, u32_of(at(p, "scale")));
    EXPECT_EQ(ours->fit_to_width, u32_of(at(p, "fit_to_width")));
    EXPECT_EQ(ours->fit_to_height, u32_of(at(p, "fit_to_height")));
    EXPECT_EQ(ours->fit_to_page.value_or(false), at(p, "fit_to_page").as_bool());
    std::string header_text;
    if (ours->header_footer) header_text = ours->header_footer->odd_header.value_or("") + ours->header_footer->odd_footer.value_or("");
    for (const serde::Json& t : list(at(p, "header_texts"))) {
        EXPECT_NE(header_text.find(text_of(t).value_or("?")), std::string::npos) << header_text;
    }
    const auto ids = [](const std::optional<std::vector<PageBreak>>& breaks) {
        std::vector<double> out;
        for (const PageBreak& b : breaks.value_or(std::vector<PageBreak>{})) out.push_back(b.id);
        return out;
    };
    const auto listed = [](const serde::Json& j) {
        std::vector<double> out;
        for (const serde::Json& v : list(j)) out.push_back(v.get_f64().value_or(-1));
        return out;
    };
    EXPECT_EQ(ids(ours->row_breaks), listed(at(p, "row_breaks")));
    EXPECT_EQ(ids(ours->col_breaks), listed(at(p, "col_breaks")));
    if (const auto area = text_of(at(p, "print_area"))) {
        EXPECT_EQ(ours->print_area, after_bang(*area));
    } else {
        EXPECT_EQ(ours->print_area, std::nullopt);
    }
    const auto rows = text_of(at(p, "title_rows"));
    const auto cols = text_of(at(p, "title_cols"));
    if (rows || cols) {
        ASSERT_TRUE(ours->print_titles);
        const auto bare = [](const std::optional<std::string>& t) {
            if (!t) return t;
            std::string s = after_bang(*t);
            std::erase(s, '$');
            return std::optional<std::string>(s);
        };
        EXPECT_EQ(bare(ours->print_titles->rows), bare(rows));
        EXPECT_EQ(bare(ours->print_titles->cols), bare(cols));
    } else {
        EXPECT_EQ(ours->print_titles, std::nullopt);
    }
}

void compare_views(const serde::Json& v, const SheetFormatting& ours) {
    if (const auto freeze = text_of(at(v, "freeze"))) {
        const auto cell = parse_sheet_cell_ref(*freeze);
        ASSERT_TRUE(cell);
        EXPECT_EQ(ours.frozen_pane, (FrozenPane{cell->col, cell->row}));
    } else {
        EXPECT_EQ(ours.frozen_pane, std::nullopt);
    }
    const auto zoom = u32_of(at(v, "zoom"));
    EXPECT_EQ(ours.zoom, zoom && *zoom != 100 ? std::optional<std::uint16_t>(*zoom) : std::nullopt);
    EXPECT_EQ(ours.tab_color, model_rgb(at(v, "tab")));
    EXPECT_EQ(ours.show_gridlines.value_or(true), at(v, "grid").get_bool().value_or(true));
    std::optional<std::string> active;
    for (const serde::Json& a : list(at(v, "active"))) {
        if (!active) active = text_of(a);
    }
    EXPECT_EQ(ours.active_cell, active);
}

void compare_layout(const serde::Json& columns, const serde::Json& rows, const SheetDimensions& d) {
    for (const serde::Json& c : list(columns)) {
        const std::uint32_t min = u32_of(at(c, "min")).value_or(0);
        const std::uint32_t max = u32_of(at(c, "max")).value_or(0);
        for (std::uint32_t col = min; col <= max && col >= 1; ++col) {
            SCOPED_TRACE("column " + std::to_string(col));
            const auto width = at(c, "width").get_f64();
            const auto it = d.column_widths.find(col - 1);
            if (width) {
                ASSERT_NE(it, d.column_widths.end());
                EXPECT_EQ(it->second, *width);
            }
            EXPECT_EQ(d.column_hidden.contains(col - 1), at(c, "hidden").as_bool());
            const auto level = u32_of(at(c, "level")).value_or(0);
            const auto ours = d.column_outline_levels.find(col - 1);
            EXPECT_EQ(ours == d.column_outline_levels.end() ? 0u : ours->second, std::min(level, 3u));
        }
    }
    for (const serde::Json& r : list(rows)) {
        const std::uint32_t row = u32_of(at(r, "row")).value_or(0);
        SCOPED_TRACE("row " + std::to_string(row));
        if (const auto height = at(r, "height").get_f64()) {
            const auto it = d.row_heights.find(row - 1);
            ASSERT_NE(it, d.row_heights.end());
            EXPECT_EQ(it->second, *height);
        }
        EXPECT_EQ(d.row_hidden.contains(row - 1), at(r, "hidden").as_bool());
        const auto level = u32_of(at(r, "level")).value_or(0);
        const auto ours = d.row_outline_levels.find(row - 1);
        EXPECT_EQ(ours == d.row_outline_levels.end() ? 0u : ours->second, std::min(level, 3u));
    }
}

std::optional<FilterCondition> condition_of(const serde::Json& c) {
    const std::string op = text_of(at(c, "operator")).value_or("equal");
    const std::string val = text_of(at(c, "val")).value_or("");
    static const std::map<std::string, FilterOp> kOps{
        {"greaterThan", FilterOp::gt}, {"greaterThanOrEqual", FilterOp::gte},
        {"lessThan", FilterOp::lt}, {"lessThanOrEqual", FilterOp::lte}};
    if (const auto it = kOps.find(op); it != kOps.end()) return FilterCondition{it->second, val};
    return std::nullopt;
}

void compare_filter(const serde::Json& f, const std::optional<AutoFilter>& ours, const std::optional<SortState>& sort) {
    const auto ref = text_of(at(f, "ref"));
    if (!ref) {
        EXPECT_EQ(ours, std::nullopt);
        return;
    }
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->range, *ref);
    const auto columns = list(at(f, "columns"));
    ASSERT_EQ(ours->filter_columns.size(), columns.size());
    const auto dxfs = u32_of(at(f, "dxfs")).value_or(0);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const serde::Json& c = columns[i];
        const FilterColumn& mine = ours->filter_columns[i];
        SCOPED_TRACE("filter column " + std::to_string(i));
        EXPECT_EQ(mine.col_id, u32_of(at(c, "col")));
        std::vector<std::string> values;
        for (const serde::Json& v : list(at(c, "values"))) values.push_back(text_of(v).value_or(""));
        EXPECT_EQ(mine.allowed_values, values);
        EXPECT_EQ(mine.conditions_and, at(c, "and").as_bool());
        std::vector<FilterCondition> conditions;
        for (const serde::Json& cf : list(at(c, "custom"))) {
            if (auto cond = condition_of(cf)) conditions.push_back(*cond);
        }
        EXPECT_EQ(mine.conditions, conditions);
        if (const serde::Json* t = c.find("top10")) {
            ASSERT_TRUE(mine.top10);
            EXPECT_EQ(mine.top10->top, at(*t, "top").as_bool());
            EXPECT_EQ(mine.top10->percent, at(*t, "percent").as_bool());
            EXPECT_EQ(mine.top10->val, at(*t, "val").get_f64().value_or(10.0));
        } else {
            EXPECT_FALSE(mine.top10);
        }
        if (const serde::Json* colour = c.find("color")) {
            ASSERT_TRUE(mine.color);
            EXPECT_EQ(mine.color->cell_color, at(*colour, "cell").as_bool());
            const auto dxf = u32_of(at(*colour, "dxf"));
            EXPECT_EQ(mine.color->dxf_xml.has_value(), dxf && *dxf < dxfs);
        } else {
            EXPECT_FALSE(mine.color);
        }
    }
    const serde::Json& s = at(f, "sort");
    if (s.is_null()) return;
    ASSERT_TRUE(sort);
    EXPECT_EQ(sort->range, text_of(at(s, "ref")));
    std::vector<SortCondition> conditions;
    for (const serde::Json& c : list(at(s, "conditions"))) {
        conditions.push_back(SortCondition{text_of(at(c, "ref")).value_or(""), at(c, "desc").as_bool()});
    }
    EXPECT_EQ(sort->conditions, conditions);
}

serde::Json openpyxl_report(const std::filesystem::path& file) {
    const auto report = run("/usr/bin/python3 " + sh(kScripts + "formatting_report.py") + " " + sh(file));
    EXPECT_EQ(report.status, 0) << report.output;
    auto json = serde::parse_json(report.output);
    EXPECT_TRUE(json) << report.output;
    return json ? std::move(*json) : serde::Json();
}

void compare_workbook(const std::filesystem::path& file, const std::string& label) {
    SCOPED_TRACE(label);
    const serde::Json json = openpyxl_report(file);
    ASSERT_TRUE(json.is_object());
    auto package = zip::open_package(std::make_shared<const std::string>(slurp(file)));
    ASSERT_TRUE(package);
    auto styles = read_styles(*package, std::nullopt);
    ASSERT_TRUE(styles) << styles.error().message();
    ASSERT_FALSE(styles->sheets.empty());
    const SheetFormatting& s = styles->sheets[0];

    compare_rules(at(json, "rules"), s.conditional_formats);
    compare_validations(at(json, "validations"), s.data_validations, s.data_validations_raw);
    compare_protection(at(json, "protection"), s.protection);
    compare_page(at(json, "page"), s.page_setup);
    compare_views(at(json, "views"), s);
    compare_layout(at(json, "columns"), at(json, "rows"), s.dimensions);
    compare_filter(at(json, "auto_filter"), s.auto_filter, s.sort_state);

    const auto workbook = zip::read_zip_entry(*package, "xl/workbook.xml");
    ASSERT_TRUE(workbook);
    EXPECT_EQ(read_active_tab(*workbook).value_or(0), at(json, "active_tab").get_u64());
    std::vector<std::string> states;
    for (const SheetVisibility v : read_sheet_state(*workbook)) states.emplace_back(wire_name(v));
    std::vector<std::string> expected;
    for (const serde::Json& st : list(at(json, "states"))) expected.push_back(text_of(st).value_or(""));
    EXPECT_EQ(states, expected);
}

std::filesystem::path make_workbook(const std::filesystem::path& dir, const std::string& name, const std::string& flag) {
    const auto file = dir / name;
    const auto made = run("/usr/bin/python3 " + sh(kScripts + "formatting_workbook.py") + " " + sh(file) + flag);
    EXPECT_EQ(made.status, 0) << made.output;
    return file;
}

TEST(FormattingInterop, OpenpyxlWorkbook) {
    ScratchDir dir;
    compare_workbook(make_workbook(dir.path(), "formatos.xlsx", ""), "openpyxl");
}

TEST(FormattingInterop, LibreOfficeResave) {
    ScratchDir dir;
    const auto source = make_workbook(dir.path(), "formatos.xlsx", "");
    const auto out = dir.path() / "lo";
    const auto converted = run("soffice -env:UserInstallation=file://" + (dir.path() / "profile").string() +
                               " --headless --convert-to xlsx --outdir " + sh(out) + " " + sh(source));
    ASSERT_EQ(converted.status, 0) << converted.output;
    compare_workbook(out / "formatos.xlsx", "LibreOffice");
}

TEST(FormattingInterop, GnumericResave) {
    ScratchDir dir;
    // Gnumeric's re-save of the full workbook is not well-formed (a filter column with a top-10
    // criterion is left open): that sheet alone opens unformatted, the other keeps its data.
    const auto full = make_workbook(dir.path(), "formatos.xlsx", "");
    const auto broken = dir.path() / "gnumeric-completo.xlsx";
    ASSERT_EQ(run("ssconvert " + sh(full) + " " + sh(broken)).status, 0);
    auto package = zip::open_package(std::make_shared<const std::string>(slurp(broken)));
    ASSERT_TRUE(package);
    auto styles = read_styles(*package, std::nullopt);
    ASSERT_TRUE(styles) << styles.error().message();
    ASSERT_EQ(styles->sheets.size(), 2u);
    // The print area lives in the workbook part and still reaches the sheet.
    SheetFormatting unreadable = styles->sheets[0];
    ASSERT_TRUE(unreadable.page_setup);
    EXPECT_EQ(unreadable.page_setup->print_area, "$A$1:$F$30");
    unreadable.page_setup.reset();
    EXPECT_EQ(unreadable, SheetFormatting{});

    const auto source = make_workbook(dir.path(), "formatos-sem-top10.xlsx", " --sem-top10");
    const auto out = dir.path() / "gnumeric.xlsx";
    const auto converted = run("ssconvert " + sh(source) + " " + sh(out));
    ASSERT_EQ(converted.status, 0) << converted.output;
    compare_workbook(out, "Gnumeric");
}

}  // namespace
}  // namespace ondrel::sheets::styles
