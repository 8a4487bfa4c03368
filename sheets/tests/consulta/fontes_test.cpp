#include "sheets/consulta/fontes.hpp"

#include "core/tests/temp_dir.hpp"
#include "sheets/tests/dados/parquet_builder.hpp"
#include "storage/sqlite/connection.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

namespace ondrel::sheets::consulta {
namespace {

namespace fs = std::filesystem;
using namespace parquet::teste;

fs::path gravar_fonte(const ondrel::testing::TempDir& dir, const std::string& nome, const std::string& bytes) {
    const fs::path p = dir / nome;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

// Each row of `sql` over the database as "v|v|v" (NULL as "_").
std::vector<std::string> linhas_do_banco(const fs::path& banco, const std::string& sql) {
    auto db = storage::sqlite::Connection::open(banco);
    EXPECT_TRUE(db.has_value());
    std::vector<std::string> out;
    if (!db) return out;
    auto stmt = db->prepare(sql);
    EXPECT_TRUE(stmt.has_value()) << sql;
    while (stmt && *stmt->step()) {
        std::string row;
        for (int c = 0; c < stmt->column_count(); ++c) {
            if (c) row += '|';
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt->handle(), c));
            row += t ? t : "_";
        }
        out.push_back(row);
    }
    return out;
}

std::vector<std::string> colunas_de_dados(const fs::path& banco) { return linhas_do_banco(banco, "SELECT name FROM pragma_table_info('dados')"); }

std::string objeto_com_colunas(std::size_t n) {
    std::string s = "{";
    for (std::size_t i = 0; i < n; ++i) s += (i ? ",\"c" : "\"c") + std::to_string(i) + "\":1";
    return s + "}";
}

TEST(FontesDaConsulta, DelimiterFromTheFirstLine) {
    const std::pair<std::string, char32_t> casos[] = {
        {"a;b;c,d\n1,2,3", U';'},                // two semicolons beat one comma
        {"\"x,y\";z\n1,2,3,4", U';'},            // the comma inside quotes does not count
        {"a|b,c", U'|'},                         // a tie goes to the bar
        {"a\tb;c", U'\t'},                       // tab before ";" in a tie
        {"a,b;c", U','},                         // "," before ";"
        {"sozinho", U','},                       // nothing at all
        {"", U','},
        {"a;b\r\nc,d,e,f", U';'},                // only the first line counts
        {"\"a\nb\",c;d;e", U','},                // the line ends at the first line feed, quotes or not
    };
    for (const auto& [texto, esperado] : casos) EXPECT_EQ(delimitador_da_amostra(texto), esperado) << texto;
}

TEST(FontesDaConsulta, LegacyEncodingOnlyForABadByte) {
    struct Caso {
        std::string amostra;
        bool cortada;  // the file goes on after the head
        bool legado;
    };
    const Caso casos[] = {
        {"caf\xC3\xA9", false, false},
        {"caf\xC3", true, false},                // cut in a two-byte character
        {"a\xE2\x82", true, false},              // cut in a three-byte one
        {"a\xF0\x9F\x98", true, false},          // cut in a four-byte one
        {"a\xED\x9F", true, false},              // ED's second byte range ends at 9F
        {"caf\xE9", true, false},                // E9 could start a three-byte character
        {"caf\xE9", false, true},                // but a whole file ending so is windows-1252
        {"caf\xE9 ok", true, true},
        {"a\xC3" "b", true, true},               // a cut character in the middle is a bad byte
        {"a\xED\xA0", true, true},               // a surrogate is never valid
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(amostra_em_codificacao_legada(c.amostra, c.cortada), c.legado) << c.amostra << " " << c.cortada;
    }
}

TEST(FontesDaConsulta, CsvAndTsvConversions) {
    ondrel::testing::TempDir dir;
    struct Caso {
        std::string nome;
        TipoDaFonte tipo;
        std::string bytes;
        std::vector<std::string> colunas;
        std::vector<std::string> linhas;
    };
    // A head of 65,536 bytes whose last byte starts the "é" of "café" is still read as UTF-8.
    std::string longo = "nome,valor\n";
    while (longo.size() + 4 + 3 < kAmostraDaFonte - 16) longo += "x,1\n";
    longo += std::string(kAmostraDaFonte - 4 - 3 - longo.size(), 'y') + ",1\n";
    longo += "caf\xC3\xA9,2\n";
    const Caso casos[] = {
        {"pv.csv", TipoDaFonte::csv, "regiao;meta\nSul;10\n", {"A", "B", "regiao", "meta"}, {"Sul|10|Sul|10"}},
        {"t.tsv", TipoDaFonte::tsv, "a,b\tc\n1,5\t2\n", {"A", "B", "a_b", "c"}, {"1,5|2|1,5|2"}},
        {"latin.csv", TipoDaFonte::csv, "nome;pre\xE7o\nP\xE3o;1,5\n", {"A", "B", "nome", "preco"}, {"P\xC3\xA3o|1.5|P\xC3\xA3o|1.5"}},
    };
    for (const Caso& c : casos) {
        const fs::path destino = dir / (c.nome + ".db");
        ControleDaConsulta controle;
        const auto feito = abrir_fontes(c.tipo, gravar_fonte(dir, c.nome, c.bytes), destino, controle);
        ASSERT_TRUE(feito.has_value()) << c.nome << ": " << feito.error().message();
        EXPECT_EQ(colunas_de_dados(destino), c.colunas) << c.nome;
        EXPECT_EQ(linhas_do_banco(destino, "SELECT * FROM dados"), c.linhas) << c.nome;
    }
    const fs::path destino = dir / "longo.db";
    ControleDaConsulta controle;
    ASSERT_TRUE(abrir_fontes(TipoDaFonte::csv, gravar_fonte(dir, "longo.csv", longo), destino, controle).has_value());
    ASSERT_EQ(longo.find('\xC3'), kAmostraDaFonte - 1);
    EXPECT_EQ(linhas_do_banco(destino, "SELECT nome FROM dados WHERE valor = 2"), std::vector<std::string>{"caf\xC3\xA9"});
}

TEST(FontesDaConsulta, JsonConversions) {
    ondrel::testing::TempDir dir;
    struct Caso {
        std::string json;
        std::vector<std::string> colunas;
        std::vector<std::string> linhas;
    };
    const Caso casos[] = {
        {R"([{"nome":"Ana","valor":1.5},{"nome":"Bia"}])", {"A", "B", "nome", "valor"}, {"Ana|1.5|Ana|1.5", "Bia|_|Bia|_"}},
        {R"({"nome":"só um"})", {"A", "nome"}, {"só um|só um"}},
        // Dates get no serial companion: letters then aliases only.
        {R"([{"quando":"2024-03-05"}])", {"A", "quando"}, {"2024-03-05|2024-03-05"}},
        {objeto_com_colunas(1900), {}, {}},
    };
    for (const Caso& c : casos) {
        const fs::path destino = dir / "j.db";
        ControleDaConsulta controle;
        const auto feito = abrir_fontes(TipoDaFonte::json, gravar_fonte(dir, "j.json", c.json), destino, controle);
        ASSERT_TRUE(feito.has_value()) << feito.error().message();
        if (c.colunas.empty()) {
            EXPECT_EQ(linhas_do_banco(destino, "SELECT count(*) FROM pragma_table_info('__dados_base')"),
                      std::vector<std::string>{"1900"});
            continue;
        }
        EXPECT_EQ(colunas_de_dados(destino), c.colunas) << c.json;
        EXPECT_EQ(linhas_do_banco(destino, "SELECT * FROM dados"), c.linhas) << c.json;
        EXPECT_EQ(controle.progresso->load(), c.linhas.size());
    }
}

TEST(FontesDaConsulta, ConversionFailuresAndTheirTexts) {
    ondrel::testing::TempDir dir;
    struct Caso {
        TipoDaFonte tipo;
        std::string bytes;
        std::string mensagem;
    };
    const Caso casos[] = {
        {TipoDaFonte::json, "[1]", "o JSON não é uma lista de registros"},
        {TipoDaFonte::json, "[]", "o JSON não tem registros"},
        {TipoDaFonte::json, "[{\"a\":}]", "JSON inválido na linha 1, coluna 7: "},
        {TipoDaFonte::json, "[{\"a\":\"\xE9\"}]", "o arquivo não é texto UTF-8 válido"},
        {TipoDaFonte::json, objeto_com_colunas(1901), "falha no banco temporário: o arquivo tem 1901 colunas; o máximo é 1900"},
        {TipoDaFonte::parquet, "PAR1 isto não é parquet PAR1", "o arquivo não é um Parquet válido: "},
        {TipoDaFonte::csv, "", "CSV vazio"},
        {TipoDaFonte::sqlite, "SQLite format 3", "o .sqlite é anexado direto"},
    };
    for (const Caso& c : casos) {
        ControleDaConsulta controle;
        const auto feito = abrir_fontes(c.tipo, gravar_fonte(dir, "f", c.bytes), dir / "d.db", controle);
        ASSERT_FALSE(feito.has_value()) << c.mensagem;
        EXPECT_TRUE(feito.error().message().starts_with(c.mensagem)) << feito.error().message();
        EXPECT_FALSE(feito.error().cancelada());
    }
    // Larger than a JSON import may be: refused before a byte is read (the file is sparse).
    const fs::path grande = dir / "grande.json";
    { std::ofstream(grande) << "["; }
    fs::resize_file(grande, 268435457);
    ControleDaConsulta controle;
    const auto feito = abrir_fontes(TipoDaFonte::json, grande, dir / "g.db", controle);
    ASSERT_FALSE(feito.has_value());
    EXPECT_EQ(feito.error().message(), "o arquivo tem 268435457 bytes; o máximo é 268435456");
    const auto ausente = abrir_fontes(TipoDaFonte::parquet, dir / "nao_existe.parquet", dir / "p.db", controle);
    ASSERT_FALSE(ausente.has_value());
    EXPECT_TRUE(ausente.error().message().starts_with("falha ao ler o arquivo: ")) << ausente.error().message();
}

Coluna coluna_de_textos(std::string nome, std::vector<std::string> valores) {
    Coluna c;
    c.nome = std::move(nome);
    c.fisico = 6;
    c.convertido = 0;
    for (const std::string& v : valores) c.valores.emplace_back(plain_bytes(v));
    return c;
}

TEST(FontesDaConsulta, ParquetConversions) {
    ondrel::testing::TempDir dir;
    Arquivo a;
    a.linhas_por_grupo = 2;
    a.colunas = {coluna_de_textos("cidade", {"Rio", "SP", "BH", "POA"}), coluna_de_textos("uf", {"RJ", "SP", "MG", "RS"})};
    ControleDaConsulta controle;
    const fs::path destino = dir / "p.db";
    ASSERT_TRUE(abrir_fontes(TipoDaFonte::parquet, gravar_fonte(dir, "p.parquet", a.montar()), destino, controle).has_value());
    EXPECT_EQ(colunas_de_dados(destino), (std::vector<std::string>{"A", "B", "cidade", "uf"}));
    EXPECT_EQ(linhas_do_banco(destino, "SELECT cidade, uf FROM dados"),
              (std::vector<std::string>{"Rio|RJ", "SP|SP", "BH|MG", "POA|RS"}));

    // Blank column names give no aliases: the letters alone.
    Arquivo sem_nomes = a;
    sem_nomes.colunas[0].nome = " ";
    sem_nomes.colunas[1].nome = "";
    ASSERT_TRUE(abrir_fontes(TipoDaFonte::parquet, gravar_fonte(dir, "s.parquet", sem_nomes.montar()), destino, controle).has_value());
    EXPECT_EQ(colunas_de_dados(destino), (std::vector<std::string>{"A", "B"}));

    // Damage in the second row group: the rows before it are committed, yet the conversion fails.
    std::string bytes = a.montar();
    const std::string valor = plain_bytes("BH");
    const std::size_t at = bytes.find(valor);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 4, le32(0x7FFFFFFF));
    const auto feito = abrir_fontes(TipoDaFonte::parquet, gravar_fonte(dir, "d.parquet", bytes), destino, controle);
    ASSERT_FALSE(feito.has_value());
    EXPECT_TRUE(std::holds_alternative<ErroDeFonte::Parquet>(feito.error().v));
    EXPECT_FALSE(feito.error().message().empty());
    EXPECT_FALSE(feito.error().message().starts_with("o arquivo não é um Parquet válido")) << feito.error().message();
    EXPECT_EQ(linhas_do_banco(destino, "SELECT cidade FROM dados"), (std::vector<std::string>{"Rio", "SP"}));
}

TEST(FontesDaConsulta, CancelStopsWithinOneBatchOfRows) {
    ondrel::testing::TempDir dir;
    std::string json = "[";
    for (int i = 0; i < 10000; ++i) json += (i ? ",{\"n\":" : "{\"n\":") + std::to_string(i) + "}";
    json += "]";
    Arquivo p;
    p.linhas_por_grupo = 5000;
    Coluna n;
    n.nome = "n";
    for (int i = 0; i < 10000; ++i) n.valores.emplace_back(plain_i32(i));
    p.colunas = {n};
    const std::pair<TipoDaFonte, std::string> fontes[] = {{TipoDaFonte::json, json}, {TipoDaFonte::parquet, p.montar()}};
    for (const auto& [tipo, bytes] : fontes) {
        ControleDaConsulta controle;
        controle.cancelar->store(true);
        const auto feito = abrir_fontes(tipo, gravar_fonte(dir, "c", bytes), dir / "c.db", controle);
        ASSERT_FALSE(feito.has_value());
        EXPECT_TRUE(feito.error().cancelada());
        EXPECT_EQ(feito.error().message(), "cancelado");
        EXPECT_EQ(controle.progresso->load(), 0U);
    }
}

}  // namespace
}  // namespace ondrel::sheets::consulta
