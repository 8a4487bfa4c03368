#include "sheets/json_import.hpp"

#include "serde/serde.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace ondrel::sheets {
namespace {

constexpr std::uint64_t kSemLimite = std::numeric_limits<std::uint64_t>::max();

// Each row of the sheet as "v|v|v": numbers as %g, texts as written, empty cells as _.
std::vector<std::string> linhas_json(const Sheet& sheet) {
    std::vector<std::string> out;
    for (const Row& row : sheet.rows.get()) {
        std::string s;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            if (i) s += '|';
            const CellValue& v = row.cells[i].value;
            if (v.is_number()) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%g", v.as_number());
                s += buf;
            } else if (v.is_bool()) {
                s += v.as_bool() ? "TRUE" : "FALSE";
            } else if (v.is_empty()) {
                s += '_';
            } else {
                s += '"' + v.text() + '"';
            }
        }
        out.push_back(s);
    }
    return out;
}

TEST(JsonImport, TextsThatHoldNoTable) {
    const std::string fundo = "{\"a\":" + std::string(128, '[') + std::string(128, ']') + "}";
    struct Caso {
        std::string texto;
        std::string codigo;
        std::uint64_t linha = 0;  // for "sintaxe"
        std::uint64_t coluna = 0;
    };
    const Caso casos[] = {
        {"[]", "vazio"},
        {"", "vazio"},
        {" \n\t\n  \n", "vazio"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF  ", "vazio"},
        {"[1, 2]", "nao_e_tabela"},
        {"5", "nao_e_tabela"},
        {"\"x\"", "nao_e_tabela"},
        {"null", "nao_e_tabela"},
        {"[{\"a\": 1}, 3]", "nao_e_tabela"},
        {"{\"a\": 1}\n[1]", "nao_e_tabela"},
        {"{\"a\": 1}\n\"x\"", "nao_e_tabela"},
        {"[{\"a\": 1},]", "sintaxe", 1, 11},
        {"[{\"a\": 1}\n,\n{\"b\" 2}]", "sintaxe", 3, 6},
        {"\n\n  [{\"a\": }]", "sintaxe", 3, 10},  // positions are those of the file
        // A text that begins with "[" is never read as JSON Lines.
        {"[{\"a\": 1}]\n{\"b\": 2}", "sintaxe", 2, 1},
        {"{\"a\": 1}\n\n{\"b\": x}\n{\"c\": 3}", "sintaxe", 3, 7},
        {"{\"a\": 1}\n  {\"b\": 2,}  ", "sintaxe", 2, 9},
        {fundo, "sintaxe", 1, 133},
        // A mark after white space is no mark.
        {" \xEF\xBB\xBF{\"a\": 1}", "sintaxe", 1, 1},
    };
    for (const Caso& c : casos) {
        const auto r = json_to_sheet(c.texto, "", kSemLimite);
        ASSERT_FALSE(r.has_value()) << c.texto;
        EXPECT_EQ(r.error().codigo(), c.codigo) << c.texto;
        if (const auto* s = std::get_if<erro_json::Sintaxe>(&r.error())) {
            EXPECT_EQ(s->linha, c.linha) << c.texto;
            EXPECT_EQ(s->coluna, c.coluna) << c.texto;
            EXPECT_TRUE(s->mensagem.ends_with(" column " + std::to_string(c.coluna))) << s->mensagem;
        }
    }
    // One level less deep reads.
    EXPECT_TRUE(json_to_sheet("{\"a\":" + std::string(127, '[') + std::string(127, ']') + "}", "", kSemLimite).has_value());
    EXPECT_EQ(serde::to_json(json_to_sheet("[{\"a\": 1},]", "", 9).error()),
              "{\"codigo\":\"sintaxe\",\"linha\":1,\"coluna\":11,\"mensagem\":\"" +
                  std::get<erro_json::Sintaxe>(json_to_sheet("[{\"a\": 1},]", "", 9).error()).mensagem + "\"}");
    EXPECT_EQ(serde::to_json(json_to_sheet("[]", "", 9).error()), "{\"codigo\":\"vazio\"}");
}

TEST(JsonImport, ShapesFlatteningAndValues) {
    struct Caso {
        std::string texto;
        std::vector<std::string> linhas;  // the header row first
    };
    const Caso casos[] = {
        {"{\"a\": 1, \"b\": \"x\"}", {"\"a\"|\"b\"", "1|\"x\""}},
        {"[{\"a\": 1}, {\"b\": 2}, {\"a\": 3, \"c\": 4}]", {"\"a\"|\"b\"|\"c\"", "1", "_|2", "3|_|4"}},
        {"{\"a\": 1}\n\n{\"a\": 2}\r\n", {"\"a\"", "1", "2"}},
        {"\xEF\xBB\xBF[{\"a\": true}]", {"\"a\"", "TRUE"}},
        {"{\"a\": {\"b\": {\"c\": 1}}}", {"\"a.b.c\"", "1"}},
        {"{\"a\": 1, \"b\": {\"c\": 2, \"d\": {\"e\": 3}}, \"f\": {}}", {"\"a\"|\"b.c\"|\"b.d.e\"|\"f\"", "1|2|3|\"{}\""}},
        {"{\"a\": [1, {\"b\": 2}]}", {"\"a\"", "\"[1,{\"b\":2}]\""}},
        {"{\"a\": null, \"b\": \"\", \"c\": \"=SUM(A1)\", \"+d\": \"@x\"}", {"\"a\"|\"b\"|\"c\"|\"+d\"", "_|\"\"|\"=SUM(A1)\"|\"@x\""}},
        // A repeated key keeps its first place and its last value, also for nested objects.
        {"{\"a\": 1, \"b\": 2, \"a\": 3}", {"\"a\"|\"b\"", "3|2"}},
        {"{\"a\": {\"x\": 1}, \"b\": 2, \"a\": {\"y\": 3}}", {"\"a.y\"|\"b\"", "3|2"}},
        // Two paths to one dotted key: the later pair wins.
        {"{\"a.b\": 1, \"a\": {\"b\": 2}}", {"\"a.b\"", "2"}},
        {"{\"n\": -12345678901234567890, \"u\": 18446744073709551615, \"f\": 2.5e3}",
         {"\"n\"|\"u\"|\"f\"", "-1.23457e+19|1.84467e+19|2500"}},
    };
    for (const Caso& c : casos) {
        const auto r = json_to_sheet(c.texto, "Dados", kSemLimite);
        ASSERT_TRUE(r.has_value()) << c.texto;
        EXPECT_EQ(linhas_json(r->sheet), c.linhas) << c.texto;
        EXPECT_EQ(r->sheet.name, "Dados");
        EXPECT_EQ(r->sheet.max_col, r->sheet.rows.get()[0].cells.size());
        EXPECT_EQ(r->total_de_linhas, c.linhas.size() - 1);
    }
    EXPECT_EQ(json_to_sheet("{}", "", kSemLimite)->sheet.max_col, 1U);
    EXPECT_EQ(json_to_sheet("{}", "", kSemLimite)->sheet.name, "JSON");
}

TEST(JsonImport, ColumnKinds) {
    using T = TipoDaColuna;
    const std::string texto =
        "[{\"i\": 1, \"n\": 1, \"m\": 1, \"s\": true, \"t\": \"a\", \"z\": null, \"w\": 2.0, \"x\": [1]},"
        " {\"i\": 2, \"n\": 2.5, \"m\": \"1\", \"s\": false, \"t\": \"\", \"z\": null},"
        " {\"i\": 3}]";
    const auto r = json_to_sheet(texto, "", kSemLimite);
    ASSERT_TRUE(r.has_value());
    const std::vector<std::optional<T>> tipos = {T::inteiro, T::numero, std::nullopt, T::sim_nao, T::texto,
                                                 std::nullopt, T::inteiro, T::texto};
    EXPECT_EQ(r->tipos, tipos);
}

TEST(JsonImport, RowLimitAndWarnings) {
    const std::string texto =
        "{\"a\": 1, \"l\": [1]}\n{\"a\": 2}\n{\"a\": 3, \"m\": []}\n{\"a\": 4, \"l\": []}\n{\"a\": \"x\", \"tarde\": 5}";
    const auto r = json_to_sheet(texto, "", 2);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(linhas_json(r->sheet), (std::vector<std::string>{"\"a\"|\"l\"|\"m\"|\"tarde\"", "1|\"[1]\"", "2"}));
    EXPECT_EQ(r->total_de_linhas, 5U);
    // Kinds look at the kept rows only: the text "x" of the fifth record does not count.
    EXPECT_EQ(r->tipos[0], TipoDaColuna::inteiro);
    const std::vector<AvisoDeImportacao> avisos = {AvisoArrayComoTexto{{"l", "m"}, 3}, AvisoAcimaDaGrade{5, 2}};
    EXPECT_EQ(r->avisos, avisos);
    EXPECT_TRUE(json_to_sheet("{\"a\": 1}", "", 1)->avisos.empty());
}

}  // namespace
}  // namespace ondrel::sheets
