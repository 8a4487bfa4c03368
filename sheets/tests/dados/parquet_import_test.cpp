#include "sheets/parquet_import.hpp"

#include "core/tests/temp_dir.hpp"
#include "sheets/tests/dados/parquet_builder.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace ondrel::sheets {
namespace {

using namespace parquet::teste;
using parquet::ValorThrift;

std::filesystem::path gravar(const testing::TempDir& dir, const std::string& bytes) {
    const auto p = dir / "t.parquet";
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

Coluna coluna(std::string nome, std::int32_t fisico, std::vector<std::optional<std::string>> valores) {
    Coluna c;
    c.nome = std::move(nome);
    c.fisico = fisico;
    c.valores = std::move(valores);
    return c;
}

Coluna inteiros(std::string nome, std::size_t n) {
    Coluna c = coluna(std::move(nome), 1, {});
    for (std::size_t k = 0; k < n; ++k) c.valores.emplace_back(plain_i32(static_cast<std::int32_t>(k)));
    return c;
}

// A file with every flat kind, nulls included, in two row groups.
Arquivo arquivo_misto() {
    Arquivo a;
    a.linhas_por_grupo = 2;
    Coluna id = inteiros("id", 3);
    Coluna nome = coluna("nome", 6, {plain_bytes("Ana"), std::nullopt, plain_bytes("Bia")});
    nome.convertido = 0;
    Coluna cidade = coluna("cidade", 6, {plain_bytes("Rio"), plain_bytes("Rio"), plain_bytes("SP")});
    cidade.logico = S({{1, S({})}});
    cidade.dicionario = true;
    // A required timestamp in milliseconds.
    Coluna quando = coluna("quando", 2, {plain_i64(-1), plain_i64(0), plain_i64(86400000)});
    quando.repeticao = 0;
    quando.logico = S({{8, S({{2, S({{1, S({})}})}})}});
    Coluna bruto = coluna("bruto", 6, {plain_bytes("xyz"), plain_bytes(""), std::nullopt});
    Coluna preco = coluna("preco", 1, {plain_i32(-5), plain_i32(1234), std::nullopt});
    preco.convertido = 5;
    a.colunas = {id, nome, cidade, quando, bruto, preco};
    return a;
}

TEST(ParquetImport, LeColunasPlanasDeTodosOsTiposEmVariosGrupos) {
    for (const auto& [codec, v2] : std::vector<std::pair<std::int32_t, bool>>{{0, false}, {1, false}, {2, false}, {6, false}, {0, true}, {1, true}}) {
        testing::TempDir dir;
        Arquivo a = arquivo_misto();
        a.paginas_v2 = v2;
        a.colunas[5].logico = S({{5, S({{1, I32(2)}, {2, I32(9)}})}});
        a.codec = codec;
        auto r = parquet_to_sheet(gravar(dir, a.montar()), "", kLinhasDeDadosParquet);
        ASSERT_TRUE(r.has_value()) << r.error().mensagem();
        EXPECT_EQ(r->sheet.name, "Parquet");
        EXPECT_EQ(r->sheet.max_col, 6U);
        EXPECT_EQ(r->total_de_linhas, 3U);
        EXPECT_TRUE(r->avisos.empty());
        const std::vector<std::optional<TipoDaColuna>> tipos = {TipoDaColuna::inteiro, TipoDaColuna::texto, TipoDaColuna::texto,
                                                                TipoDaColuna::data,    TipoDaColuna::texto, TipoDaColuna::numero};
        EXPECT_EQ(r->tipos, tipos);
        const auto& linhas = r->sheet.rows.get();
        ASSERT_EQ(linhas.size(), 4U);
        const std::vector<std::vector<CellValue>> esperado = {
            {CellValue::string("id"), CellValue::string("nome"), CellValue::string("cidade"), CellValue::string("quando"), CellValue::string("bruto"), CellValue::string("preco")},
            {CellValue::number(0), CellValue::string("Ana"), CellValue::string("Rio"), CellValue::datetime("1969-12-31T23:59:59"), CellValue::string("Binário (3 bytes)"), CellValue::number(-0.05)},
            {CellValue::number(1), CellValue::empty(), CellValue::string("Rio"), CellValue::datetime("1970-01-01T00:00:00"), CellValue::string("Binário (0 bytes)"), CellValue::number(12.34)},
            {CellValue::number(2), CellValue::string("Bia"), CellValue::string("SP"), CellValue::datetime("1970-01-02T00:00:00"), CellValue::empty(), CellValue::empty()},
        };
        for (std::size_t l = 0; l < esperado.size(); ++l) {
            ASSERT_EQ(linhas[l].cells.size(), esperado[l].size()) << "linha " << l;
            for (std::size_t c = 0; c < esperado[l].size(); ++c) EXPECT_EQ(linhas[l].cells[c].value, esperado[l][c]) << "codec " << codec << " v2 " << v2 << " linha " << l << " coluna " << c;
        }
    }
}

TEST(ParquetImport, LimiteDeLinhasEAvisoAcimaDaGrade) {
    struct Caso {
        std::size_t linhas;
        std::uint64_t limite;
        std::optional<std::int64_t> declarado;
        std::size_t linhas_na_aba;
        bool aviso;
    };
    const std::vector<Caso> casos = {
        {25, 10, std::nullopt, 11, true},
        {10, 10, std::nullopt, 11, false},
        {0, 10, std::nullopt, 1, false},
        {3, 10, -4, 4, false},  // a negative count reads as 0
    };
    for (const Caso& c : casos) {
        testing::TempDir dir;
        Arquivo a;
        a.linhas_por_grupo = 7;
        a.colunas = {inteiros("n", c.linhas)};
        a.total_declarado = c.declarado;
        auto r = parquet_to_sheet(gravar(dir, a.montar()), "Dados", c.limite);
        ASSERT_TRUE(r.has_value()) << r.error().mensagem();
        EXPECT_EQ(r->sheet.name, "Dados");
        EXPECT_EQ(r->sheet.rows.get().size(), c.linhas_na_aba) << c.linhas;
        const std::uint64_t total = c.declarado ? 0 : c.linhas;
        EXPECT_EQ(r->total_de_linhas, total);
        if (c.aviso) {
            EXPECT_EQ(r->avisos, (std::vector<AvisoDeImportacao>{AvisoAcimaDaGrade{total, c.limite}}));
        } else {
            EXPECT_TRUE(r->avisos.empty()) << c.linhas;
        }
        const auto& ultima = r->sheet.rows.get().back();
        if (c.linhas_na_aba > 1) {
            EXPECT_EQ(ultima.cells[0].value, CellValue::number(static_cast<double>(c.linhas_na_aba - 2)));
        }
    }
}

ValorThrift elemento(const char* nome, std::int32_t repeticao, std::optional<std::int32_t> fisico, std::optional<std::int32_t> filhos,
                     std::optional<std::int32_t> convertido = std::nullopt) {
    std::vector<std::pair<std::int16_t, ValorThrift>> e;
    if (fisico) e.emplace_back(1, I32(*fisico));
    e.emplace_back(3, I32(repeticao));
    e.emplace_back(4, Bin(nome));
    if (filhos) e.emplace_back(5, I32(*filhos));
    if (convertido) e.emplace_back(6, I32(*convertido));
    return S(std::move(e));
}

Coluna aninhada(std::string nome, std::int32_t fisico, std::uint32_t max_rep, std::uint32_t max_def,
                std::vector<std::pair<std::uint32_t, std::uint32_t>> niveis, std::vector<std::optional<std::string>> valores) {
    Coluna c = coluna(std::move(nome), fisico, std::move(valores));
    c.max_rep = max_rep;
    c.max_def = max_def;
    c.niveis = std::move(niveis);
    return c;
}

TEST(ParquetImport, ColunasAninhadasViramTextoComNulosEmCadaNivel) {
    for (const auto& [codec, v2] : std::vector<std::pair<std::int32_t, bool>>{{0, false}, {1, false}, {6, true}}) {
        testing::TempDir dir;
        Arquivo a;
        a.codec = codec;
        a.paginas_v2 = v2;
        a.registros = 3;
        a.esquema_proprio = std::vector<ValorThrift>{
            S({{4, Bin("schema")}, {5, I32(4)}}),
            elemento("tags", 1, std::nullopt, 1, 3),
            elemento("list", 2, std::nullopt, 1),
            elemento("element", 1, 6, std::nullopt, 0),
            elemento("ponto", 1, std::nullopt, 2),
            elemento("x", 0, 1, std::nullopt),
            elemento("y", 1, 1, std::nullopt),
            elemento("attrs", 1, std::nullopt, 1, 1),
            elemento("key_value", 2, std::nullopt, 2),
            elemento("key", 0, 6, std::nullopt, 0),
            elemento("value", 1, 1, std::nullopt),
            elemento("numeros", 2, 1, std::nullopt),
        };
        a.colunas = {
            aninhada("element", 6, 1, 3, {{0, 3}, {1, 2}, {0, 0}, {0, 1}}, {plain_bytes("a")}),
            aninhada("x", 1, 0, 1, {{0, 1}, {0, 0}, {0, 1}}, {plain_i32(1), plain_i32(3)}),
            aninhada("y", 1, 0, 2, {{0, 1}, {0, 0}, {0, 2}}, {plain_i32(4)}),
            aninhada("key", 6, 1, 2, {{0, 2}, {0, 1}, {0, 0}}, {plain_bytes("k")}),
            aninhada("value", 1, 1, 3, {{0, 3}, {0, 1}, {0, 0}}, {plain_i32(2)}),
            aninhada("numeros", 1, 1, 1, {{0, 1}, {1, 1}, {0, 0}, {0, 1}}, {plain_i32(1), plain_i32(2), plain_i32(5)}),
        };
        auto r = parquet_to_sheet(gravar(dir, a.montar()), "", kLinhasDeDadosParquet);
        ASSERT_TRUE(r.has_value()) << r.error().mensagem();
        const std::vector<std::optional<TipoDaColuna>> tipos = {TipoDaColuna::texto, TipoDaColuna::texto, TipoDaColuna::texto, TipoDaColuna::inteiro};
        EXPECT_EQ(r->tipos, tipos);
        const auto t = [](const char* s) { return CellValue::string(s); };
        const std::vector<std::vector<CellValue>> esperado = {
            {t("tags"), t("ponto"), t("attrs"), t("numeros")},
            {t("[\"a\", null]"), t("{x: 1, y: null}"), t("{\"k\" -> 2}"), t("[1, 2]")},
            {CellValue::empty(), CellValue::empty(), t("{}"), t("[]")},
            {t("[]"), t("{x: 3, y: 4}"), CellValue::empty(), t("[5]")},
        };
        const auto& linhas = r->sheet.rows.get();
        ASSERT_EQ(linhas.size(), esperado.size());
        for (std::size_t l = 0; l < esperado.size(); ++l) {
            for (std::size_t c = 0; c < esperado[l].size(); ++c) EXPECT_EQ(linhas[l].cells[c].value, esperado[l][c]) << "linha " << l << " coluna " << c;
        }
    }
}

// Every byte of a valid file (flat and nested columns, dictionary pages) overwritten in turn:
// each import ends in a sheet or an "invalido" error, never a crash or an exception.
TEST(ParquetImport, QualquerByteDanificadoDaSheetOuErro) {
    testing::TempDir dir;
    const std::string bom = arquivo_misto().montar();
    for (std::size_t pos = 0; pos < bom.size(); ++pos) {
        for (const char troca : {'\0', '\xFF'}) {
            std::string ruim = bom;
            ruim[pos] = troca;
            const auto r = parquet_to_sheet(gravar(dir, ruim), "", 100);
            if (!r) {
                EXPECT_EQ(r.error().codigo(), "invalido") << pos;
            } else {
                EXPECT_LE(r->sheet.rows.get().size(), 101U) << pos;
            }
        }
    }
}

TEST(ParquetImport, ArquivosRuinsDaoErroSemAba) {
    testing::TempDir dir;
    const std::string bom = arquivo_misto().montar();
    struct Caso {
        const char* nome;
        std::string bytes;
        std::string trecho;  // part of the message
    };
    std::string rodape_enorme = bom;
    rodape_enorme.replace(rodape_enorme.size() - 8, 4, le32(0xFFFFFF));
    std::uint32_t tamanho_do_rodape = 0;
    std::memcpy(&tamanho_do_rodape, bom.data() + bom.size() - 8, 4);
    const std::string rodape_cortado = bom.substr(0, bom.size() - 8 - 10) + le32(tamanho_do_rodape - 10) + "PAR1";
    std::string criptografado = bom;
    criptografado.replace(criptografado.size() - 4, 4, "PARE");
    std::string pagina_ruim = bom;
    pagina_ruim[5] = '\x7F';  // the first page header's size field
    Arquivo sem_colunas;
    std::string raiz_primitiva = "PAR1" + thrift(S({{1, I32(1)}, {2, L({S({{1, I32(1)}, {4, Bin("x")}})})}, {3, I64(0)}}));
    raiz_primitiva += le32(static_cast<std::uint32_t>(raiz_primitiva.size() - 4)) + "PAR1";
    Arquivo grupo_vazio;
    grupo_vazio.esquema_proprio = std::vector<ValorThrift>{S({{4, Bin("schema")}, {5, I32(1)}}), elemento("g", 1, std::nullopt, 0)};
    Arquivo lzo = arquivo_misto();
    lzo.codec = 3;
    Arquivo indice_fora;
    indice_fora.colunas = {coluna("d", 6, {plain_bytes("a")})};
    indice_fora.colunas[0].dicionario = true;
    std::string indice_ruim = indice_fora.montar();
    // The only index (0, bit-packed at width 4) becomes 5 with a one-value dictionary.
    const std::size_t pos = indice_ruim.find(std::string("\4\3", 2));
    ASSERT_NE(pos, std::string::npos);
    std::string largura_ruim = indice_ruim;
    largura_ruim[pos] = '\x28';
    indice_ruim[pos + 2] = '\5';
    const std::vector<Caso> casos = {
        {"texto", "isto não é um parquet, é um texto", "PAR1"},
        {"pequeno", "PAR1", "o arquivo tem 4 bytes"},
        {"rodapé maior que o arquivo", rodape_enorme, "o rodapé declara"},
        {"rodapé cortado", rodape_cortado, "rodapé danificado: metadados Thrift truncados"},
        {"criptografado", criptografado, "criptografado"},
        {"página danificada", pagina_ruim, "coluna \"id\""},
        {"raiz sem grupo", raiz_primitiva, "o arquivo Parquet não tem colunas"},
        {"codec recusado", lzo.montar(), "LZO"},
        {"grupo sem campos", grupo_vazio.montar(), "o grupo \"g\" não tem campos"},
        {"índice fora do dicionário", indice_ruim, "fora do dicionário"},
        {"largura de bits acima de 32", largura_ruim, "largura de bits 40 acima de 32"},
    };
    for (const Caso& c : casos) {
        auto r = parquet_to_sheet(gravar(dir, c.bytes), "", kLinhasDeDadosParquet);
        ASSERT_FALSE(r.has_value()) << c.nome;
        EXPECT_EQ(r.error().codigo(), "invalido") << c.nome;
        EXPECT_NE(r.error().mensagem().find(c.trecho), std::string::npos) << c.nome << ": " << r.error().mensagem();
    }
    auto ausente = parquet_to_sheet(dir / "nao-existe.parquet", "", 10);
    ASSERT_FALSE(ausente.has_value());
    EXPECT_EQ(ausente.error().codigo(), "io");
    EXPECT_FALSE(ausente.error().mensagem().empty());
}

}  // namespace
}  // namespace ondrel::sheets
