// Conditional formats saved through the library and read back from the written sheet and styles:
// operands and areas, each kind of rule, the rules the file cannot hold (skipped and reported, the
// save going on), precedence by model priority, and differential formats patched by the index the
// library gave them.
#include "sheets/writer/conditional_format_writer.hpp"
#include "sheets/writer/workbook_writer.hpp"

#include "core/fidelity.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace ondrel::sheets::writer {
namespace {

struct SavedCf {
    std::string sheet, styles;
    std::vector<FidelityWarning> warnings;
};

SavedCf save_rules(std::vector<ConditionalFormatRule> rules) {
    Workbook wb;
    Sheet s;
    s.name = "Regras";
    s.rows_loaded = true;
    s.conditional_formats = std::move(rules);
    wb.sheets.push_back(std::move(s));
    FidelityScope scope;
    auto bytes = write_workbook(wb);
    SavedCf out;
    out.warnings = scope.take_fidelity_report();
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
    if (!bytes) return out;
    auto archive = zip::Archive::open(std::make_shared<const std::string>(*bytes));
    out.sheet = zip::read_zip_entry(*archive, "xl/worksheets/sheet1.xml").value_or("");
    out.styles = zip::read_zip_entry(*archive, "xl/styles.xml").value_or("");
    return out;
}

ConditionalFormatRule rule(std::string range, CfRuleKind kind, std::uint32_t priority = 0) {
    ConditionalFormatRule r;
    r.range = std::move(range);
    r.kind = std::move(kind);
    r.priority = priority;
    return r;
}

CfCellIs cell_is(CfOperator op, std::string f1, std::optional<std::string> f2 = std::nullopt) {
    CfCellIs c;
    c.op = op;
    c.formula1 = std::move(f1);
    c.formula2 = std::move(f2);
    c.format.background_color = "FFC7CE";
    return c;
}

std::string dxfs_block(const std::string& styles) {
    const auto a = styles.find("<dxfs");
    const auto b = styles.find("</dxfs>");
    return a == std::string::npos || b == std::string::npos ? std::string() : styles.substr(a, b + 7 - a);
}

TEST(CfWriterOperands, ValuesAndAreas) {
    const struct {
        std::string text;
        std::optional<std::string> want;
    } values[] = {
        {" 5.0 ", "5"}, {"1e3", "1000"}, {".5", "0.5"}, {"-0", "-0"}, {"+2.50", "2.5"}, {"inf", "inf"},
        {"NaN", "NaN"}, {"=A1", "A1"}, {"\"abc\"", "\"abc\""}, {"SOMA(A1;B1)", "SUM(A1,B1)"}, {"  ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& v : values) EXPECT_EQ(cf_value_from_text(v.text), v.want) << v.text;

    const struct {
        std::string range;
        std::vector<SqrefRange> want;
    } areas[] = {
        {"$A$1:$B$2,C3", {{0, 1, 0, 1}, {2, 2, 2, 2}}},
        {"B5:A1", {{0, 4, 0, 1}}},
        {"A1:B2 lixo", {{0, 1, 0, 1}}},
        {"A:A", {{0, kMaxRow, 0, 0}}},
        {"$C:$B", {{0, kMaxRow, 1, 2}}},
        {"1:1", {{0, 0, 0, static_cast<std::uint16_t>(kMaxCol)}}},
        {"", {}},
        {"lixo", {}},
    };
    for (const auto& a : areas) EXPECT_EQ(cf_rule_areas(a.range), a.want) << a.range;
}

TEST(CfWriterRules, EachKindAsWritten) {
    CfTopN top10pct;
    top10pct.rank = 10;
    top10pct.percent = true;
    CfTopN bottom3;
    bottom3.rank = 3;
    bottom3.bottom = true;
    CfAboveAverage below2sd;
    below2sd.above = false;
    below2sd.std_dev = 2;
    CfAboveAverage below5sd = below2sd;
    below5sd.std_dev = 5;
    CfAboveAverage equal_above;
    equal_above.equal_average = true;
    CfExpression expr;
    expr.formula = "  =A1>0";
    CfExpression plain_expr;
    plain_expr.formula = "A1>0";
    CfDuplicateValues unique;
    unique.unique = true;
    CfDataBar bar;
    bar.min = CfvoType::num(50.0);
    bar.max = CfvoType::max();
    bar.color = "FF638EC6";
    bar.show_value = false;
    CfColorScale two;
    two.min_color = "zz";
    two.max_color = "#00FF00";
    two.cfvos = {CfvoType::percentile(10)};
    CfColorScale three;
    three.min_color = "FFFF0000";
    three.mid_color = "";
    three.max_color = "0000FF";
    three.cfvos = {CfvoType::max(), CfvoType::percent(150)};
    CfIconSetRule arrows;
    CfIconSetRule custom;
    custom.cfvos = {CfvoType::num(1), CfvoType::num(5), CfvoType::max()};

    const struct {
        std::string name;
        ConditionalFormatRule rule;
        std::string want;
    } cases[] = {
        {"equal 5.0", rule("A1", cell_is(CfOperator::equal, " 5.0 ")), "operator=\"equal\"><formula>5</formula>"},
        {"reference", rule("A1", cell_is(CfOperator::greater_than, "=A1")), "<formula>A1</formula>"},
        {"portuguese", rule("A1", cell_is(CfOperator::less_than, "SOMA(A1;B1)")), "<formula>SUM(A1,B1)</formula>"},
        {"between", rule("A1", cell_is(CfOperator::between, "1", "9")),
         "operator=\"between\"><formula>1</formula><formula>9</formula>"},
        {"not_equal ignores formula2", rule("A1", cell_is(CfOperator::not_equal, "3", "4")),
         "operator=\"notEqual\"><formula>3</formula></cfRule>"},
        {"expression with =", rule("A1", expr), "type=\"expression\""},
        {"expression formula", rule("A1", plain_expr), "<formula>A1&gt;0</formula>"},
        {"top 10 percent", rule("A1:A9", top10pct), "type=\"top10\" priority=\"1\" percent=\"1\" rank=\"10\""},
        {"bottom 3", rule("A1:A9", bottom3), "type=\"top10\" priority=\"1\" bottom=\"1\" rank=\"3\""},
        {"2 sd below", rule("A1:A9", below2sd), "aboveAverage=\"0\" stdDev=\"2\""},
        {"sd 5 is plain below", rule("A1:A9", below5sd), "priority=\"1\" aboveAverage=\"0\"/>"},
        {"equal or above", rule("A1:A9", equal_above), "equalAverage=\"1\""},
        {"unique", rule("A1:A9", unique), "type=\"uniqueValues\""},
        {"data bar", rule("A1:A9", bar),
         "<dataBar showValue=\"0\"><cfvo type=\"num\" val=\"50\"/><cfvo type=\"max\"/><color rgb=\"FF638EC6\"/>"},
        {"two colours, one threshold", rule("A1:A9", two),
         "<cfvo type=\"percentile\" val=\"10\"/><cfvo type=\"max\" val=\"0\"/><color rgb=\"FFFFEF9C\"/><color "
         "rgb=\"FF00FF00\"/>"},
        {"three colours, untaken thresholds", rule("A1:A9", three),
         "<cfvo type=\"min\" val=\"0\"/><cfvo type=\"percentile\" val=\"50\"/><cfvo type=\"max\" val=\"0\"/><color "
         "rgb=\"FFFF0000\"/><color rgb=\"FFFFEB84\"/><color rgb=\"FF0000FF\"/>"},
        {"default icons", rule("A1:A9", arrows),
         "<iconSet iconSet=\"3Arrows\"><cfvo type=\"percent\" val=\"0\"/><cfvo type=\"percent\" val=\"33\"/><cfvo "
         "type=\"percent\" val=\"67\"/></iconSet>"},
        {"own icons", rule("A1:A9", custom),
         "<iconSet iconSet=\"3Arrows\"><cfvo type=\"percent\" val=\"0\"/><cfvo type=\"num\" val=\"5\"/><cfvo "
         "type=\"percent\" val=\"100\"/></iconSet>"},
        {"multi-range", rule("$A$1:$B$2,C3", cell_is(CfOperator::equal, "1")), "sqref=\"A1:B2 C3\""},
        {"inverted corners", rule("B5:A1", cell_is(CfOperator::equal, "1")), "sqref=\"A1:B5\""},
        {"whole column", rule("C:C", cell_is(CfOperator::equal, "1")), "sqref=\"C1:C1048576\""},
        {"whole row", rule("2:2", cell_is(CfOperator::equal, "1")), "sqref=\"A2:XFD2\""},
    };
    for (const auto& c : cases) {
        const SavedCf saved = save_rules({c.rule});
        EXPECT_NE(saved.sheet.find(c.want), std::string::npos) << c.name << "\n" << saved.sheet;
        EXPECT_TRUE(saved.warnings.empty()) << c.name;
    }

    ConditionalFormatRule stop = rule("A1", cell_is(CfOperator::equal, "1"));
    stop.stop_if_true = true;
    EXPECT_NE(save_rules({stop}).sheet.find("stopIfTrue=\"1\""), std::string::npos);
}

// What the file cannot hold is skipped with a report; the rules after it are still written.
TEST(CfWriterRules, RefusedRulesAreSkipped) {
    CfTopN rank0;
    CfTopN rank1001;
    rank1001.rank = 1001;
    CfTopN pct101;
    pct101.rank = 101;
    pct101.percent = true;
    CfExpression empty;
    empty.formula = "  ";
    CfIconSetRule two_thresholds;
    two_thresholds.cfvos = {CfvoType::num(1), CfvoType::num(2)};
    CfIconSetRule stars;
    stars.icon_set = CfIconSet::stars3;

    const struct {
        std::string name;
        ConditionalFormatRule rule;
    } cases[] = {
        {"rank 0", rule("A1:A9", rank0)},
        {"rank 1001", rule("A1:A9", rank1001)},
        {"percent 101", rule("A1:A9", pct101)},
        {"empty expression", rule("A1", empty)},
        {"icons of the wrong count", rule("A1:A9", two_thresholds)},
        {"icon set the library lacks", rule("A1:A9", stars)},
        {"blank operand", rule("A1", cell_is(CfOperator::greater_than, " "))},
        {"between without formula2", rule("A1", cell_is(CfOperator::between, "1"))},
        {"no area", rule("", cell_is(CfOperator::equal, "1"))},
        {"past the last column", rule("XFE1", cell_is(CfOperator::equal, "1"))},
        {"past the last row", rule("A1048577", cell_is(CfOperator::equal, "1"))},
    };
    for (const auto& c : cases) {
        const SavedCf saved = save_rules({c.rule, rule("Z9", cell_is(CfOperator::equal, "7"))});
        EXPECT_NE(saved.sheet.find("sqref=\"Z9\""), std::string::npos) << c.name;
        EXPECT_EQ(saved.sheet.find("<cfRule", saved.sheet.find("<cfRule") + 1), std::string::npos) << c.name;
        ASSERT_EQ(saved.warnings.size(), 1u) << c.name;
        EXPECT_EQ(saved.warnings[0].kind, "formato_condicional_nao_gravado") << c.name;
        EXPECT_EQ(saved.warnings[0].location, "Regras") << c.name;
    }
}

// The library numbers priorities in the order rules reach it: rules go in by model priority.
TEST(CfWriterRules, PrecedenceFollowsModelPriority) {
    const SavedCf saved = save_rules({rule("A1:A5", cell_is(CfOperator::equal, "5"), 5),
                                      rule("A1:A5", cell_is(CfOperator::equal, "1"), 1),
                                      rule("A1:A5", cell_is(CfOperator::equal, "3"), 1)});
    const auto first = saved.sheet.find("priority=\"1\"");
    const auto second = saved.sheet.find("priority=\"2\"");
    const auto third = saved.sheet.find("priority=\"3\"");
    ASSERT_NE(third, std::string::npos);
    EXPECT_EQ(saved.sheet.substr(first, 80).find("<formula>1</formula>") != std::string::npos, true);
    EXPECT_EQ(saved.sheet.substr(second, 80).find("<formula>3</formula>") != std::string::npos, true);
    EXPECT_EQ(saved.sheet.substr(third, 80).find("<formula>5</formula>") != std::string::npos, true);
}

TEST(CfWriterFormats, DifferentialFormats) {
    CfCellIs bold_off = cell_is(CfOperator::equal, "1");
    bold_off.format.bold = false;
    CfCellIs bold_open = cell_is(CfOperator::equal, "2");
    CfCellIs same_as_open = cell_is(CfOperator::equal, "3");
    CfCellIs both_off = cell_is(CfOperator::equal, "4");
    both_off.format = CfFormat{};
    both_off.format.bold = false;
    both_off.format.italic = false;
    both_off.format.align_vertical = "middle";
    CfCellIs nothing = cell_is(CfOperator::equal, "5");
    nothing.format = CfFormat{};
    nothing.format.border = CellBorders{};
    const SavedCf saved = save_rules({rule("A1", bold_off), rule("B1", bold_open), rule("C1", same_as_open),
                                      rule("D1", both_off), rule("E1", nothing)});
    EXPECT_EQ(dxfs_block(saved.styles),
              "<dxfs count=\"3\">"
              "<dxf><font><b val=\"0\"/></font><fill><patternFill><bgColor rgb=\"FFFFC7CE\"/></patternFill></fill></dxf>"
              "<dxf><fill><patternFill><bgColor rgb=\"FFFFC7CE\"/></patternFill></fill></dxf>"
              "<dxf><font><b val=\"0\"/><i val=\"0\"/></font><alignment vertical=\"middle\"/></dxf>"
              "</dxfs>");
    EXPECT_NE(saved.sheet.find("sqref=\"C1\"><cfRule type=\"cellIs\" dxfId=\"1\""), std::string::npos);
    EXPECT_NE(saved.sheet.find("sqref=\"E1\"><cfRule type=\"cellIs\" priority"), std::string::npos);
}

// A skipped rule shifts every later <dxf>: the patch follows the index, not the position.
TEST(CfWriterFormats, PatchFoundByIndexAfterASkippedRule) {
    CfCellIs skipped = cell_is(CfOperator::greater_than, "");
    skipped.format.background_color = "00FF00";
    CfCellIs centred = cell_is(CfOperator::equal, "1");
    centred.format.align_horizontal = "center";
    CfCellIs plain = cell_is(CfOperator::equal, "2");
    plain.format.background_color = "0000FF";
    const SavedCf saved = save_rules({rule("A1", skipped), rule("B1", plain), rule("C1", centred)});
    EXPECT_EQ(dxfs_block(saved.styles),
              "<dxfs count=\"2\">"
              "<dxf><fill><patternFill><bgColor rgb=\"FF0000FF\"/></patternFill></fill></dxf>"
              "<dxf><fill><patternFill><bgColor rgb=\"FFFFC7CE\"/></patternFill></fill><alignment "
              "horizontal=\"center\"/></dxf>"
              "</dxfs>");
}

}  // namespace
}  // namespace ondrel::sheets::writer
