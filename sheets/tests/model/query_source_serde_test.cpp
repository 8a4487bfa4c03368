// Saved queries with their sources and database, data previews and the SQLite origin of a
// workbook in JSON: golden texts written from the key tables, then the edge cases of each record
// as one table.
#include "sheets/model/data_source.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include <string>
#include <vector>

namespace ondrel::sheets::testing_serde {
namespace {

using Consultas = std::vector<ConsultaSalva>;
using Fontes = std::vector<FonteDaConsulta>;
using Previas = std::vector<PreviaDeDados>;
using Tabelas = std::vector<TabelaDoSqlite>;
using Colunas = std::vector<ColunaDoSqlite>;

ConsultaSalva every_query_key() {
    return ConsultaSalva{"q1", "Vendas por mês", "select * from vendas", "Plan1", "B2", "2026-12-17T10:00:00Z", 0, 3,
                         {FonteDaConsulta{"vendas", TipoDaFonte::parquet, "dados/v.parquet", ""}},
                         OrigemDeBanco{"postgres", "db.local", 5432, "loja", "ana", "require", true}};
}

TabelaDoSqlite every_table_key() {
    return TabelaDoSqlite{"Clientes", "clientes", true, true,
                          {ColunaDoSqlite{"id", "INTEGER", TipoDaColuna::inteiro, 1, std::nullopt},
                           ColunaDoSqlite{"nascido", "TEXT", TipoDaColuna::data, 0, FormatoDeData::iso_data_hora_t}},
                          SomenteLeitura(AcimaDaGrade{2000000}), 2000000, 1048575};
}

INSTANTIATE_TEST_SUITE_P(
    QuerySources, Goldens,
    testing::Values(
        golden_json<ConsultaSalva>("ConsultaSalva, defaults", [] { return ConsultaSalva{}; },
                                   R"({"id":"","nome":"","sql":"","aba":"","celula":""})"),
        golden_json<ConsultaSalva>(
            "ConsultaSalva, every key; rows 0 and an empty absolute path are present", every_query_key,
            R"({"id":"q1","nome":"Vendas por mês","sql":"select * from vendas","aba":"Plan1","celula":"B2",)"
            R"("ultima_execucao":"2026-12-17T10:00:00Z","linhas":0,"colunas":3,)"
            R"("fontes":[{"nome":"vendas","tipo":"parquet","caminho":"dados/v.parquet","absoluto":""}],)"
            R"("banco":{"motor":"postgres","servidor":"db.local","porta":5432,"banco":"loja","usuario":"ana",)"
            R"("tls":"require","aceitar_certificado":true}})"),
        golden_json<FonteDaConsulta>("FonteDaConsulta, no absolute path",
                                     [] { return FonteDaConsulta{"f", TipoDaFonte::tsv, "a.tsv", std::nullopt}; },
                                     R"({"nome":"f","tipo":"tsv","caminho":"a.tsv"})"),
        golden_json<OrigemDeBanco>("OrigemDeBanco, defaults", [] { return OrigemDeBanco{}; },
                                   R"({"motor":"","servidor":"","banco":"","usuario":""})"),
        golden_json<PreviaDeDados>("PreviaDeDados, defaults", [] { return PreviaDeDados{}; },
                                   R"({"aba":"","base":"","total_de_linhas":0})"),
        golden_json<OrigemSqlite>("OrigemSqlite, a database without tables", [] { return OrigemSqlite{"/d/b.db", {}}; },
                                  R"({"caminho":"/d/b.db","tabelas":[]})"),
        golden_json<TabelaDoSqlite>("TabelaDoSqlite, defaults: flags and columns always",
                                    [] { return TabelaDoSqlite{}; },
                                    R"({"aba":"","tabela":"","visao":false,"sem_rowid":false,"colunas":[],"total_de_linhas":0})"),
        golden_json<TabelaDoSqlite>(
            "TabelaDoSqlite, every key", every_table_key,
            R"({"aba":"Clientes","tabela":"clientes","visao":true,"sem_rowid":true,)"
            R"("colunas":[{"nome":"id","declarado":"INTEGER","tipo":"inteiro","chave":1},)"
            R"({"nome":"nascido","declarado":"TEXT","tipo":"data","chave":0,"formato_de_data":"iso_data_hora_t"}],)"
            R"("somente_leitura":{"codigo":"acima_da_grade","total":2000000},"total_de_linhas":2000000,)"
            R"("linhas_carregadas":1048575})"),
        golden_json<ColunaDoSqlite>("ColunaDoSqlite, yes/no with its underscore",
                                    [] { return ColunaDoSqlite{"ativo", "", TipoDaColuna::sim_nao, 0, std::nullopt}; },
                                    R"({"nome":"ativo","declarado":"","tipo":"sim_nao","chave":0})"),
        golden_json<SomenteLeitura>("SomenteLeitura, a view", [] { return SomenteLeitura::visao(); }, R"({"codigo":"visao"})"),
        golden_json<SomenteLeitura>("SomenteLeitura, no key", [] { return SomenteLeitura::sem_chave(); },
                                    R"({"codigo":"sem_chave"})")));

// Each of the five kinds of source, written by a query, reads back as the same kind.
TEST(QuerySources, EverySourceKindRoundTrips) {
    for (std::size_t i = 0; i < wire_names<TipoDaFonte>().size(); ++i) {
        const auto kind = static_cast<TipoDaFonte>(i);
        ConsultaSalva query;
        query.fontes = {FonteDaConsulta{"f", kind, "x", std::nullopt}};
        const auto back = serde::from_json_text<ConsultaSalva>(serde::to_json(query));
        ASSERT_TRUE(back.has_value()) << back.error().message();
        EXPECT_EQ(back->fontes.at(0).tipo, kind) << wire_name(kind);
    }
}

constexpr const char* kQueryFiveKeys = R"({"id":"q","nome":"n","sql":"s","aba":"a","celula":"A1"})";
std::string query_with(const std::string& entry) {
    return R"({"id":"q","nome":"n","sql":"s","aba":"a","celula":"A1",)" + entry + "}";
}
std::string query_with_bank(const std::string& bank) { return query_with(R"("banco":)" + bank); }
constexpr const char* kBankFourKeys = R"({"motor":"m","servidor":"s","banco":"b","usuario":"u"})";
std::string table_with(const std::string& entry) {
    return R"({"aba":"T","tabela":"t","colunas":[],"total_de_linhas":5,)" + entry + "}";
}
constexpr const char* kSqliteTable =
    R"({"aba":"T","tabela":"t","visao":false,"sem_rowid":false,"colunas":[],"total_de_linhas":5})";
std::string table_written_with(const std::string& entry) {
    return R"({"aba":"T","tabela":"t","visao":false,"sem_rowid":false,"colunas":[],)" + entry + "}";
}

INSTANTIATE_TEST_SUITE_P(
    QuerySourceJson, Reads,
    testing::Values(
        // Saved queries.
        Case{"the five required keys", from_tree<ConsultaSalva>, kQueryFiveKeys, kQueryFiveKeys},
        Case{"an array of five strings", from_tree<ConsultaSalva>, R"(["q","n","s","a","A1"])", kQueryFiveKeys},
        Case{"an array of four", from_tree<ConsultaSalva>, R"(["q","n","s","a"])",
             "invalid length 4, expected struct ConsultaSalva with 10 elements"},
        Case{"an array of three", from_tree<ConsultaSalva>, R"(["q","n","s"])",
             "invalid length 3, expected struct ConsultaSalva with 10 elements"},
        Case{"SQL in capitals is another key", from_tree<ConsultaSalva>,
             R"({"id":"q","nome":"n","SQL":"s","aba":"a","celula":"A1"})", "missing field `sql`"},
        Case{"fontes null", from_tree<ConsultaSalva>, query_with(R"("fontes":null)"), "invalid type: null, expected a sequence"},
        Case{"fontes empty", from_tree<ConsultaSalva>, query_with(R"("fontes":[])"), kQueryFiveKeys},
        Case{"banco and ultima_execucao null", from_tree<ConsultaSalva>,
             query_with(R"("banco":null,"ultima_execucao":null,"linhas":null)"), kQueryFiveKeys},
        Case{"ultima_execucao 5", from_tree<ConsultaSalva>, query_with(R"("ultima_execucao":5)"),
             "invalid type: integer `5`, expected a string"},
        Case{"linhas 0 is not none", from_tree<ConsultaSalva>, query_with(R"("linhas":0)"), query_with(R"("linhas":0)")},
        Case{"linhas -1", from_tree<ConsultaSalva>, query_with(R"("linhas":-1)"), "invalid value: integer `-1`, expected u32"},
        Case{"linhas 4294967296", from_tree<ConsultaSalva>, query_with(R"("linhas":4294967296)"),
             "invalid value: integer `4294967296`, expected u32"},
        Case{"colunas 2.0", from_tree<ConsultaSalva>, query_with(R"("colunas":2.0)"),
             "invalid type: floating point `2.0`, expected u32"},
        Case{"a query list as an object", from_tree<Consultas>, "{}", "invalid type: map, expected a sequence"},
        Case{"a query as text", from_tree<Consultas>, R"(["q"])", "invalid type: string \"q\", expected struct ConsultaSalva"},
        // Sources.
        Case{"a source of three values", from_tree<Fontes>, R"([["f","csv","a.csv"]])",
             R"([{"nome":"f","tipo":"csv","caminho":"a.csv"}])"},
        Case{"a source of two values", from_tree<Fontes>, R"([["f","csv"]])",
             "invalid length 2, expected struct FonteDaConsulta with 4 elements"},
        Case{"a source of five values", from_tree<Fontes>, R"([["f","csv","a",null,1]])",
             "invalid length 5, expected fewer elements in array"},
        Case{"a source without nome and tipo", from_tree<Fontes>, R"([{"caminho":"a"}])", "missing field `nome`"},
        Case{"tipo CSV", from_tree<Fontes>, R"([{"nome":"f","tipo":"CSV","caminho":"a"}])",
             "unknown variant `CSV`, expected one of `csv`, `tsv`, `sqlite`, `json`, `parquet`"},
        Case{"tipo sqlite3", from_tree<Fontes>, R"([{"nome":"f","tipo":"sqlite3","caminho":"a"}])",
             "unknown variant `sqlite3`, expected one of `csv`, `tsv`, `sqlite`, `json`, `parquet`"},
        Case{"tipo as a one-key object", from_tree<Fontes>, R"([{"nome":"f","tipo":{"json":null},"caminho":"a"}])",
             R"([{"nome":"f","tipo":"json","caminho":"a"}])"},
        Case{"tipo as a number", from_tree<Fontes>, R"([{"nome":"f","tipo":1,"caminho":"a"}])",
             "invalid type: integer `1`, expected string or map"},
        Case{"a source as a number", from_tree<Fontes>, "[1]", "invalid type: integer `1`, expected struct FonteDaConsulta"},
        Case{"the source list as text", from_tree<Fontes>, R"("a.csv")", "invalid type: string \"a.csv\", expected a sequence"},
        // Databases.
        Case{"a database of the four texts", from_tree<ConsultaSalva>, query_with_bank(kBankFourKeys), query_with_bank(kBankFourKeys)},
        Case{"a database of five values", from_tree<ConsultaSalva>, query_with_bank(R"(["m","s",null,"b","u"])"),
             query_with_bank(kBankFourKeys)},
        Case{"a database of four values", from_tree<ConsultaSalva>, query_with_bank(R"(["m","s",null,"b"])"),
             "invalid length 4, expected struct OrigemDeBanco with 7 elements"},
        Case{"a database of eight values", from_tree<ConsultaSalva>,
             query_with_bank(R"(["m","s",null,"b","u",null,false,1])"), "invalid length 8, expected fewer elements in array"},
        Case{"porta 65535", from_tree<ConsultaSalva>,
             query_with_bank(R"({"motor":"m","servidor":"s","porta":65535,"banco":"b","usuario":"u"})"),
             query_with_bank(R"({"motor":"m","servidor":"s","porta":65535,"banco":"b","usuario":"u"})")},
        Case{"porta 65536", from_tree<ConsultaSalva>,
             query_with_bank(R"({"motor":"m","servidor":"s","porta":65536,"banco":"b","usuario":"u"})"),
             "invalid value: integer `65536`, expected u16"},
        Case{"aceitar_certificado false not written back", from_tree<ConsultaSalva>,
             query_with_bank(R"({"motor":"m","servidor":"s","banco":"b","usuario":"u","aceitar_certificado":false})"),
             query_with_bank(kBankFourKeys)},
        Case{"aceitar_certificado null", from_tree<ConsultaSalva>,
             query_with_bank(R"({"motor":"m","servidor":"s","banco":"b","usuario":"u","aceitar_certificado":null})"),
             "invalid type: null, expected a boolean"},
        Case{"a database without usuario", from_tree<ConsultaSalva>,
             query_with_bank(R"({"motor":"m","servidor":"s","banco":"b"})"), "missing field `usuario`"},
        Case{"a database as text", from_tree<ConsultaSalva>, query_with_bank(R"("pg")"),
             "invalid type: string \"pg\", expected struct OrigemDeBanco"},
        // Previews.
        Case{"a preview of three values", from_tree<Previas>, R"([["Dados","/c/q.db",1000]])",
             R"([{"aba":"Dados","base":"/c/q.db","total_de_linhas":1000}])"},
        Case{"a preview of two values", from_tree<Previas>, R"([["Dados","/c/q.db"]])",
             "invalid length 2, expected struct PreviaDeDados with 3 elements"},
        Case{"a preview of four values", from_tree<Previas>, R"([["Dados","/c/q.db",1,2]])",
             "invalid length 4, expected fewer elements in array"},
        Case{"a preview without total_de_linhas", from_tree<Previas>, R"([{"aba":"D","base":"b"}])",
             "missing field `total_de_linhas`"},
        Case{"an extra key skipped", from_tree<Previas>, R"([{"aba":"D","base":"b","total_de_linhas":0,"x":1}])",
             R"([{"aba":"D","base":"b","total_de_linhas":0}])"},
        Case{"total_de_linhas -1", from_tree<Previas>, R"([{"aba":"D","base":"b","total_de_linhas":-1}])",
             "invalid value: integer `-1`, expected u64"},
        Case{"the preview list null", from_tree<Previas>, "null", "invalid type: null, expected a sequence"},
        // The SQLite origin.
        Case{"an origin of an empty table list", from_tree<OrigemSqlite>, R"({"caminho":"b.db","tabelas":[]})",
             R"({"caminho":"b.db","tabelas":[]})"},
        Case{"an origin of no value", from_tree<OrigemSqlite>, "[]",
             "invalid length 0, expected struct OrigemSqlite with 2 elements"},
        Case{"an origin of one value", from_tree<OrigemSqlite>, R"(["b.db"])",
             "invalid length 1, expected struct OrigemSqlite with 2 elements"},
        Case{"an origin as text", from_tree<OrigemSqlite>, R"("b.db")",
             "invalid type: string \"b.db\", expected struct OrigemSqlite"},
        Case{"a table of its required keys", from_tree<TabelaDoSqlite>, table_with(R"("x":0)"), kSqliteTable},
        Case{"linhas_carregadas and somente_leitura null", from_tree<TabelaDoSqlite>,
             table_with(R"("linhas_carregadas":null,"somente_leitura":null)"), kSqliteTable},
        Case{"visao null", from_tree<TabelaDoSqlite>, table_with(R"("visao":null)"), "invalid type: null, expected a boolean"},
        Case{"a table of two values", from_tree<TabelaDoSqlite>, R"(["T","t"])",
             "invalid length 4, expected struct TabelaDoSqlite with 8 elements"},
        Case{"a table of five values", from_tree<TabelaDoSqlite>, R"(["T","t",false,false,[]])",
             "invalid length 6, expected struct TabelaDoSqlite with 8 elements"},
        Case{"total_de_linhas 5.0", from_tree<TabelaDoSqlite>,
             R"({"aba":"T","tabela":"t","colunas":[],"total_de_linhas":5.0})",
             "invalid type: floating point `5.0`, expected u64"},
        Case{"linhas_carregadas -1", from_tree<TabelaDoSqlite>, table_with(R"("linhas_carregadas":-1)"),
             "invalid value: integer `-1`, expected usize"},
        Case{"Aba with a capital is another key", from_tree<TabelaDoSqlite>,
             R"({"Aba":"T","tabela":"t","colunas":[],"total_de_linhas":5})", "missing field `aba`"},
        Case{"a view", from_tree<TabelaDoSqlite>, table_with(R"("somente_leitura":{"codigo":"visao","total":3})"),
             table_written_with(R"("somente_leitura":{"codigo":"visao"},"total_de_linhas":5)")},
        Case{"too many rows for a sheet", from_tree<TabelaDoSqlite>,
             table_with(R"("somente_leitura":{"total":0,"codigo":"acima_da_grade"})"),
             table_written_with(R"("somente_leitura":{"codigo":"acima_da_grade","total":0},"total_de_linhas":5)")},
        Case{"too many rows without total", from_tree<TabelaDoSqlite>,
             table_with(R"("somente_leitura":{"codigo":"acima_da_grade"})"), "missing field `total`"},
        Case{"another read-only reason", from_tree<TabelaDoSqlite>, table_with(R"("somente_leitura":{"codigo":"outro"})"),
             "unknown variant `outro`, expected one of `visao`, `sem_chave`, `acima_da_grade`"},
        Case{"a read-only reason without codigo", from_tree<TabelaDoSqlite>, table_with(R"("somente_leitura":{})"),
             "missing field `codigo`"},
        Case{"a read-only reason in array form", from_tree<TabelaDoSqlite>,
             table_with(R"("somente_leitura":["acima_da_grade",7])"),
             table_written_with(R"("somente_leitura":{"codigo":"acima_da_grade","total":7},"total_de_linhas":5)")},
        Case{"a read-only reason as an empty array", from_tree<TabelaDoSqlite>, table_with(R"("somente_leitura":[])"),
             "missing field `codigo`"},
        Case{"a read-only reason as a number", from_tree<TabelaDoSqlite>, table_with(R"("somente_leitura":1)"),
             "invalid type: integer `1`, expected internally tagged enum SomenteLeitura"},
        Case{"a column of three values", from_tree<Colunas>, R"([["id","INTEGER","inteiro"]])",
             R"([{"nome":"id","declarado":"INTEGER","tipo":"inteiro","chave":0}])"},
        Case{"a column of five values", from_tree<Colunas>, R"([["t","","data",1,"epoch"]])",
             R"([{"nome":"t","declarado":"","tipo":"data","chave":1,"formato_de_data":"epoch"}])"},
        Case{"a column kind as a one-key object", from_tree<Colunas>, R"([["t","",{"texto":null}]])",
             R"([{"nome":"t","declarado":"","tipo":"texto","chave":0}])"},
        Case{"a column kind with a payload", from_tree<Colunas>, R"([["t","",{"texto":1}]])",
             "invalid type: integer `1`, expected unit"},
        Case{"a column kind Texto", from_tree<Colunas>, R"([["t","","Texto"]])",
             "unknown variant `Texto`, expected one of `texto`, `numero`, `inteiro`, `data`, `sim_nao`, `binario`"},
        Case{"chave 4294967295", from_tree<Colunas>, R"([["t","","texto",4294967295]])",
             R"([{"nome":"t","declarado":"","tipo":"texto","chave":4294967295}])"},
        Case{"chave 4294967296", from_tree<Colunas>, R"([["t","","texto",4294967296]])",
             "invalid value: integer `4294967296`, expected u32"},
        Case{"a date format outside the list", from_tree<Colunas>, R"([["t","","data",0,"unix"]])",
             "unknown variant `unix`, expected one of `iso_data`, `iso_data_hora`, `iso_data_hora_t`, `juliano`, `epoch`"},
        Case{"a column as a number", from_tree<Colunas>, "[1]", "invalid type: integer `1`, expected struct ColunaDoSqlite"},
        Case{"a table list as a map", from_tree<Tabelas>, "{}", "invalid type: map, expected a sequence"}));

}  // namespace
}  // namespace ondrel::sheets::testing_serde
