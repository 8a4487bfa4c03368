#include "sheets/styles/worksheet_extras.hpp"

#include <gtest/gtest.h>

// The tables name only the fields a case sets; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <random>
#include <string>

namespace ondrel::sheets::styles {
namespace {

std::string extras_sheet(const std::string& body) {
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + body + "</worksheet>";
}

std::string cf(const std::string& sqref, const std::string& rules) {
    return "<conditionalFormatting sqref=\"" + sqref + "\">" + rules + "</conditionalFormatting>";
}

WorksheetExtras scan(const std::string& body) {
    auto r = scan_worksheet_extras(extras_sheet(body));
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return r ? std::move(*r) : WorksheetExtras{};
}

// The single rule a fragment gives.
ConditionalFormatRule only_rule(const std::string& rules, std::optional<std::uint32_t>* dxf = nullptr) {
    const auto x = scan(cf("A1:A10", rules));
    EXPECT_EQ(x.conditional_formats.size(), 1u) << rules;
    if (x.conditional_formats.empty()) return {};
    if (dxf) *dxf = x.conditional_formats[0].dxf_id;
    return x.conditional_formats[0].rule;
}

TEST(WorksheetExtras, CellValueAndFormulaRules) {
    std::optional<std::uint32_t> dxf;
    auto r = only_rule("<cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\"><formula>5</formula></cfRule>", &dxf);
    EXPECT_EQ(r.kind, CfRuleKind(CfCellIs{.op = CfOperator::equal, .formula1 = "5"}));
    EXPECT_EQ(dxf, 0u);
    EXPECT_EQ(r.range, "A1:A10");

    r = only_rule("<cfRule type=\"cellIs\" operator=\"between\" priority=\"+3\" stopIfTrue=\"1\">"
                  "<formula>1</formula><formula>10</formula><formula>99</formula></cfRule>");
    EXPECT_EQ(r.kind, CfRuleKind(CfCellIs{.op = CfOperator::between, .formula1 = "1", .formula2 = "10"}));
    EXPECT_EQ(r.priority, 3u);
    EXPECT_TRUE(r.stop_if_true);

    r = only_rule("<cfRule type=\"expression\" dxfId=\"x\" priority=\"-1\"><formula>\n  $A1&gt;0  \n</formula></cfRule>",
                  &dxf);
    EXPECT_EQ(r.kind, CfRuleKind(CfExpression{.formula = "$A1>0"}));
    EXPECT_EQ(dxf, std::nullopt);
    EXPECT_EQ(r.priority, 1u);
}

// Types the model has no kind for are read as formula rules when they carry their formula.
TEST(WorksheetExtras, TextRulesBecomeFormulaRules) {
    std::optional<std::uint32_t> dxf;
    const auto r = only_rule("<cfRule type=\"containsText\" dxfId=\"4\" priority=\"2\" stopIfTrue=\"1\" "
                             "operator=\"containsText\" text=\"ok\"><formula>NOT(ISERROR(SEARCH(\"ok\",A1)))</formula>"
                             "</cfRule>",
                             &dxf);
    EXPECT_EQ(r.kind, CfRuleKind(CfExpression{.formula = "NOT(ISERROR(SEARCH(\"ok\",A1)))", .dxf_id = 4}));
    EXPECT_EQ(dxf, 4u);
    EXPECT_EQ(r.priority, 2u);
    EXPECT_TRUE(r.stop_if_true);

    const auto x = scan(cf("B1:B3", "<cfRule type=\"timePeriod\" timePeriod=\"today\" priority=\"1\"/>"
                                    "<cfRule type=\"containsBlanks\" priority=\"2\"></cfRule>"
                                    "<cfRule type=\"somethingNew\" priority=\"3\"><formula>1</formula></cfRule>"));
    EXPECT_TRUE(x.conditional_formats.empty());
    const std::vector<UnreadCfRule> want{{"timePeriod", "B1:B3"}, {"containsBlanks", "B1:B3"}, {"somethingNew", "B1:B3"}};
    EXPECT_EQ(x.unread_rules, want);
}

TEST(WorksheetExtras, GradedRules) {
    const struct {
        const char* what;
        std::string rules;
        CfRuleKind want;
    } cases[] = {
        {"two colours", "<cfRule type=\"colorScale\"><colorScale><cfvo type=\"min\"/><cfvo type=\"max\"/>"
                        "<color rgb=\"FFF8696B\"/><color rgb=\"ff63be7b\"/></colorScale></cfRule>",
         CfColorScale{.min_color = "F8696B", .max_color = "63BE7B", .cfvos = {CfvoType::min(), CfvoType::max()}}},
        {"three colours", "<cfRule type=\"colorScale\"><colorScale><cfvo type=\"num\" val=\" 50 \"/>"
                          "<color rgb=\"FF000001\"/><color rgb=\"FF000002\"/><color rgb=\"FF000003\"/></colorScale></cfRule>",
         CfColorScale{.min_color = "000001", .mid_color = "000002", .max_color = "000003",
                      .cfvos = {CfvoType::num(50)}}},
        {"one colour", "<cfRule type=\"colorScale\"><colorScale><color rgb=\"FF112233\"/></colorScale></cfRule>",
         CfColorScale{.min_color = "112233", .max_color = "112233"}},
        {"theme colours only", "<cfRule type=\"colorScale\"><colorScale><cfvo type=\"num\"/><cfvo type=\"autoMin\"/>"
                               "<color theme=\"4\"/><color theme=\"5\"/></colorScale></cfRule>",
         CfColorScale{}},
        {"data bar", "<cfRule type=\"dataBar\"><dataBar showValue=\"0\"><cfvo type=\"percentile\" val=\"10\"/>"
                     "<cfvo type=\"formula\" val=\"$B$1\"/><cfvo type=\"max\"/><color rgb=\"FF638EC6\"/></dataBar></cfRule>",
         CfDataBar{.min = CfvoType::percentile(10),
                   .max = CfvoType::formula("$B$1"),
                   .color = "638EC6",
                   .show_value = false}},
        {"data bar, showValue False", "<cfRule type=\"dataBar\"><dataBar showValue=\"False\"/></cfRule>",
         CfDataBar{.min = CfvoType::min(), .max = CfvoType::max(), .show_value = true}},
        {"unknown icon set name", "<cfRule type=\"iconSet\"><iconSet iconSet=\"3TrafficLights2\"><cfvo type=\"percent\" "
                                  "val=\"0\"/><cfvo type=\"percent\" val=\"33\"/></iconSet></cfRule>",
         CfIconSetRule{.icon_set = CfIconSet::traffic_lights3_1,
                       .cfvos = {CfvoType::percent(0), CfvoType::percent(33)}}},
        {"old icon set name", "<cfRule type=\"iconSet\"><iconSet iconSet=\"3TrafficLights\"/></cfRule>",
         CfIconSetRule{.icon_set = CfIconSet::traffic_lights3_1}},
        {"named icon set", "<cfRule type=\"iconSet\"><iconSet iconSet=\"5Quarters\"/></cfRule>",
         CfIconSetRule{.icon_set = CfIconSet::quarters5}},
    };
    for (const auto& c : cases) EXPECT_EQ(only_rule(c.rules).kind, c.want) << c.what;
}

TEST(WorksheetExtras, RankedAndAverageRules) {
    const struct {
        std::string rules;
        CfRuleKind want;
    } cases[] = {
        {"<cfRule type=\"top10\" rank=\"x\" dxfId=\"0\"/>", CfTopN{.rank = 10, .dxf_id = 0}},
        {"<cfRule type=\"top10\" rank=\"\" bottom=\"1\" percent=\"true\"/>", CfTopN{.rank = 10, .bottom = true, .percent = true}},
        {"<cfRule type=\"top10\" rank=\"3\"/>", CfTopN{.rank = 3}},
        {"<cfRule type=\"aboveAverage\" aboveAverage=\"no\"/>", CfAboveAverage{.above = true}},
        {"<cfRule type=\"aboveAverage\" aboveAverage=\"0\" equalAverage=\"1\" stdDev=\"2\"/>",
         CfAboveAverage{.above = false, .equal_average = true, .std_dev = 2}},
        {"<cfRule type=\"duplicateValues\"/>", CfDuplicateValues{.unique = false}},
        {"<cfRule type=\"uniqueValues\"/>", CfDuplicateValues{.unique = true}},
    };
    for (const auto& c : cases) EXPECT_EQ(only_rule(c.rules).kind, c.want) << c.rules;
}

TEST(WorksheetExtras, RuleRangesAndOrder) {
    const auto x = scan(cf("A1:A10 C1:C10", "<cfRule type=\"duplicateValues\" priority=\"5\"/>"
                                            "<cfRule type=\"uniqueValues\" priority=\"1\"/>") +
                        "<cfRule type=\"duplicateValues\"/>" + cf("", "<cfRule type=\"uniqueValues\"/>") +
                        cf("D1&amp;", "<cfRule type=\"uniqueValues\"/>") +
                        "<extLst><ext><x14:conditionalFormattings xmlns:x14=\"x\"><x14:conditionalFormatting>"
                        "<x14:cfRule type=\"dataBar\"/><xm:sqref xmlns:xm=\"y\">E1</xm:sqref>"
                        "</x14:conditionalFormatting></x14:conditionalFormattings></ext></extLst>");
    ASSERT_EQ(x.conditional_formats.size(), 3u);
    EXPECT_EQ(x.conditional_formats[0].rule.range, "A1:A10 C1:C10");
    EXPECT_EQ(x.conditional_formats[0].rule.priority, 5u);
    EXPECT_EQ(x.conditional_formats[1].rule.priority, 1u);
    EXPECT_EQ(x.conditional_formats[2].rule.range, "D1&");
    EXPECT_TRUE(x.unread_rules.empty());
}

TEST(WorksheetExtras, AutoFilterAndSortState) {
    const auto x = scan(
        "<autoFilter ref=\"A1:F20\">"
        "<filterColumn colId=\"1\"><filters blank=\"1\"><filter val=\"a\"/><filter val=\"\"/><filter/></filters></filterColumn>"
        "<filterColumn colId=\"2\"><customFilters and=\"True\"><customFilter val=\"*abc*\"/>"
        "<customFilter operator=\"notEqual\" val=\"abc*\"/><customFilter val=\"*\"/><customFilter operator=\"lessThan\" val=\"*5\"/>"
        "<customFilter operator=\"notEqual\" val=\"*z\"/><customFilter operator=\"bogus\" val=\"1\"/></customFilters></filterColumn>"
        "<filterColumn colId=\"x\"><top10 val=\"n\" top=\"0\"/></filterColumn>"
        "<filterColumn colId=\"4\"><colorFilter dxfId=\"3\" cellColor=\"false\"/></filterColumn>"
        "<filterColumn colId=\"5\"><dynamicFilter type=\"aboveAverage\" val=\"12.5\" maxVal=\"q\"/>"
        "<iconFilter iconSet=\"3Arrows\" iconId=\"2\"/></filterColumn>"
        "<filterColumn colId=\"6\"/>"
        "<sortState ref=\"A2:F20\"><sortCondition ref=\"B2:B20\" descending=\"1\"/><sortCondition/></sortState>"
        "</autoFilter><filter val=\"outside\"/>");
    ASSERT_TRUE(x.auto_filter);
    EXPECT_EQ(x.auto_filter->range, "A1:F20");
    ASSERT_EQ(x.auto_filter->filter_columns.size(), 5u);
    const auto& f = x.auto_filter->filter_columns;
    EXPECT_EQ(f[0].col_id, 1u);
    EXPECT_EQ(f[0].allowed_values, (std::vector<std::string>{"a", ""}));
    EXPECT_TRUE(f[1].conditions_and);
    const std::vector<FilterCondition> conditions{{FilterOp::contains, "abc"},
                                                  {FilterOp::not_starts_with, "abc"},
                                                  {FilterOp::eq, "*"},
                                                  {FilterOp::lt, "*5"},
                                                  {FilterOp::not_ends_with, "z"}};
    EXPECT_EQ(f[1].conditions, conditions);
    EXPECT_EQ(f[2].col_id, 0u);
    EXPECT_EQ(f[2].top10, (Top10Filter{.top = false, .percent = false, .val = 10.0}));
    EXPECT_EQ(f[3].color, (ColorFilter{.cell_color = false, .dxf_xml = std::string(kColorFilterMarker) + "3"}));
    EXPECT_EQ(f[4].dynamic, (DynamicFilter{"aboveAverage", 12.5, std::nullopt}));
    EXPECT_EQ(f[4].icon, (IconFilter{"3Arrows", 2}));
    EXPECT_FALSE(x.auto_filter->raw_xml);
    ASSERT_TRUE(x.sort_state);
    EXPECT_EQ(x.sort_state->range, "A2:F20");
    const std::vector<SortCondition> sort{{"B2:B20", true}, {"", false}};
    EXPECT_EQ(x.sort_state->conditions, sort);
}

TEST(WorksheetExtras, FilterElementsOutOfPlace) {
    const auto x = scan("<filterColumn colId=\"1\"><filter val=\"a\"/></filterColumn><autoFilter ref=\"\"/>"
                        "<sortCondition ref=\"A1\"/>");
    EXPECT_FALSE(x.auto_filter);
    EXPECT_FALSE(x.sort_state);
    const auto later = scan("<autoFilter ref=\"A1:B2\"/><customSheetViews><customSheetView><autoFilter ref=\"C1:D2\"/>"
                            "</customSheetView></customSheetViews>");
    ASSERT_TRUE(later.auto_filter);
    EXPECT_EQ(later.auto_filter->range, "C1:D2");
}

TEST(WorksheetExtras, CellStyleIndices) {
    const auto x = scan("<sheetData><row r=\"3\"><c r=\"B3\" s=\"4\"/><c r=\"$C$3\" s=\"+5\"><v>1</v></c>"
                        "<c r=\"D3\"/><c r=\"E3\" s=\" 6\"/><c s=\"7\"/><c r=\"x\" s=\"8\"/><c r=\"B3\" s=\"9\"/>"
                        "<c r=\"F&#51;\" s=\"2\"/></row></sheetData>");
    const CellStyleIds want{{{2, 1}, 9}, {{2, 2}, 5}, {{2, 5}, 2}};
    EXPECT_EQ(x.cell_style_ids, want);
    EXPECT_EQ(x.cell_style_ids.find({2, 1}), 9u);
    EXPECT_EQ(x.cell_style_ids.find({2, 5}), 2u);
    EXPECT_EQ(x.cell_style_ids.find({2, 3}), std::nullopt);
    EXPECT_EQ(x.cell_style_ids.find({0, 0}), std::nullopt);
}

TEST(WorksheetExtras, ColumnsAndRows) {
    const auto x = scan(
        "<sheetFormatPr defaultRowHeight=\" 15.5 \"/><sheetFormatPr defaultRowHeight=\"0\"/>"
        "<cols><col min=\"3\" max=\"5\" width=\"12.5\" hidden=\"1\" style=\"7\" outlineLevel=\"5\"/>"
        "<col min=\"0\" max=\"1\" width=\"9\"/><col min=\"6\" max=\"5\" width=\"9\"/>"
        "<col min=\"7\" max=\"7\" width=\" 3\" hidden=\"TRUE\" collapsed=\" on \" style=\"0\" outlineLevel=\"256\"/>"
        "<col min=\"20000\" max=\"20001\" width=\"4\" style=\"2\"/></cols>"
        "<sheetData><row r=\"10\" s=\"4\" ht=\"30\" hidden=\"yes\"/><row r=\"11\" s=\"4\" customFormat=\"true\" "
        "outlineLevel=\"2\" collapsed=\"1\" hidden=\"1\"/><row ht=\"40\" hidden=\"1\"/><row r=\"0\" ht=\"1\"/></sheetData>");
    const SheetDimensions& d = x.dimensions;
    EXPECT_EQ(d.default_row_height, 15.5);
    EXPECT_EQ(d.column_widths, (IndexMap<double>{{2, 12.5}, {3, 12.5}, {4, 12.5}, {19999, 4}, {20000, 4}}));
    EXPECT_EQ(d.column_hidden, (IndexMap<bool>{{2, true}, {3, true}, {4, true}}));
    EXPECT_EQ(d.column_collapsed, (IndexMap<bool>{{6, true}}));
    EXPECT_EQ(d.column_outline_levels, (IndexMap<std::uint8_t>{{2, 3}, {3, 3}, {4, 3}}));
    EXPECT_EQ(d.column_style_ranges, (std::vector<ColumnStyleRange>{{2, 4, 7}}));
    EXPECT_EQ(d.row_heights, (IndexMap<double>{{9, 30}}));
    EXPECT_EQ(d.row_hidden, (IndexMap<bool>{{10, true}}));
    EXPECT_EQ(d.row_collapsed, (IndexMap<bool>{{10, true}}));
    EXPECT_EQ(d.row_outline_levels, (IndexMap<std::uint8_t>{{10, 2}}));
    EXPECT_EQ(d.row_style_indices, (IndexMap<std::uint32_t>{{10, 4}}));
}

// Overlapping col entries: the later one sets the width of the columns it covers, every column is
// set once, and a hidden mark from any entry stays.
TEST(WorksheetExtras, OverlappingAndFullWidthColumns) {
    std::string cols = "<cols>";
    for (int i = 0; i < 2000; ++i) cols += "<col min=\"1\" max=\"16384\" width=\"" + std::to_string(i) + "\"/>";
    cols += "<col min=\"2\" max=\"3\" width=\"99\" hidden=\"1\"/><col min=\"1\" max=\"16384\" style=\"3\"/></cols>";
    const auto x = scan(cols);
    const SheetDimensions& d = x.dimensions;
    ASSERT_EQ(d.column_widths.size(), 16384u);
    EXPECT_EQ(d.column_widths.at(0), 1999);
    EXPECT_EQ(d.column_widths.at(1), 99);
    EXPECT_EQ(d.column_widths.at(2), 99);
    EXPECT_EQ(d.column_widths.at(16383), 1999);
    EXPECT_EQ(d.column_hidden, (IndexMap<bool>{{1, true}, {2, true}}));
    EXPECT_EQ(d.column_style_ranges, (std::vector<ColumnStyleRange>{{0, 16383, 3}}));
    EXPECT_EQ(scan("<cols><col min=\"1\" max=\"16385\" width=\"1\"/></cols>").dimensions.column_widths.size(), 0u);
}

// Overlapping, adjacent and nested spans in random order give what setting every column entry by
// entry gives.
TEST(WorksheetExtras, ColumnSpansMatchEntryByEntry) {
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        std::string cols = "<cols>";
        SheetDimensions want;
        for (int i = 0; i < 12; ++i) {
            const std::uint32_t min = 1 + rng() % 60;
            const std::uint32_t max = min + rng() % 20;
            const bool width = rng() % 3 != 0;
            const bool hidden = rng() % 4 == 0;
            const std::uint32_t level = rng() % 3;
            cols += "<col min=\"" + std::to_string(min) + "\" max=\"" + std::to_string(max) + "\"";
            if (width) cols += " width=\"" + std::to_string(i) + "\"";
            if (hidden) cols += " hidden=\"1\"";
            cols += " outlineLevel=\"" + std::to_string(level) + "\"/>";
            for (std::uint32_t c = min - 1; c < max; ++c) {
                if (width) want.column_widths[c] = i;
                if (hidden) want.column_hidden[c] = true;
                if (level != 0) want.column_outline_levels[c] = static_cast<std::uint8_t>(level);
            }
        }
        const auto got = scan(cols + "</cols>").dimensions;
        EXPECT_EQ(got.column_widths, want.column_widths) << cols;
        EXPECT_EQ(got.column_hidden, want.column_hidden) << cols;
        EXPECT_EQ(got.column_outline_levels, want.column_outline_levels) << cols;
    }
}

TEST(WorksheetExtras, MalformedWorksheetFails) {
    const std::string cases[] = {
        extras_sheet(cf("A1", "<cfRule type=\"cellIs\"><formula>1</formula></cfRule>") + "<sheetData><row r=\"1\"></sheetData>"),
        extras_sheet("<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row>").substr(0, 60),
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row>",  // cut between elements
    };
    for (const auto& xml : cases) {
        const auto r = scan_worksheet_extras(xml);
        ASSERT_FALSE(r) << xml;
        EXPECT_TRUE(r.error().starts_with("leitor XML: ")) << r.error();
    }
}

}  // namespace
}  // namespace ondrel::sheets::styles
