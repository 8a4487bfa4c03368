// The query engine against the sqlite3 command-line program: the same data, written as CSV and
// imported by the program into a table whose number columns have NUMERIC affinity, must give the
// same result table for queries whose aggregates see numbers only.
#include "core/tests/interop/zip_tools.hpp"
#include "sheets/consulta/mod.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace ondrel::sheets::consulta {
namespace {

using ondrel::testing::run;
using ondrel::testing::sh;

struct DadosDeVendas {
    Workbook workbook;
    std::string csv;
};

// 400 rows of region, seller, value (whole and fractional) and quantity, from a fixed sequence.
DadosDeVendas dados_de_vendas() {
    static constexpr const char* kRegioes[] = {"Norte", "Sul", "Leste", "Oeste"};
    static constexpr const char* kVendedores[] = {"ana", "bruno", "carla", "davi", "eva"};
    DadosDeVendas out;
    Sheet sheet;
    sheet.name = "Vendas";
    sheet.rows_loaded = true;
    std::vector<Row> rows;
    const auto text_row = [](std::initializer_list<CellValue> values) {
        Row row;
        for (const CellValue& v : values) row.cells.emplace_back(v);
        return row;
    };
    rows.push_back(text_row({CellValue::string("regiao"), CellValue::string("vendedor"), CellValue::string("valor"),
                             CellValue::string("qtd")}));
    out.csv = "regiao,vendedor,valor,qtd\n";
    std::uint32_t seed = 7;
    for (int i = 0; i < 400; ++i) {
        seed = seed * 1103515245u + 12345u;
        const char* regiao = kRegioes[(seed >> 8) % 4];
        const char* vendedor = kVendedores[(seed >> 12) % 5];
        const double valor = static_cast<double>((seed >> 16) % 2000) / ((seed & 1) ? 4.0 : 1.0);
        const double qtd = static_cast<double>((seed >> 20) % 50);
        rows.push_back(text_row({CellValue::string(regiao), CellValue::string(vendedor), CellValue::number(valor),
                                 CellValue::number(qtd)}));
        std::ostringstream line;
        line << regiao << ',' << vendedor << ',' << valor << ',' << qtd << '\n';
        out.csv += line.str();
    }
    sheet.rows = RowList(std::move(rows));
    out.workbook.sheets.push_back(std::move(sheet));
    return out;
}

std::vector<std::vector<std::string>> linhas_csv(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::istringstream parts(line);
        std::string field;
        // The program quotes names holding spaces; no field here holds a comma.
        while (std::getline(parts, field, ',')) {
            if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
            fields.push_back(field);
        }
        out.push_back(std::move(fields));
    }
    return out;
}

std::string texto_da_celula(const CellValue& v) {
    if (v.is_number()) {
        std::ostringstream s;
        s.precision(17);
        s << v.as_number();
        return s.str();
    }
    return v.text();
}

bool mesmo_valor(const std::string& a, const std::string& b) {
    char* end_a = nullptr;
    char* end_b = nullptr;
    const double x = std::strtod(a.c_str(), &end_a);
    const double y = std::strtod(b.c_str(), &end_b);
    if (!a.empty() && !b.empty() && *end_a == '\0' && *end_b == '\0') {
        return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
    }
    return a == b;
}

TEST(ConsultaContraSqlite3, SameResultTables) {
    if (run("sqlite3 -version").status != 0) GTEST_SKIP() << "sqlite3 not installed";
    const DadosDeVendas dados = dados_de_vendas();
    ondrel::testing::ScratchDir dir;
    const auto csv = dir.path() / "vendas.csv";
    ondrel::testing::spill(csv, dados.csv);

    const std::string_view queries[] = {
        "SELECT regiao, SUM(valor), COUNT(valor), AVG(qtd), MIN(valor), MAX(qtd), TOTAL(qtd) FROM Vendas "
        "GROUP BY regiao ORDER BY regiao",
        "SELECT regiao, vendedor, SUM(qtd), AVG(valor) FROM Vendas GROUP BY regiao, vendedor ORDER BY 1, 2",
        "SELECT vendedor, valor FROM Vendas WHERE valor > 1500 ORDER BY valor DESC, vendedor, qtd LIMIT 25",
        "SELECT vendedor, SUM(valor) OVER (PARTITION BY vendedor) FROM Vendas WHERE qtd = 3 ORDER BY 1, 2",
        "SELECT COUNT(*), SUM(valor * qtd) FROM Vendas WHERE regiao IN ('Sul', 'Leste')",
    };
    for (const std::string_view sql : queries) {
        const auto ours = run_query(dados.workbook, sql, {}, ControleDaConsulta{});
        ASSERT_TRUE(ours) << sql << " → " << ours.error().codigo();
        const auto theirs = run("sqlite3 -csv -header :memory: -cmd " +
                                sh("CREATE TABLE Vendas(regiao, vendedor, valor NUMERIC, qtd NUMERIC)") + " -cmd " +
                                sh(".import --csv --skip 1 " + csv.string() + " Vendas") + " " + sh(std::string(sql)));
        ASSERT_EQ(theirs.status, 0) << theirs.output;
        const auto rows = linhas_csv(theirs.output);
        ASSERT_EQ(rows.size(), ours->linhas.size() + 1) << sql;
        EXPECT_EQ(rows[0], ours->colunas) << sql;
        for (std::size_t r = 0; r < ours->linhas.size(); ++r) {
            ASSERT_EQ(rows[r + 1].size(), ours->linhas[r].size()) << sql;
            for (std::size_t c = 0; c < ours->linhas[r].size(); ++c) {
                const std::string mine = texto_da_celula(ours->linhas[r][c]);
                EXPECT_TRUE(mesmo_valor(mine, rows[r + 1][c])) << sql << " row " << r << ": " << mine << " vs "
                                                              << rows[r + 1][c];
            }
        }
    }
}

}  // namespace
}  // namespace ondrel::sheets::consulta
