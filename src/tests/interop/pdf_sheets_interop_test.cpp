// Workbooks written by openpyxl exported to PDF through `lumaro invoke`: the file passes qpdf's
// check, pdftotext reads the formatted values in row order with the header and footer, and the
// chart hints are read from chart parts as openpyxl and LibreOffice write them.
#include <gtest/gtest.h>

#include <fstream>

#include "src/pdf_export/sheets_renderer.hpp"
#include "src/tests/command_runner.hpp"

namespace ondrel::app::testing {
namespace {
namespace fs = std::filesystem;
using serde::Json;

struct SheetsToolRun {
    int status = -1;
    std::string out;
};

SheetsToolRun run_sheets_tool(const fs::path& exe, const std::vector<std::string>& args,
                              const std::vector<std::string>& env) {
    AppProcess process(exe, args, env);
    SheetsToolRun ran;
    while (auto line = process.out().next(std::chrono::minutes(3))) ran.out += *line + "\n";
    ran.status = process.wait(std::chrono::minutes(3));
    ran.out += process.read_stderr();
    return ran;
}

std::string read_text_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr std::string_view kMakeWorkbooks = R"PY(
import sys, os, datetime, zipfile
import openpyxl
from openpyxl.chart import LineChart, Reference
from openpyxl.chart.label import DataLabelList
os.chdir(sys.argv[1])
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Vendas'
ws.append(['Produto', 'Quantidade', 'Preço', 'Data', 'Ativo', 'Erro'])
ws.append(['Maçã', 1234, 1234.5, datetime.date(2024, 3, 5), True, '#N/A'])
ws.append(['Pão', -7, 0.5, datetime.datetime(2024, 12, 31, 18, 30), False, '#DIV/0!'])
ws.append(['Total', 1227, 1235, None, None, None])
ws.append(['fora da área'])
for row in ws.iter_rows(min_row=2, max_row=4, min_col=3, max_col=3):
    row[0].number_format = '#,##0.00'
ws['D3'].number_format = 'dd/mm/yyyy hh:mm'
for column in 'ABCDEF':
    ws.column_dimensions[column].width = 16
ws.print_area = 'A1:F4'
ws.oddHeader.left.text = '&F'
ws.oddHeader.center.text = '&A'
ws.oddFooter.center.text = 'Página &P de &N'
chart = LineChart()
chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=4), titles_from_data=True)
chart.y_axis.scaling.min = 0
chart.y_axis.scaling.max = 10
chart.series[0].graphicalProperties.line.dashStyle = 'dash'
chart.dataLabels = DataLabelList()
chart.dataLabels.showVal = True
chart.legend.position = 'b'
ws.add_chart(chart, 'H2')
resumo = wb.create_sheet('Resumo')
resumo.append(['Margem', 0.125, False])
resumo['B1'].number_format = '0.0%'
wb.save('planilha.xlsx')
with zipfile.ZipFile('planilha.xlsx') as z:
    open('openpyxl_chart.xml', 'wb').write(z.read('xl/charts/chart1.xml'))
)PY";

constexpr std::string_view kChartOfCopy = R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    open(sys.argv[2], 'wb').write(z.read('xl/charts/chart1.xml'))
)PY";

class PdfSheetsInterop : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = home_.root() / "trabalho";
        fs::create_directories(work_);
        const auto made = run_sheets_tool("/usr/bin/python3", {"-c", std::string(kMakeWorkbooks), work_.string()}, home_.env);
        ASSERT_EQ(made.status, 0) << made.out;
    }
    CommandReply invoke(const std::string& command, const Json& args) {
        InvokeRunner runner(home_);
        return runner.call({command, serde::to_json_text(args)});
    }
    void expect_clean_pdf(const fs::path& pdf) {
        const auto check = run_sheets_tool("/usr/bin/qpdf", {"--check", pdf.string()}, home_.env);
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
    }
    std::string pdf_text(const fs::path& pdf) {
        const auto text = run_sheets_tool("/usr/bin/pdftotext", {"-layout", pdf.string(), "-"}, home_.env);
        EXPECT_EQ(text.status, 0) << text.out;
        return text.out;
    }

    AppHome home_;
    fs::path work_;
};

void expect_in_order(const std::string& text, const std::vector<std::string>& pieces) {
    std::size_t at = 0;
    for (const auto& piece : pieces) {
        const auto found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << " in\n" << text;
        at = found + piece.size();
    }
}

