// The records around an edit in JSON: the recalculation result, the patches and trips the front
// end sends, the SQLite edits, the error position of a query, the CSV import options and encoding,
// the solver's constraints and the answers of the imports and of the SQLite commands. Golden
// texts written from the key tables, then the edge cases of each record as one table.
#include "sheets/model/edit_records.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include <string>
#include <vector>

namespace ondrel::sheets::testing_serde {
namespace {

using Abas = std::vector<AbaParcial>;
using RemendosDeLinhas = std::vector<RemendoDeLinhas>;
using RemendosDeFormulas = std::vector<RemendoDeFormulas>;
using Alteradas = std::vector<LinhaAlterada>;
using Restricoes = std::vector<SolverConstraintDto>;

RecomputeResult a_recalculation() {
    RecomputeResult r;
    r.changed = {ChangedCell{"Plan1", 0, 2, CellValue::number(3.0), std::nullopt},
                 ChangedCell{"Plan1", 1, 0, CellValue::string("x"), std::optional<std::string>()},
                 ChangedCell{"Plan2", 4, 4, CellValue::empty(), std::optional<std::string>("B5:B9")}};
    r.charts = {ChangedChart{"Plan1", "chart1", "<c:chartSpace/>"}};
    r.desatualizadas = {CellAddr{"Plan1", 0, 2}};
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    EditRecords, Goldens,
    testing::Values(
        golden_json<RecomputeResult>("RecomputeResult, nothing changed", [] { return RecomputeResult{}; },
                                     R"({"changed":[],"charts":[]})"),
        golden_json<RecomputeResult>(
            "RecomputeResult, the three states of derrame and a stale cell after charts", a_recalculation,
            R"({"changed":[{"sheet":"Plan1","row":0,"col":2,"value":{"type":"number","value":3.0}},)"
            R"({"sheet":"Plan1","row":1,"col":0,"value":{"type":"string","value":"x"},"derrame":null},)"
            R"({"sheet":"Plan2","row":4,"col":4,"value":{"type":"empty"},"derrame":"B5:B9"}],)"
            R"("charts":[{"sheet":"Plan1","chart_id":"chart1","chart_xml_raw":"<c:chartSpace/>"}],)"
            R"("desatualizadas":[{"sheet":"Plan1","row":0,"col":2}]})"),
        golden_json<PosicaoDoErro>("PosicaoDoErro, every key always", [] { return PosicaoDoErro{3, 9, 1, 4}; },
                                   R"({"inicio":3,"fim":9,"linha":1,"coluna":4})"),
        golden_json<AbaParcial>("AbaParcial, every key",
                                [] { return AbaParcial{"Plan1", 10, {{3, Row{}}}, {1, 2}}; },
                                R"({"aba":"Plan1","len":10,"linhas":[[3,{"cells":[]}]],"revertidas":[1,2]})"),
        golden_json<RemendoDeFormulas>(
            "RemendoDeFormulas, its rows and formulas as bare arrays",
            [] {
                return RemendoDeFormulas{"Plan1", 5, true,
                                         {LinhaDeFormulas{2, {FormulaDoRemendo{1, "SUM(A1:A2)", std::nullopt},
                                                              FormulaDoRemendo{3, "SEQUENCE(3)", "D3:D5"}}}}};
            },
            R"j({"aba":"Plan1","len":5,"inteira":true,"linhas":[[2,[[1,"SUM(A1:A2)",null],[3,"SEQUENCE(3)","D3:D5"]]]]})j"),
        golden_json<IdaDaAvaliacao>("IdaDaAvaliacao, a path alone", [] { return IdaDaAvaliacao{"/t/a.xlsx", {}, false}; },
                                    R"({"path":"/t/a.xlsx"})"),
        golden_json<DiferencaDaAba>(
            "DiferencaDaAba, every key",
            [] { return DiferencaDaAba{"clientes", {LinhaAlterada{4, Row{}}}, {Row{}}, Row{}}; },
            R"({"aba":"clientes","alteradas":[{"indice":4,"linha":{"cells":[]}}],"removidas":[{"cells":[]}],)"
            R"("cabecalho_das_removidas":{"cells":[]}})"),
        golden_json<CsvImportOptions>("CsvImportOptions, a tab and a decimal comma",
                                      [] { return CsvImportOptions{U'\t', true, "Dados", U','}; },
                                      R"({"delimiter":"\t","has_header":true,"sheet_name":"Dados","decimal_separator":","})"),
        golden_json<SolverConstraintDto>("SolverConstraintDto, without a bound",
                                         [] { return SolverConstraintDto{"B2", "int", std::nullopt}; },
                                         R"({"cell":"B2","op":"int"})"),
        golden_json<ResultadoDeImportacao>(
            "ResultadoDeImportacao, a column without kind and both warnings in order",
            [] {
                ResultadoDeImportacao r;
                r.sheet.name = "Dados";
                r.sheet.rows_loaded = true;
                r.tipos = {TipoDaColuna::texto, std::nullopt};
                r.total_de_linhas = 2000000;
                r.avisos = {AvisoArrayComoTexto{{"tags"}, 2}, AvisoAcimaDaGrade{2000000, 1048575}};
                return r;
            },
            R"({"sheet":{"name":"Dados","rows":[],"max_col":0,"rows_loaded":true},"tipos":["texto",null],)"
            R"("total_de_linhas":2000000,"avisos":[{"codigo":"array_como_texto","colunas":["tags"],"registros":2},)"
            R"({"codigo":"acima_da_grade","total":2000000,"grade":1048575}]})"),
        golden_json<ResultadoDeImportacao>("ResultadoDeImportacao, no warnings", [] { return ResultadoDeImportacao{}; },
                                           R"({"sheet":{"name":"","rows":[],"max_col":0},"tipos":[],"total_de_linhas":0})")));

// The failures of the SQLite commands, each tagged by its `codigo` with its keys in order.
TEST(EditRecords, SqliteFailuresAreTaggedByCodigo) {
    using E = SqliteSaveError;
    const std::pair<SqliteSaveErrorKind, const char*> cases[] = {
        {E::NaoESqlite{"/t/x.txt"}, R"({"codigo":"nao_e_sqlite","caminho":"/t/x.txt"})"},
        {E::Io{"sem espaço"}, R"({"codigo":"io","mensagem":"sem espaço"})"},
        {E::Banco{"disk I/O error"}, R"({"codigo":"banco","mensagem":"disk I/O error"})"},
        {E::Ocupado{}, R"({"codigo":"ocupado"})"},
        {E::ColunasMudaram{"clientes", {}, {"extra"}},
         R"({"codigo":"colunas_mudaram","aba":"clientes","faltando":[],"sobrando":["extra"]})"},
        {E::ChaveDuplicada{"clientes", 7}, R"({"codigo":"chave_duplicada","aba":"clientes","linha":7})"},
        {E::ChaveVazia{"clientes", 1}, R"({"codigo":"chave_vazia","aba":"clientes","linha":1})"},
        {E::ArquivoDoApp{}, R"({"codigo":"arquivo_do_app"})"},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(serde::to_json(error), text);
        EXPECT_EQ(SqliteSaveError{error}.codigo(), serde::parse_json(text)->find("codigo")->as_string()) << text;
    }
}

std::string partial_sheets_of(const std::string& entries) { return "[{" + entries + "}]"; }
constexpr const char* kAuditPathOnly = R"({"path":"/t/a.xlsx"})";

INSTANTIATE_TEST_SUITE_P(
    EditRecordJson, Reads,
    testing::Values(
        // Partial sheets.
        Case{"a partial sheet without revertidas", from_tree<Abas>, partial_sheets_of(R"("aba":"P","len":3,"linhas":[])"),
             R"([{"aba":"P","len":3,"linhas":[]}])"},
        Case{"a partial sheet in array form", from_tree<Abas>, R"([["P",3,[]]])", R"([{"aba":"P","len":3,"linhas":[]}])"},
        Case{"a partial sheet of two values", from_tree<Abas>, R"([["P",3]])",
             "invalid length 2, expected struct AbaParcial with 4 elements"},
        Case{"a partial sheet of five values", from_tree<Abas>, R"([["P",3,[],[],1]])",
             "invalid length 5, expected fewer elements in array"},
        Case{"without len and linhas", from_tree<Abas>, partial_sheets_of(R"("aba":"P")"), "missing field `len`"},
        Case{"without aba, whatever else is missing", from_tree<Abas>, partial_sheets_of(R"("revertidas":[])"), "missing field `aba`"},
        Case{"a partial sheet as null", from_tree<Abas>, "[null]", "invalid type: null, expected struct AbaParcial"},
        Case{"the list as an object", from_tree<Abas>, "{}", "invalid type: map, expected a sequence"},
        Case{"row 3 with no cells", from_tree<Abas>, partial_sheets_of(R"("aba":"P","len":5,"linhas":[[3,{"cells":[]}]])"),
             R"([{"aba":"P","len":5,"linhas":[[3,{"cells":[]}]]}])"},
        Case{"a numbered row as an object", from_tree<Abas>, partial_sheets_of(R"("aba":"P","len":5,"linhas":[{"3":{"cells":[]}}])"),
             "invalid type: map, expected a tuple of size 2"},
        Case{"a numbered row of one", from_tree<Abas>, partial_sheets_of(R"("aba":"P","len":5,"linhas":[[3]])"),
             "invalid length 1, expected a tuple of size 2"},
        Case{"a numbered row of three", from_tree<Abas>, partial_sheets_of(R"("aba":"P","len":5,"linhas":[[3,{"cells":[]},1]])"),
             "invalid length 3, expected fewer elements in array"},
        Case{"len -1", from_tree<Abas>, partial_sheets_of(R"("aba":"P","len":-1,"linhas":[])"),
             "invalid value: integer `-1`, expected usize"},
        Case{"a reverted row 1.5", from_tree<Abas>, partial_sheets_of(R"("aba":"P","len":1,"linhas":[],"revertidas":[1.5])"),
             "invalid type: floating point `1.5`, expected usize"},
        Case{"a numbered row whose row fails", from_tree<Abas>, partial_sheets_of(R"("aba":"P","len":1,"linhas":[[0,[]]])"),
             "invalid length 0, expected struct Row with 1 element"},
        // Row and formula patches.
        Case{"a row patch without inteira", from_tree<RemendosDeLinhas>, R"([{"aba":"P","len":3,"linhas":[]}])",
             R"([{"aba":"P","len":3,"linhas":[]}])"},
        Case{"inteira null", from_tree<RemendosDeLinhas>, R"([{"aba":"P","len":3,"inteira":null,"linhas":[]}])",
             "invalid type: null, expected a boolean"},
        Case{"a row patch of four values", from_tree<RemendosDeLinhas>, R"([["P",3,false,[]]])",
             R"([{"aba":"P","len":3,"linhas":[]}])"},
        Case{"a row patch of three values: linhas follows inteira", from_tree<RemendosDeLinhas>, R"([["P",3,false]])",
             "invalid length 3, expected struct RemendoDeLinhas with 4 elements"},
        Case{"a row patch of two values", from_tree<RemendosDeLinhas>, R"([["P",3]])",
             "invalid length 3, expected struct RemendoDeLinhas with 4 elements"},
        Case{"len 2.0", from_tree<RemendosDeLinhas>, R"([{"aba":"P","len":2.0,"linhas":[]}])",
             "invalid type: floating point `2.0`, expected usize"},
        Case{"two entries for one row: both kept in order", from_tree<RemendosDeLinhas>,
             R"([{"aba":"P","len":5,"inteira":true,"linhas":[[1,{"cells":[]}],[1,{"cells":[{"value":{"type":"bool","value":true}}]}]]}])",
             R"([{"aba":"P","len":5,"inteira":true,"linhas":[[1,{"cells":[]}],[1,{"cells":[{"value":{"type":"bool","value":true}}]}]]}])"},
        Case{"a formula of a column and a text", from_tree<RemendosDeFormulas>,
             R"([{"aba":"P","len":1,"linhas":[[0,[[2,"A1+1"]]]]}])",
             R"([{"aba":"P","len":1,"linhas":[[0,[[2,"A1+1",null]]]]}])"},
        Case{"a formula with a null range", from_tree<RemendosDeFormulas>,
             R"([{"aba":"P","len":1,"linhas":[[0,[[2,"A1+1",null]]]]}])",
             R"([{"aba":"P","len":1,"linhas":[[0,[[2,"A1+1",null]]]]}])"},
        Case{"a formula with its range", from_tree<RemendosDeFormulas>,
             R"j([{"aba":"P","len":1,"linhas":[[0,[[2,"SEQUENCE(2)","C1:C2"]]]]}])j",
             R"j([{"aba":"P","len":1,"linhas":[[0,[[2,"SEQUENCE(2)","C1:C2"]]]]}])j"},
        Case{"a formula of one value", from_tree<RemendosDeFormulas>, R"([{"aba":"P","len":1,"linhas":[[0,[[2]]]]}])",
             "invalid length 1, expected tuple struct FormulaDoRemendo with 3 elements"},
        Case{"a formula of four values", from_tree<RemendosDeFormulas>,
             R"([{"aba":"P","len":1,"linhas":[[0,[[2,"A1",null,1]]]]}])", "invalid length 4, expected fewer elements in array"},
        Case{"a formula as an object", from_tree<RemendosDeFormulas>,
             R"([{"aba":"P","len":1,"linhas":[[0,[{"col":2,"formula":"A1"}]]]}])",
             "invalid type: map, expected tuple struct FormulaDoRemendo"},
        Case{"a range that is a number", from_tree<RemendosDeFormulas>,
             R"([{"aba":"P","len":1,"linhas":[[0,[[2,"A1",5]]]]}])", "invalid type: integer `5`, expected a string"},
        Case{"a row of formulas as an object", from_tree<RemendosDeFormulas>,
             R"([{"aba":"P","len":1,"linhas":[{"row":0,"formulas":[]}]}])",
             "invalid type: map, expected tuple struct LinhaDeFormulas"},
        Case{"a row of formulas of one value", from_tree<RemendosDeFormulas>, R"([{"aba":"P","len":1,"linhas":[[0]]}])",
             "invalid length 1, expected tuple struct LinhaDeFormulas with 2 elements"},
        Case{"a row of formulas of three values", from_tree<RemendosDeFormulas>,
             R"([{"aba":"P","len":1,"linhas":[[0,[],1]]}])", "invalid length 3, expected fewer elements in array"},
        Case{"patches null", from_tree<RemendosDeFormulas>, "null", "invalid type: null, expected a sequence"},
        // Trips of the audit and of the evaluation.
        Case{"an audit trip of a path alone", from_tree<IdaDaAuditoria>, kAuditPathOnly, kAuditPathOnly},
        Case{"an audit trip of one value", from_tree<IdaDaAuditoria>, R"(["/t/a.xlsx"])", kAuditPathOnly},
        Case{"an audit trip as an empty object", from_tree<IdaDaAuditoria>, "{}", "missing field `path`"},
        Case{"an audit trip as an empty array", from_tree<IdaDaAuditoria>, "[]",
             "invalid length 0, expected struct IdaDaAuditoria with 3 elements"},
        Case{"an audit trip of four values", from_tree<IdaDaAuditoria>, R"(["p",[],false,1])",
             "invalid length 4, expected fewer elements in array"},
        Case{"nomes_da_abertura null", from_tree<IdaDaAuditoria>, R"({"path":"p","nomes_da_abertura":null})",
             "invalid type: null, expected a boolean"},
        Case{"nomes_da_abertura 1", from_tree<IdaDaAuditoria>, R"({"path":"p","nomes_da_abertura":1})",
             "invalid type: integer `1`, expected a boolean"},
        Case{"an audit trip as text", from_tree<IdaDaAuditoria>, R"("p")", "invalid type: string \"p\", expected struct IdaDaAuditoria"},
        Case{"an evaluation trip with a row patch", from_tree<IdaDaAvaliacao>,
             R"({"path":"p","remendos":[{"aba":"P","len":0,"linhas":[]}],"nomes_da_abertura":true})",
             R"({"path":"p","remendos":[{"aba":"P","len":0,"linhas":[]}],"nomes_da_abertura":true})"},
        Case{"an evaluation trip of four values", from_tree<IdaDaAvaliacao>, R"(["p",[],true,0])",
             "invalid length 4, expected fewer elements in array"},
        // SQLite edits.
        Case{"a changed row of two values", from_tree<Alteradas>, R"([[4,{"cells":[]}]])",
             R"([{"indice":4,"linha":{"cells":[]}}])"},
        Case{"a changed row without linha", from_tree<Alteradas>, R"([{"indice":4}])", "missing field `linha`"},
        Case{"a changed row of one value", from_tree<Alteradas>, "[[4]]",
             "invalid length 1, expected struct LinhaAlterada with 2 elements"},
        Case{"changed rows empty", from_tree<Alteradas>, "[]", "[]"},
        Case{"a table diff of its name alone", from_tree<DiferencaDaAba>, R"(["clientes"])", R"({"aba":"clientes"})"},
        Case{"removed rows given whole, and a null header", from_tree<DiferencaDaAba>,
             R"({"aba":"c","removidas":[{"cells":[]}],"cabecalho_das_removidas":null})",
             R"({"aba":"c","removidas":[{"cells":[]}]})"},
        Case{"removed rows as indices", from_tree<DiferencaDaAba>, R"({"aba":"c","removidas":[3]})",
             "invalid type: integer `3`, expected struct Row"},
        Case{"a table diff of five values", from_tree<DiferencaDaAba>, R"(["c",[],[],null,1])",
             "invalid length 5, expected fewer elements in array"},
        Case{"a table diff as an empty array", from_tree<DiferencaDaAba>, "[]",
             "invalid length 0, expected struct DiferencaDaAba with 4 elements"},
        // CSV import options and encoding.
        Case{"options without a decimal separator", from_tree<CsvImportOptions>,
             R"({"delimiter":";","has_header":true,"sheet_name":"D"})",
             R"({"delimiter":";","has_header":true,"sheet_name":"D"})"},
        Case{"a tab delimiter", from_tree<CsvImportOptions>, R"({"delimiter":"\t","has_header":false,"sheet_name":"D"})",
             R"({"delimiter":"\t","has_header":false,"sheet_name":"D"})"},
        Case{"a backslash and t are two characters", from_tree<CsvImportOptions>,
             R"({"delimiter":"\\t","has_header":false,"sheet_name":"D"})",
             "invalid value: string \"\\\\t\", expected a character"},
        Case{"an empty delimiter", from_tree<CsvImportOptions>, R"({"delimiter":"","has_header":false,"sheet_name":"D"})",
             "invalid value: string \"\", expected a character"},
        Case{"a delimiter outside ASCII is read", from_tree<CsvImportOptions>,
             R"({"delimiter":"§","has_header":false,"sheet_name":"D"})",
             R"({"delimiter":"§","has_header":false,"sheet_name":"D"})"},
        Case{"a null delimiter", from_tree<CsvImportOptions>, R"({"delimiter":null,"has_header":false,"sheet_name":"D"})",
             "invalid type: null, expected a character"},
        Case{"a null decimal separator", from_tree<CsvImportOptions>,
             R"({"delimiter":",","has_header":false,"sheet_name":"D","decimal_separator":null})",
             R"({"delimiter":",","has_header":false,"sheet_name":"D"})"},
        Case{"a decimal comma beside a comma delimiter", from_tree<CsvImportOptions>,
             R"({"delimiter":",","has_header":false,"sheet_name":"D","decimal_separator":","})",
             R"({"delimiter":",","has_header":false,"sheet_name":"D","decimal_separator":","})"},
        Case{"options of three values", from_tree<CsvImportOptions>, R"([";",true,"D"])",
             R"({"delimiter":";","has_header":true,"sheet_name":"D"})"},
        Case{"options of two values", from_tree<CsvImportOptions>, R"([";",true])",
             "invalid length 2, expected struct CsvImportOptions with 4 elements"},
        Case{"options of five values", from_tree<CsvImportOptions>, R"([";",true,"D",null,1])",
             "invalid length 5, expected fewer elements in array"},
        Case{"options without has_header and sheet_name", from_tree<CsvImportOptions>, R"({"delimiter":";"})",
             "missing field `has_header`"},
        Case{"has_header as text", from_tree<CsvImportOptions>, R"({"delimiter":";","has_header":"sim","sheet_name":"D"})",
             "invalid type: string \"sim\", expected a boolean"},
        Case{"options as null", from_tree<CsvImportOptions>, "null", "invalid type: null, expected struct CsvImportOptions"},
        Case{"encoding windows-1252", from_tree<CsvEncoding>, R"("windows-1252")", R"("windows-1252")"},
        Case{"encoding as a one-key object", from_tree<CsvEncoding>, R"({"windows-1252":null})", R"("windows-1252")"},
        Case{"encoding Windows-1252", from_tree<CsvEncoding>, R"("Windows-1252")",
             "unknown variant `Windows-1252`, expected `utf-8` or `windows-1252`"},
        Case{"encoding utf8", from_tree<CsvEncoding>, R"("utf8")", "unknown variant `utf8`, expected `utf-8` or `windows-1252`"},
        Case{"encoding null", from_tree<CsvEncoding>, "null", "invalid type: null, expected string or map"},
        // Solver constraints.
        Case{"constraints empty", from_tree<Restricoes>, "[]", "[]"},
        Case{"constraints null", from_tree<Restricoes>, "null", "invalid type: null, expected a sequence"},
        Case{"an integer bound becomes a float", from_tree<Restricoes>, R"([{"cell":"B2","op":"le","value":10}])",
             R"([{"cell":"B2","op":"le","value":10.0}])"},
        Case{"a constraint of two values", from_tree<Restricoes>, R"([["B2","le"]])", R"([{"cell":"B2","op":"le"}])"},
        Case{"any operator text is read", from_tree<Restricoes>, R"([{"cell":"B2","op":"LE"}])",
             R"([{"cell":"B2","op":"LE"}])"},
        Case{"a constraint with op alone", from_tree<Restricoes>, R"([{"op":"le"}])", "missing field `cell`"},
        Case{"an empty constraint", from_tree<Restricoes>, "[{}]", "missing field `cell`"},
        Case{"a constraint with cell alone", from_tree<Restricoes>, R"([{"cell":"B2"}])", "missing field `op`"},
        Case{"a bound as text", from_tree<Restricoes>, R"([{"cell":"B2","op":"le","value":"10"}])",
             "invalid type: string \"10\", expected f64"},
        Case{"a null bound", from_tree<Restricoes>, R"([{"cell":"B2","op":"eq","value":null}])",
             R"([{"cell":"B2","op":"eq"}])"},
        Case{"a constraint of one value", from_tree<Restricoes>, R"([["B2"]])",
             "invalid length 1, expected struct SolverConstraintDto with 3 elements"},
        Case{"a constraint of four values", from_tree<Restricoes>, R"([["B2","le",1,2]])",
             "invalid length 4, expected fewer elements in array"},
        Case{"a constraint as a number", from_tree<Restricoes>, "[1]",
             "invalid type: integer `1`, expected struct SolverConstraintDto"}));

}  // namespace
}  // namespace ondrel::sheets::testing_serde
