// CSV and JSON data against independent readers: Python's csv module and LibreOffice read our
// exports back to the values written; JSON files that Python's json module writes import with the
// columns, kinds, warnings and error lines that Python computes; the sqlite3 program reads our data
// database and agrees with its own .import of the same CSV file.
#include "core/tests/interop/zip_tools.hpp"
#include "serde/json.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/consulta/csv_dados.hpp"
#include "sheets/csv_import.hpp"
#include "sheets/json_import.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ondrel::sheets {
namespace {

using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using ondrel::testing::slurp;
using ondrel::testing::spill;

const std::string kOraculo = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/dados_oracle.py";

serde::Json oraculo(const std::string& argumentos) {
    const auto r = run("/usr/bin/python3 -W ignore " + sh(kOraculo) + " " + argumentos);
    EXPECT_EQ(r.status, 0) << r.output;
    auto json = serde::parse_json(r.output);
    EXPECT_TRUE(json.has_value()) << r.output;
    return json ? std::move(*json) : serde::Json();
}

// Texts with every character CSV must quote, numbers of every form the export writes.
Sheet planilha_para_exportar() {
    const std::vector<std::vector<CellValue>> valores = {
        {CellValue::string("nome"), CellValue::string("valor"), CellValue::string("nota")},
        {CellValue::string("a, b"), CellValue::number(1234.5), CellValue::string("diz \"oi\"")},
        {CellValue::string("linha 1\nlinha 2"), CellValue::number(-0.1), CellValue::string("  espaços  ")},
        {CellValue::string("tab\taqui"), CellValue::number(1e-7), CellValue::string("ação ☃ €")},
        {CellValue::string("cr\r\nlf"), CellValue::number(123456789012345.0), CellValue::empty()},
        {CellValue::string("grande"), CellValue::number(1e20), CellValue::number(0.1 + 0.2)},
    };
    Sheet sheet = new_sheet("S");
    std::vector<Row> rows;
    for (const auto& linha : valores) rows.push_back(row_from_values(linha));
    sheet.rows = RowList(std::move(rows));
    sheet.max_col = 4;  // one empty column after the values
    return sheet;
}

// `planilha`: the reader is a spreadsheet program, which keeps 15 significant digits, turns a
// CR LF inside a cell into LF and leaves empty cells out.
void espera_valores(const serde::Json& lidas, const Sheet& sheet, bool planilha) {
    const auto& rows = sheet.rows.get();
    ASSERT_TRUE(lidas.is_array());
    ASSERT_EQ(lidas.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const serde::Json& linha = lidas[r];
        for (std::size_t c = 0; c < sheet.max_col; ++c) {
            SCOPED_TRACE(::testing::Message() << "row " << r << " col " << c);
            const CellValue v = c < rows[r].cells.size() ? rows[r].cells[c].value : CellValue::empty();
            const serde::Json* lido = c < linha.size() ? &linha[c] : nullptr;
            if (v.is_empty()) {
                if (planilha) {
                    EXPECT_TRUE(lido == nullptr || lido->is_null());
                } else {
                    ASSERT_NE(lido, nullptr);
                    EXPECT_EQ(lido->as_string(), "");
                }
            } else if (v.is_number()) {
                ASSERT_NE(lido, nullptr);
                const double n = lido->is_string() ? std::stod(std::string(lido->as_string())) : lido->as_f64();
                if (planilha) {
                    EXPECT_NEAR(n, v.as_number(), std::fabs(v.as_number()) * 1e-15);
                } else {
                    EXPECT_EQ(n, v.as_number());
                }
            } else {
                ASSERT_NE(lido, nullptr);
                std::string texto = v.text();
                for (std::size_t at; planilha && (at = texto.find("\r\n")) != std::string::npos;) texto.erase(at, 1);
                EXPECT_EQ(lido->as_string(), texto);
            }
        }
    }
}

TEST(DadosInterop, PythonCsvReadsOurExportsBackToTheValuesWritten) {
    ScratchDir dir;
    const Sheet sheet = planilha_para_exportar();
    for (const auto& [delimitador, nome] : {std::pair{U',', std::string(",")}, std::pair{U'\t', std::string("tab")}}) {
        SCOPED_TRACE(nome);
        const auto arquivo = dir / "export.csv";
        spill(arquivo, sheet_to_csv(sheet, delimitador));
        espera_valores(oraculo("csv-read " + sh(arquivo) + " " + sh(nome)), sheet, false);
    }
}

TEST(DadosInterop, LibreOfficeConvertsOurExportAndOpenpyxlReadsTheSameValues) {
    ScratchDir dir;
    const Sheet sheet = planilha_para_exportar();
    spill(dir / "export.csv", sheet_to_csv(sheet, U','));
    // Comma, double quote, UTF-8, from line 1; every column standard.
    const auto convertido = run("timeout 180 soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                                " --headless --infilter=CSV:44,34,76,1 --convert-to xlsx --outdir " + sh(dir / "lo") +
                                " " + sh(dir / "export.csv"));
    ASSERT_EQ(convertido.status, 0) << convertido.output;
    espera_valores(oraculo("xlsx-read " + sh(dir / "lo" / "export.xlsx")), sheet, true);
}

TEST(DadosInterop, JsonFilesWrittenByPythonImportAsPythonExpects) {
    ScratchDir dir;
    const serde::Json casos = oraculo("json-make " + sh(dir.path()));
    ASSERT_TRUE(casos.is_object());
    for (const serde::JsonMember& caso : casos.members()) {
        SCOPED_TRACE(std::string(caso.key()));
        const std::string texto = slurp(dir / std::string(caso.key()));
        const auto r = json_to_sheet(texto, "", 1048575);
        const serde::Json& esperado = caso.value;
        if (const serde::Json* linha = esperado.find("erro_linha")) {
            ASSERT_FALSE(r.has_value());
            const auto* sintaxe = std::get_if<erro_json::Sintaxe>(&r.error());
            ASSERT_NE(sintaxe, nullptr);
            EXPECT_EQ(sintaxe->linha, linha->as_u64()) << sintaxe->mensagem;
            continue;
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->total_de_linhas, esperado["total"].as_u64());
        const auto& cabecalho = r->sheet.rows.get().at(0).cells;
        ASSERT_EQ(cabecalho.size(), esperado["colunas"].size());
        for (std::size_t c = 0; c < cabecalho.size(); ++c) {
            EXPECT_EQ(cabecalho[c].value.text(), esperado["colunas"][c].as_string());
            const serde::Json& tipo = esperado["tipos"][c];
            const std::string nosso = r->tipos[c] ? std::string(EnumNames<TipoDaColuna>::names[static_cast<std::size_t>(*r->tipos[c])]) : "";
            EXPECT_EQ(nosso, tipo.is_null() ? "" : tipo.as_string()) << cabecalho[c].value.text();
        }
        std::vector<AvisoDeImportacao> avisos;
        if (esperado["array_registros"].as_u64() > 0) {
            AvisoArrayComoTexto aviso;
            for (const serde::Json& coluna : esperado["array_colunas"].items()) aviso.colunas.emplace_back(coluna.as_string());
            aviso.registros = esperado["array_registros"].as_u64();
            avisos.emplace_back(aviso);
        }
        EXPECT_EQ(r->avisos, avisos);
    }
}

TEST(DadosInterop, Sqlite3ReadsTheDataDatabaseAndAgreesWithItsOwnImport) {
    ScratchDir dir;
    std::string csv = "regiao,valor,qtd\n";
    std::uint32_t semente = 11;
    for (int i = 0; i < 3000; ++i) {
        semente = semente * 1103515245u + 12345u;
        csv += std::string(i % 3 == 0 ? "Norte" : i % 3 == 1 ? "Sul" : "\"Leste, centro\"") + "," +
               std::to_string((semente >> 8) % 100000) + "." + std::to_string((semente >> 4) % 10) + "," +
               std::to_string((semente >> 16) % 50) + "\n";
    }
    spill(dir / "vendas.csv", csv);
    CsvImportOptions opcoes;
    opcoes.delimiter = U',';
    opcoes.has_header = true;
    const auto dados = consulta::csv_como_dados(dir / "vendas.csv", false, opcoes, dir / "dados.db", 0, consulta::ControleDaConsulta{});
    ASSERT_TRUE(dados.has_value()) << dados.error().message();
    const std::string consulta = "SELECT COUNT(*), printf('%.3f', SUM(valor)), SUM(qtd), COUNT(DISTINCT regiao)";
    const auto nosso = run("sqlite3 " + sh(dir / "dados.db") + " " + sh(consulta + " FROM dados;"));
    ASSERT_EQ(nosso.status, 0) << nosso.output;
    const auto deles = run("sqlite3 " + sh(dir / "cli.db") + " " + sh(".import --csv " + (dir / "vendas.csv").string() + " vendas") +
                           " " + sh(consulta + " FROM vendas;"));
    ASSERT_EQ(deles.status, 0) << deles.output;
    EXPECT_EQ(nosso.output, deles.output);
    EXPECT_EQ(nosso.output.substr(0, 5), "3000|");
}

}  // namespace
}  // namespace ondrel::sheets