TEST_F(PdfSheetsInterop, FormattedValuesReadBackInRowOrder) {
    const fs::path source = work_ / "planilha.xlsx";
    const fs::path pdf = work_ / "planilha.pdf";
    const CommandReply reply = invoke(
        "document_export_pdf", Json::object({{"path", source.string()}, {"outPath", pdf.string()}, {"format", "sheets"}}));
    ASSERT_TRUE(reply.ok) << reply.error();
    EXPECT_EQ(reply.text(), R"({"warnings":[],"divergences":[]})");
    expect_clean_pdf(pdf);
    const std::string text = pdf_text(pdf);
    expect_in_order(text, {"planilha.xlsx", "Vendas", "Vendas",
                           "Produto", "Quantidade", "Preço", "Data", "Ativo", "Erro",
                           "Maçã", "1234", "1.234,50", "05/03/2024", "VERDADEIRO", "#N/A",
                           "Pão", "-7", "0,50", "31/12/2024 18:30", "FALSO", "#DIV/0!",
                           "Total", "1227", "1.235,00", "Página 1 de ",
                           "Resumo", "Margem", "12,5%", "FALSO"});
    EXPECT_EQ(text.find("fora da área"), std::string::npos) << text;

    // The same bytes exported from memory: the temporary copy's name is never printed.
    const std::string bytes = read_text_file(source);
    Json array = Json::array();
    for (const unsigned char c : bytes) array.push_back(Json(static_cast<std::uint64_t>(c)));
    const fs::path from_memory = work_ / "memoria.pdf";
    const CommandReply memory = invoke("document_export_pdf_in_memory",
                                       Json::object({{"bytes", array}, {"outPath", from_memory.string()}, {"format", "sheets"}}));
    ASSERT_TRUE(memory.ok) << memory.error();
    expect_clean_pdf(from_memory);
    const std::string memory_text = pdf_text(from_memory);
    EXPECT_EQ(memory_text.find("ondrel-export"), std::string::npos) << memory_text;
    expect_in_order(memory_text, {"Vendas", "1.234,50", "Resumo", "12,5%"});
}

TEST_F(PdfSheetsInterop, RefusalsOfTheWorkbookExport) {
    const fs::path pdf = work_ / "nunca.pdf";
    const CommandReply engine = invoke("document_export_pdf",
                                       Json::object({{"path", (work_ / "planilha.xlsx").string()}, {"outPath", pdf.string()},
                                                     {"format", "sheets"}, {"renderer", "engine"}}));
    EXPECT_EQ(engine.error(),
              "o renderer 'engine' só suporta 'docs', e 'pptx' com a entrada do motor de slides (formato pedido: 'sheets')");
    const CommandReply missing = invoke(
        "document_export_pdf",
        Json::object({{"path", (work_ / "ausente.xlsx").string()}, {"outPath", pdf.string()}, {"format", "sheets"}}));
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error().find("ausente.xlsx"), std::string::npos) << missing.error();
    EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(PdfSheetsInterop, ChartHintsFromOpenpyxlAndLibreOfficeChartParts) {
    // openpyxl writes its chart elements without the "c:" prefix: none of them is recognised.
    const auto plain = pdf_export::read_chart_xml_hints(read_text_file(work_ / "openpyxl_chart.xml"));
    EXPECT_EQ(plain.axis_min, std::nullopt);
    EXPECT_EQ(plain.axis_max, std::nullopt);
    EXPECT_EQ(plain.legend_position, std::nullopt);
    EXPECT_FALSE(plain.show_values);
    EXPECT_TRUE(plain.series_styles.empty());

    // LibreOffice writes the same chart with the prefixes the hints look for.
    const fs::path copies = work_ / "libreoffice";
    const auto converted = run_sheets_tool("/usr/bin/soffice",
                                           {"--headless", "-env:UserInstallation=file://" + (home_.root() / "lo").string(),
                                            "--convert-to", "xlsx", "--outdir", copies.string(),
                                            (work_ / "planilha.xlsx").string()},
                                           home_.env);
    ASSERT_EQ(converted.status, 0) << converted.out;
    const auto extracted = run_sheets_tool(
        "/usr/bin/python3",
        {"-c", std::string(kChartOfCopy), (copies / "planilha.xlsx").string(), (work_ / "lo_chart.xml").string()},
        home_.env);
    ASSERT_EQ(extracted.status, 0) << extracted.out;
    const auto hints = pdf_export::read_chart_xml_hints(read_text_file(work_ / "lo_chart.xml"));
    EXPECT_EQ(hints.axis_min, 0);
    EXPECT_EQ(hints.axis_max, 10);
    EXPECT_EQ(hints.legend_position, "b");
    EXPECT_TRUE(hints.show_values);
    ASSERT_EQ(hints.series_styles.size(), 1u);
    EXPECT_EQ(hints.series_styles[0], (pdf_export::SeriesStyle{pdf_export::SeriesDrawKind::Line, true}));
}

}  // namespace
}  // namespace ondrel::app::testing
