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

struct Named {
    std::string expecting;  // "struct Sheet"
    int fields = -1;        // -1: no counted text
    const serde::RecordCodec& (*codec)();
    std::string (*read)(std::string_view);  // the error of reading this JSON text as a command argument
};

template <class T>
Named counted(std::string expecting, int fields) {
    return {std::move(expecting), fields,
            []() -> const serde::RecordCodec& { return static_cast<const serde::RecordCodec&>(serde::codec_of<T>()); },
            [](std::string_view text) {
                const auto value = serde::from_json<T>(*serde::parse_json(text));
                return value ? std::string("(lido)") : value.error().message();
            }};
}

template <class T>
Named uncounted(std::string expecting) {
    return counted<T>(std::move(expecting), -1);
}

std::vector<Named> records() {
    return {
        counted<AbaParcial>("struct AbaParcial", 4),
        counted<AdvancedFilter>("struct AdvancedFilter", 3),
        counted<ArrayFormula>("struct ArrayFormula", 1),
        counted<AutoFilter>("struct AutoFilter", 5),
        counted<BorderEdge>("struct BorderEdge", 2),
        counted<Cell>("struct Cell", 6),
        counted<CellAddr>("struct CellAddr", 3),
        counted<CellComment>("struct CellComment", 4),
        counted<CellStyleDef>("struct CellStyleDef", 8),
        counted<CfRegion>("struct CfRegion", 4),
        counted<ChartInsertSpec>("struct ChartInsertSpec", 5),
        counted<ChartPosition>("struct ChartPosition", 8),
        counted<ChartSeries>("struct ChartSeries", 5),
        counted<ColumnFormatRange>("struct ColumnFormatRange", 3),
        counted<ColunaDoSqlite>("struct ColunaDoSqlite", 5),
        counted<ConditionalFormatRule>("struct ConditionalFormatRule", 4),
        counted<ConsultaSalva>("struct ConsultaSalva", 10),
        counted<CsvImportOptions>("struct CsvImportOptions", 4),
        counted<DataTable>("struct DataTable", 8),
        counted<DataValidation>("struct DataValidation", 13),
        counted<DiferencaDaAba>("struct DiferencaDaAba", 4),
        counted<DynamicFilter>("struct DynamicFilter", 3),
        counted<ExternalCachedCell>("struct ExternalCachedCell", 3),
        counted<ExternalLink>("struct ExternalLink", 5),
        counted<ExternalSheetCache>("struct ExternalSheetCache", 2),
        counted<FilterColumn>("struct FilterColumn", 8),
        counted<FilterCondition>("struct FilterCondition", 2),
        counted<FonteDaConsulta>("struct FonteDaConsulta", 4),
        counted<FrozenPane>("struct FrozenPane", 2),
        counted<IconFilter>("struct IconFilter", 2),
        counted<IdaDaAuditoria>("struct IdaDaAuditoria", 3),
        counted<IdaDaAvaliacao>("struct IdaDaAvaliacao", 3),
        counted<LinhaAlterada>("struct LinhaAlterada", 2),
        counted<MergeRange>("struct MergeRange", 4),
        counted<NamedRange>("struct NamedRange", 5),
        counted<OrigemDeBanco>("struct OrigemDeBanco", 7),
        counted<OrigemSqlite>("struct OrigemSqlite", 2),
        counted<Person>("struct Person", 4),
        counted<PivotColSlot>("struct PivotColSlot", 2),
        counted<PivotDataFieldModel>("struct PivotDataFieldModel", 3),
        counted<PivotHiddenItemsModel>("struct PivotHiddenItemsModel", 2),
        counted<PivotModel>("struct PivotModel", 10),
        counted<PivotPageFieldModel>("struct PivotPageFieldModel", 2),
        counted<PivotRefreshLayout>("struct PivotRefreshLayout", 10),
        counted<PivotSource>("struct PivotSource", 2),
        counted<PivotSourceColumn>("struct PivotSourceColumn", 2),
        counted<PivotSourceColumns>("struct PivotSourceColumns", 3),
        counted<PivotTable>("struct PivotTable", 14),
        counted<PivotUpdateRequest>("struct PivotUpdateRequest", 5),
        counted<PreviaDeDados>("struct PreviaDeDados", 3),
        counted<RemendoDeFormulas>("struct RemendoDeFormulas", 4),
        counted<RemendoDeLinhas>("struct RemendoDeLinhas", 4),
        counted<Row>("struct Row", 1),
        counted<Scenario>("struct Scenario", 2),
        counted<ScenarioCell>("struct ScenarioCell", 2),
        counted<Sheet>("struct Sheet", 36),
        counted<SheetDrawingObject>("struct SheetDrawingObject", 24),
        counted<SheetProtection>("struct SheetProtection", 9),
        counted<SheetsChart>("struct SheetsChart", 10),
        counted<SolverConstraintDto>("struct SolverConstraintDto", 3),
        counted<SortCondition>("struct SortCondition", 2),
        counted<SortState>("struct SortState", 2),
        counted<Sparkline>("struct Sparkline", 3),
        counted<SparklineSpec>("struct SparklineSpec", 3),
        counted<TextRun>("struct TextRun", 9),
        counted<ThreadedComment>("struct ThreadedComment", 10),
        counted<Top10Filter>("struct Top10Filter", 4),
        counted<Workbook>("struct Workbook", 19),
        counted<CfColorScale>("struct variant CfRuleKind::ColorScale", 4),
        counted<CfDataBar>("struct variant CfRuleKind::DataBar", 4),
        counted<CfIconSetRule>("struct variant CfRuleKind::IconSet", 2),
        counted<CfTopN>("struct variant CfRuleKind::TopN", 4),
        counted<AcimaDaGrade>("struct variant SomenteLeitura::AcimaDaGrade", 1),
        counted<LinhaDeFormulas>("tuple struct LinhaDeFormulas", 2),
        uncounted<CalcProperties>("struct CalcProperties"),
        uncounted<CellBorders>("struct CellBorders"),
        uncounted<ChartFrame>("struct ChartFrame"),
        uncounted<ColorFilter>("struct ColorFilter"),
        uncounted<HeaderFooter>("struct HeaderFooter"),
        uncounted<PageSetup>("struct PageSetup"),
        uncounted<PivotAxisItemSnapshot>("struct PivotAxisItemSnapshot"),
        uncounted<PivotCaptions>("struct PivotCaptions"),
        uncounted<PrintOptions>("struct PrintOptions"),
        uncounted<PrintTitles>("struct PrintTitles"),
        uncounted<SheetProtectionFlags>("struct SheetProtectionFlags"),
        uncounted<TableStyleInfo>("struct TableStyleInfo"),
        uncounted<WorkbookProtection>("struct WorkbookProtection"),
        uncounted<CfAboveAverage>("struct variant CfRuleKind::AboveAverage"),
        uncounted<CfCellIs>("struct variant CfRuleKind::CellIs"),
        uncounted<CfDuplicateValues>("struct variant CfRuleKind::DuplicateValues"),
        uncounted<CfExpression>("struct variant CfRuleKind::Expression"),
    };
}

