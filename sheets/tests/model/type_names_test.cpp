// The names records give themselves in shape errors, checked against the list the front end
// matches: for every record its field count and the texts "struct T" and "struct T with N
// elements" (the singular for one), for the records with no required field the text alone, and
// for the bare-array record its "tuple struct" texts. Each row is also read from a string and, for
// the counted records, from an empty array, so that the texts are the ones a reader reports.
#include "sheets/api/cell_window.hpp"
#include "sheets/model/edit_records.hpp"
#include "sheets/model/workbook.hpp"

#include "serde/serde.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ondrel::sheets {
namespace {

struct TypeNameRow {
    std::string expecting;  // "struct Sheet"
    int fields = -1;        // -1: no counted text
    const serde::RecordCodec& (*codec)();
    std::string (*read)(std::string_view);  // the error of reading this JSON text as a command argument
};

template <class T>
TypeNameRow counted_row(std::string expecting, int fields) {
    return {std::move(expecting), fields,
            []() -> const serde::RecordCodec& { return static_cast<const serde::RecordCodec&>(serde::codec_of<T>()); },
            [](std::string_view text) {
                const auto value = serde::from_json<T>(*serde::parse_json(text));
                return value ? std::string("(lido)") : value.error().message();
            }};
}

template <class T>
TypeNameRow uncounted_row(std::string expecting) {
    return counted_row<T>(std::move(expecting), -1);
}

std::vector<TypeNameRow> type_name_rows() {
    return {
        counted_row<AbaParcial>("struct AbaParcial", 4),
        counted_row<AdvancedFilter>("struct AdvancedFilter", 3),
        counted_row<ArrayFormula>("struct ArrayFormula", 1),
        counted_row<AutoFilter>("struct AutoFilter", 5),
        counted_row<BorderEdge>("struct BorderEdge", 2),
        counted_row<Cell>("struct Cell", 6),
        counted_row<CellAddr>("struct CellAddr", 3),
        counted_row<CellComment>("struct CellComment", 4),
        counted_row<CellStyleDef>("struct CellStyleDef", 8),
        counted_row<CfRegion>("struct CfRegion", 4),
        counted_row<ChartInsertSpec>("struct ChartInsertSpec", 5),
        counted_row<ChartPosition>("struct ChartPosition", 8),
        counted_row<ChartSeries>("struct ChartSeries", 5),
        counted_row<ColumnFormatRange>("struct ColumnFormatRange", 3),
        counted_row<ColunaDoSqlite>("struct ColunaDoSqlite", 5),
        counted_row<ConditionalFormatRule>("struct ConditionalFormatRule", 4),
        counted_row<ConsultaSalva>("struct ConsultaSalva", 10),
        counted_row<CsvImportOptions>("struct CsvImportOptions", 4),
        counted_row<DataTable>("struct DataTable", 8),
        counted_row<DataValidation>("struct DataValidation", 13),
        counted_row<DiferencaDaAba>("struct DiferencaDaAba", 4),
        counted_row<DynamicFilter>("struct DynamicFilter", 3),
        counted_row<ExternalCachedCell>("struct ExternalCachedCell", 3),
        counted_row<ExternalLink>("struct ExternalLink", 5),
        counted_row<ExternalSheetCache>("struct ExternalSheetCache", 2),
        counted_row<FilterColumn>("struct FilterColumn", 8),
        counted_row<FilterCondition>("struct FilterCondition", 2),
        counted_row<FonteDaConsulta>("struct FonteDaConsulta", 4),
        counted_row<FrozenPane>("struct FrozenPane", 2),
        counted_row<IconFilter>("struct IconFilter", 2),
        counted_row<IdaDaAuditoria>("struct IdaDaAuditoria", 3),
        counted_row<IdaDaAvaliacao>("struct IdaDaAvaliacao", 3),
        counted_row<LinhaAlterada>("struct LinhaAlterada", 2),
        counted_row<MergeRange>("struct MergeRange", 4),
        counted_row<NamedRange>("struct NamedRange", 5),
        counted_row<OrigemDeBanco>("struct OrigemDeBanco", 7),
        counted_row<OrigemSqlite>("struct OrigemSqlite", 2),
        counted_row<Person>("struct Person", 4),
        counted_row<PivotColSlot>("struct PivotColSlot", 2),
        counted_row<PivotDataFieldModel>("struct PivotDataFieldModel", 3),
        counted_row<PivotHiddenItemsModel>("struct PivotHiddenItemsModel", 2),
        counted_row<PivotModel>("struct PivotModel", 10),
        counted_row<PivotPageFieldModel>("struct PivotPageFieldModel", 2),
        counted_row<PivotRefreshLayout>("struct PivotRefreshLayout", 10),
        counted_row<PivotSource>("struct PivotSource", 2),
        counted_row<PivotSourceColumn>("struct PivotSourceColumn", 2),
        counted_row<PivotSourceColumns>("struct PivotSourceColumns", 3),
        counted_row<PivotTable>("struct PivotTable", 14),
        counted_row<PivotUpdateRequest>("struct PivotUpdateRequest", 5),
        counted_row<PreviaDeDados>("struct PreviaDeDados", 3),
        counted_row<RemendoDeFormulas>("struct RemendoDeFormulas", 4),
        counted_row<RemendoDeLinhas>("struct RemendoDeLinhas", 4),
        counted_row<Row>("struct Row", 1),
        counted_row<Scenario>("struct Scenario", 2),
        counted_row<ScenarioCell>("struct ScenarioCell", 2),
        counted_row<Sheet>("struct Sheet", 36),
        counted_row<SheetDrawingObject>("struct SheetDrawingObject", 24),
        counted_row<SheetProtection>("struct SheetProtection", 9),
        counted_row<SheetsChart>("struct SheetsChart", 10),
        counted_row<SolverConstraintDto>("struct SolverConstraintDto", 3),
        counted_row<SortCondition>("struct SortCondition", 2),
        counted_row<SortState>("struct SortState", 2),
        counted_row<Sparkline>("struct Sparkline", 3),
        counted_row<SparklineSpec>("struct SparklineSpec", 3),
        counted_row<TextRun>("struct TextRun", 9),
        counted_row<ThreadedComment>("struct ThreadedComment", 10),
        counted_row<Top10Filter>("struct Top10Filter", 4),
        counted_row<Workbook>("struct Workbook", 19),
        counted_row<CfColorScale>("struct variant CfRuleKind::ColorScale", 4),
        counted_row<CfDataBar>("struct variant CfRuleKind::DataBar", 4),
        counted_row<CfIconSetRule>("struct variant CfRuleKind::IconSet", 2),
        counted_row<CfTopN>("struct variant CfRuleKind::TopN", 4),
        counted_row<AcimaDaGrade>("struct variant SomenteLeitura::AcimaDaGrade", 1),
        counted_row<LinhaDeFormulas>("tuple struct LinhaDeFormulas", 2),
        uncounted_row<CalcProperties>("struct CalcProperties"),
        uncounted_row<CellBorders>("struct CellBorders"),
        uncounted_row<ChartFrame>("struct ChartFrame"),
        uncounted_row<ColorFilter>("struct ColorFilter"),
        uncounted_row<HeaderFooter>("struct HeaderFooter"),
        uncounted_row<PageSetup>("struct PageSetup"),
        uncounted_row<PivotAxisItemSnapshot>("struct PivotAxisItemSnapshot"),
        uncounted_row<PivotCaptions>("struct PivotCaptions"),
        uncounted_row<PrintOptions>("struct PrintOptions"),
        uncounted_row<PrintTitles>("struct PrintTitles"),
        uncounted_row<SheetProtectionFlags>("struct SheetProtectionFlags"),
        uncounted_row<TableStyleInfo>("struct TableStyleInfo"),
        uncounted_row<WorkbookProtection>("struct WorkbookProtection"),
        uncounted_row<CfAboveAverage>("struct variant CfRuleKind::AboveAverage"),
        uncounted_row<CfCellIs>("struct variant CfRuleKind::CellIs"),
        uncounted_row<CfDuplicateValues>("struct variant CfRuleKind::DuplicateValues"),
        uncounted_row<CfExpression>("struct variant CfRuleKind::Expression"),
    };
}

std::string counted_type_text(const TypeNameRow& named) {
    return named.expecting + " with " + std::to_string(named.fields) + (named.fields == 1 ? " element" : " elements");
}

TEST(TypeNames, EveryRecordNamesItselfAsTheFrontEndExpects) {
    for (const TypeNameRow& named : type_name_rows()) {
        SCOPED_TRACE(named.expecting);
        const serde::RecordCodec& codec = named.codec();
        EXPECT_EQ(codec.expecting, named.expecting);
        EXPECT_EQ(named.read(R"("x")"), "invalid type: string \"x\", expected " + named.expecting);
        if (named.fields < 0) continue;
        EXPECT_EQ(static_cast<int>(codec.fields.size()), named.fields);
        EXPECT_EQ(codec.counted, counted_type_text(named));
    }
}

// A record whose first field is required refuses an empty array with its counted text; the one
// record here whose fields all have defaults (the calculation properties) reads it.
TEST(TypeNames, AnEmptyArrayIsRefusedWithTheCountedText) {
    for (const TypeNameRow& named : type_name_rows()) {
        if (named.fields < 0) continue;
        const serde::RecordCodec& codec = named.codec();
        if (codec.fields.front().presence != serde::Presence::Required) continue;
        EXPECT_EQ(named.read("[]"), "invalid length 0, expected " + counted_type_text(named))
            << named.expecting;
    }
    EXPECT_TRUE(serde::from_json_text<CalcProperties>("[]").has_value());
    EXPECT_TRUE(serde::from_json_text<WorkbookProtection>("[]").has_value());
}

}  // namespace
}  // namespace ondrel::sheets
