// A workbook saved with queries and query cells, read by independent programs: the package passes
// the strict checker and xmllint reads our custom XML parts; openpyxl and LibreOffice open it
// without complaint and see the query cell's value.
#include "core/tests/interop/zip_tools.hpp"
#include "sheets/consulta/persistencia.hpp"
#include "sheets/parte_do_ondrel.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/writer/workbook_writer.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::consulta {
namespace {

using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using ondrel::testing::slurp;
using ondrel::testing::spill;

const std::string kScripts = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/";

std::filesystem::path salvo_com_consultas(const ScratchDir& dir) {
    Workbook w;
    w.sheets = {new_sheet("Vendas"), new_sheet("Resumo")};
    const CellValue cabecalho[] = {CellValue::string("regiao"), CellValue::string("valor")};
    const CellValue dados[] = {CellValue::string("Sul"), CellValue::number(10)};
    w.sheets[0].rows = RowList({row_from_values(cabecalho), row_from_values(dados)});
    w.sheets[0].max_col = 2;
    w.sheets[1].rows = RowList({Row{}});
    w.consultas = {ConsultaSalva{"q1", "Metas <Sul>", "SELECT *\r\nFROM vendas\tWHERE regiao = 'Sul' & 1 < 2", "Resumo", "A1",
                                 "2026-12-17T10:00:00Z", 1, 2,
                                 {FonteDaConsulta{"metas", TipoDaFonte::csv, "metas.csv", std::nullopt}},
                                 OrigemDeBanco{"postgres", "db", 5432, "vendas", "ana", std::nullopt, true}}};
    Cell consulta(CellValue::number(42));
    consulta.formula = "CONSULTA(\"select sum(valor) from vendas\")";
    consulta.array_formula_mut() = ArrayFormula{"A1:A1"};
    w.sheets[1].rows.make_mut()[0].cells = {consulta};
    w.sheets[1].max_col = 1;
    const auto bytes = writer::write_workbook(w);
    EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().message());
    const auto path = dir.path() / "consultas.xlsx";
    spill(path, bytes ? *bytes : std::string());
    return path;
}

TEST(ConsultaParteInterop, PackageAndCustomPartsAreWellFormed) {
    ScratchDir dir;
    const auto file = salvo_com_consultas(dir);
    const auto checked = run("/usr/bin/python3 " + sh(kScripts + "xlsx_package_check.py") + " " + sh(file));
    EXPECT_EQ(checked.status, 0) << checked.output;
    const auto out = dir.path() / "x";
    ASSERT_EQ(run("cd " + sh(dir.path()) + " && mkdir -p x && cd x && unzip -q ../consultas.xlsx").status, 0);
    for (const char* part : {"customXml/itemOndrelConsultas.xml", "customXml/itemPropsOndrelConsultas.xml",
                             "customXml/_rels/itemOndrelConsultas.xml.rels"}) {
        const auto linted = run("xmllint --noout " + sh(out / part));
        EXPECT_EQ(linted.status, 0) << part << "\n" << linted.output;
    }
    // xmllint reads the carriage return back from its reference.
    const auto sql = run("xmllint --xpath 'string(//*[local-name()=\"sql\"])' " + sh(out / "customXml/itemOndrelConsultas.xml") +
                         " | od -c | head -2");
    EXPECT_NE(sql.output.find("\\r  \\n"), std::string::npos) << sql.output;
}

TEST(ConsultaParteInterop, OpenpyxlOpensItWithoutWarnings) {
    ScratchDir dir;
    const auto file = salvo_com_consultas(dir);
    const auto script = dir.path() / "ler.py";
    spill(script,
          "import sys, warnings\n"
          "warnings.simplefilter('error')\n"
          "import openpyxl\n"
          "wb = openpyxl.load_workbook(sys.argv[1])\n"
          "print(wb.sheetnames, wb['Resumo']['A1'].value, wb['Vendas']['B2'].value)\n");
    const auto ran = run("/usr/bin/python3 " + sh(script) + " " + sh(file));
    ASSERT_EQ(ran.status, 0) << ran.output;
    EXPECT_EQ(ran.output, "['Vendas', 'Resumo'] 42 10\n");
}

TEST(ConsultaParteInterop, LibreOfficeOpensIt) {
    ScratchDir dir;
    const auto file = salvo_com_consultas(dir);
    const auto out = dir.path() / "csv";
    const auto converted = run("timeout 180 soffice -env:UserInstallation=file://" + (dir.path() / "profile").string() +
                               " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1'"
                               " --outdir " + sh(out) + " " + sh(file));
    ASSERT_EQ(converted.status, 0) << converted.output;
    EXPECT_EQ(slurp(out / "consultas-Vendas.csv"), "regiao,valor\nSul,10\n");
    EXPECT_EQ(slurp(out / "consultas-Resumo.csv"), "42\n");
}

}  // namespace
}  // namespace ondrel::sheets::consulta
