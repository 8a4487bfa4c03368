// Styles read at open: a styles part of 20,000 cell formats (2,000 fonts, 1,000 fills, 500
// borders, 500 differential formats, theme colours with tints) plus one worksheet of 200,000
// cells whose cell block the formatting reader strips before its scans.
#include "core/time/civil.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/writer.hpp"
#include "sheets/styles/read_styles.hpp"
#include "sheets/styles/styles_part.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace ondrel;

std::string big_styles() {
    std::string s = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                    "<numFmts><numFmt numFmtId=\"164\" formatCode=\"0.000\"/></numFmts><fonts>";
    for (int i = 0; i < 2000; ++i) {
        s += "<font><b/><sz val=\"" + std::to_string(8 + i % 20) + "\"/><color theme=\"" + std::to_string(i % 12) +
             "\" tint=\"" + (i % 2 ? "0.4" : "-0.25") + "\"/><name val=\"Calibri\"/><family val=\"2\"/></font>";
    }
    s += "</fonts><fills><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>";
    for (int i = 0; i < 1000; ++i) {
        s += "<fill><patternFill patternType=\"solid\"><fgColor theme=\"" + std::to_string(4 + i % 6) +
             "\" tint=\"0.5\"/><bgColor indexed=\"64\"/></patternFill></fill>";
    }
    s += "</fills><borders><border/>";
    for (int i = 0; i < 500; ++i) {
        s += "<border><left style=\"thin\"><color rgb=\"FF000000\"/></left><right style=\"double\"/><top/><bottom/>"
             "<diagonal/></border>";
    }
    s += "</borders><cellStyleXfs><xf/></cellStyleXfs><cellXfs>";
    for (int i = 0; i < 20000; ++i) {
        s += "<xf numFmtId=\"" + std::to_string(i % 3 == 0 ? 164 : i % 50) + "\" fontId=\"" + std::to_string(i % 2000) +
             "\" fillId=\"" + std::to_string(i % 1002) + "\" borderId=\"" + std::to_string(i % 501) +
             "\" xfId=\"0\" applyFont=\"1\"><alignment horizontal=\"center\" wrapText=\"1\"/></xf>";
    }
    s += "</cellXfs><cellStyles><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles><dxfs>";
    for (int i = 0; i < 500; ++i) {
        s += "<dxf><font><b/><color rgb=\"FF9C0006\"/></font><fill><patternFill><bgColor theme=\"5\" tint=\"0.4\"/>"
             "</patternFill></fill></dxf>";
    }
    return s + "</dxfs></styleSheet>";
}

std::string big_sheet() {
    std::string s = "<worksheet><sheetData>";
    for (int r = 1; r <= 10000; ++r) {
        s += "<row r=\"" + std::to_string(r) + "\">";
        for (int c = 0; c < 20; ++c) s += "<c s=\"" + std::to_string(c) + "\"><v>1</v></c>";
        s += "</row>";
    }
    return s + "</sheetData><extLst><ext uri=\"{X}\"><x/></ext></extLst></worksheet>";
}

std::shared_ptr<const std::string> package() {
    zip::Writer w(time::UtcTime{1'600'000'000, 0});
    (void)w.add("xl/workbook.xml",
                "<workbook xmlns:r=\"r\"><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    (void)w.add("xl/_rels/workbook.xml.rels",
                "<Relationships><Relationship Id=\"rId1\" Type=\"t\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    (void)w.add("xl/worksheets/sheet1.xml", big_sheet());
    (void)w.add("xl/styles.xml", big_styles());
    std::string theme = "<a:theme xmlns:a=\"a\"><a:themeElements><a:clrScheme name=\"x\">";
    for (const char* slot : {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5",
                             "accent6", "hlink", "folHlink"}) {
        theme += std::string("<a:") + slot + "><a:srgbClr val=\"4472C4\"/></a:" + slot + ">";
    }
    (void)w.add("xl/theme/theme1.xml", theme + "</a:clrScheme></a:themeElements></a:theme>");
    return std::make_shared<const std::string>(*w.finish());
}

void BM_ReadStyles(benchmark::State& state) {
    const auto bytes = package();
    const auto archive = *zip::Archive::open(bytes);
    for (auto _ : state) {
        auto r = sheets::styles::read_styles(archive, std::nullopt);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ReadStyles)->Unit(benchmark::kMillisecond);

// The styles part's raw tables alone, without colour resolution and format assembly.
void BM_StylesPartTables(benchmark::State& state) {
    const std::string xml = big_styles();
    state.SetBytesProcessed(0);
    for (auto _ : state) {
        auto r = sheets::styles::read_styles_part(xml);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_StylesPartTables)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
