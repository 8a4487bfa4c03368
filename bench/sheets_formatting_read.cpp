// Worksheet formatting read at open: read_styles over one sheet of 1,000,000 styled cells, and over
// 32 sheets of 50,000 rows each, beside one pass of the XML tokenizer alone over the same worksheet
// parts (entries inflated in both). The formatting read makes one full pass per sheet (cells, rows
// and columns together) plus scans of the sheet without its cells, so its time should stay within
// a small factor of the tokenizer's.
#include "core/time/civil.hpp"
#include "core/xml/reader.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "core/zip/writer.hpp"
#include "sheets/styles/read_styles.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ondrel;

const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
                                "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T"};

// A worksheet with views, columns, `rows` rows of `cols` styled cells, and the formatting blocks
// that follow the cells.
std::string sheet(int rows, int cols) {
    std::string s =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetPr><tabColor "
        "rgb=\"FF00B050\"/></sheetPr><sheetViews><sheetView zoomScale=\"85\"><pane ySplit=\"1\" state=\"frozen\"/>"
        "<selection activeCell=\"A2\" sqref=\"A2\"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>"
        "<cols><col min=\"1\" max=\"1\" width=\"20\" customWidth=\"1\"/><col min=\"2\" max=\"16384\" width=\"9\" "
        "style=\"2\"/></cols><sheetData>";
    for (int r = 1; r <= rows; ++r) {
        const std::string row = std::to_string(r);
        s += "<row r=\"" + row + "\" spans=\"1:" + std::to_string(cols) + "\"" + (r % 100 == 0 ? " ht=\"30\" customHeight=\"1\"" : "") + ">";
        for (int c = 0; c < cols; ++c) {
            s += "<c r=\"";
            s += kLetters[c];
            s += row + "\" s=\"" + std::to_string(1 + (r + c) % 7) + "\"><v>" + std::to_string(r * c) + "</v></c>";
        }
        s += "</row>";
    }
    s += "</sheetData><sheetProtection sheet=\"1\" algorithmName=\"SHA-512\" hashValue=\"aA==\" saltValue=\"cw==\" "
         "spinCount=\"100000\"/><autoFilter ref=\"A1:T" + std::to_string(rows) +
         "\"><filterColumn colId=\"1\"><customFilters><customFilter operator=\"greaterThan\" val=\"5\"/></customFilters>"
         "</filterColumn></autoFilter><conditionalFormatting sqref=\"B2:B" + std::to_string(rows) +
         "\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" operator=\"greaterThan\"><formula>100</formula></cfRule>"
         "<cfRule type=\"colorScale\" priority=\"2\"><colorScale><cfvo type=\"min\"/><cfvo type=\"max\"/>"
         "<color rgb=\"FFF8696B\"/><color rgb=\"FF63BE7B\"/></colorScale></cfRule></conditionalFormatting>"
         "<dataValidations count=\"1\"><dataValidation type=\"whole\" sqref=\"C2:C100\"><formula1>1</formula1>"
         "</dataValidation></dataValidations><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
         "header=\"0.3\" footer=\"0.3\"/><pageSetup orientation=\"landscape\" paperSize=\"9\"/></worksheet>";
    return s;
}

struct Package {
    std::shared_ptr<const std::string> bytes;
    std::vector<std::string> sheet_paths;
    std::size_t sheet_bytes = 0;
};

Package package(int sheets, int rows, int cols) {
    Package p;
    zip::Writer w(time::UtcTime{1'600'000'000, 0});
    std::string workbook = "<workbook xmlns:r=\"r\"><sheets>";
    std::string rels = "<Relationships>";
    for (int i = 1; i <= sheets; ++i) {
        const std::string n = std::to_string(i);
        workbook += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"t\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        const std::string xml = sheet(rows, cols);
        p.sheet_paths.push_back("xl/worksheets/sheet" + n + ".xml");
        p.sheet_bytes += xml.size();
        (void)w.add(p.sheet_paths.back(), xml);
    }
    (void)w.add("xl/workbook.xml", workbook + "</sheets></workbook>");
    (void)w.add("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
    std::string styles = "<styleSheet><cellXfs>";
    for (int i = 0; i < 8; ++i) styles += "<xf numFmtId=\"" + std::to_string(i) + "\"/>";
    (void)w.add("xl/styles.xml", styles + "</cellXfs><dxfs><dxf><font><b/></font></dxf></dxfs></styleSheet>");
    p.bytes = std::make_shared<const std::string>(*w.finish());
    return p;
}

void read_styles_over(benchmark::State& state, const Package& p) {
    const auto archive = *zip::Archive::open(p.bytes);
    for (auto _ : state) {
        auto r = sheets::styles::read_styles(archive, std::nullopt);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.sheet_bytes));
}

// The same worksheet parts inflated and run through the tokenizer once, nothing else.
void tokenizer_over(benchmark::State& state, const Package& p) {
    const auto archive = *zip::Archive::open(p.bytes);
    for (auto _ : state) {
        std::size_t events = 0;
        for (const std::string& path : p.sheet_paths) {
            const auto xml = zip::read_zip_entry(archive, path);
            xml::Reader reader(*xml, xml::ReaderOptions{.check_end_names = true, .validate_utf8 = false});
            for (auto ev = reader.next(); ev && ev->kind != xml::EventKind::EndOfInput; ev = reader.next()) ++events;
        }
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.sheet_bytes));
}

const Package& one_big_sheet() {
    static const Package p = package(1, 50'000, 20);  // 1,000,000 styled cells
    return p;
}
const Package& many_sheets() {
    static const Package p = package(32, 50'000, 2);  // 32 sheets of 50,000 rows
    return p;
}

void BM_ReadStyles_OneSheetMillionCells(benchmark::State& s) { read_styles_over(s, one_big_sheet()); }
void BM_Tokenizer_OneSheetMillionCells(benchmark::State& s) { tokenizer_over(s, one_big_sheet()); }
void BM_ReadStyles_32Sheets50kRows(benchmark::State& s) { read_styles_over(s, many_sheets()); }
void BM_Tokenizer_32Sheets50kRows(benchmark::State& s) { tokenizer_over(s, many_sheets()); }

BENCHMARK(BM_ReadStyles_OneSheetMillionCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tokenizer_OneSheetMillionCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStyles_32Sheets50kRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tokenizer_32Sheets50kRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