std::string counted_text(const Named& named) {
    return named.expecting + " with " + std::to_string(named.fields) + (named.fields == 1 ? " element" : " elements");
}

TEST(TypeNames, EveryRecordNamesItselfAsTheFrontEndExpects) {
    for (const Named& named : records()) {
        SCOPED_TRACE(named.expecting);
        const serde::RecordCodec& codec = named.codec();
        EXPECT_EQ(codec.expecting, named.expecting);
        EXPECT_EQ(named.read(R"("x")"), "invalid type: string \"x\", expected " + named.expecting);
        if (named.fields < 0) continue;
        EXPECT_EQ(static_cast<int>(codec.fields.size()), named.fields);
        EXPECT_EQ(codec.counted, counted_text(named));
    }
}

// A record whose first field is required refuses an empty array with its counted text; the one
// record here whose fields all have defaults (the calculation properties) reads it.
TEST(TypeNames, AnEmptyArrayIsRefusedWithTheCountedText) {
    for (const Named& named : records()) {
        if (named.fields < 0) continue;
        const serde::RecordCodec& codec = named.codec();
        if (codec.fields.front().presence != serde::Presence::Required) continue;
        EXPECT_EQ(named.read("[]"), "invalid length 0, expected " + counted_text(named))
            << named.expecting;
    }
    EXPECT_TRUE(serde::from_json_text<CalcProperties>("[]").has_value());
    EXPECT_TRUE(serde::from_json_text<WorkbookProtection>("[]").has_value());
}

}  // namespace
}  // namespace ondrel::sheets
