// The block store: cut points, manifests, deduplication between versions and damaged blocks.
#include <gtest/gtest.h>

#include <set>

#include "src/historico_de_versoes/blocos.hpp"
#include "src/historico_de_versoes/versoes.hpp"
#include "src/tests/historico_fixture.hpp"

namespace ondrel::app::historico {
namespace {

using testing::Historico;
using testing::ruido;

std::vector<std::size_t> cortes(std::string_view bytes) {
    std::vector<std::size_t> posicoes;
    const auto* dados = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t inicio = 0; inicio < bytes.size();) {
        const std::size_t tamanho = proximo_corte({dados + inicio, bytes.size() - inicio});
        EXPECT_GT(tamanho, 0u);
        EXPECT_LE(tamanho, kBlocoMaximo);
        posicoes.push_back(inicio);
        inicio += tamanho;
    }
    return posicoes;
}

// A ZIP local header for a stored entry of `tamanho` bytes named `nome`.
std::string cabecalho_local(std::string_view nome, std::size_t tamanho, std::uint16_t hora) {
    std::string h = {'P', 'K', 3, 4, 20, 0, 0, 0, 0, 0};
    h += static_cast<char>(hora & 0xFF);
    h += static_cast<char>(hora >> 8);
    h.append(2, '\0');               // date
    h.append(4, '\x11');             // crc
    for (int i = 0; i < 2; ++i) {    // sizes
        for (int b = 0; b < 4; ++b) h += static_cast<char>((tamanho >> (8 * b)) & 0xFF);
    }
    h += static_cast<char>(nome.size());
    h += '\0';
    h.append(2, '\0');  // no extra field
    return h + std::string(nome);
}

struct Pacote {
    std::string bytes;
    std::vector<std::size_t> cabecalhos;
    std::vector<std::size_t> dados;
};

Pacote pacote(const std::vector<std::pair<std::string, std::string>>& entradas, std::uint16_t hora) {
    Pacote p;
    for (const auto& [nome, conteudo] : entradas) {
        p.cabecalhos.push_back(p.bytes.size());
        p.bytes += cabecalho_local(nome, conteudo.size(), hora);
        p.dados.push_back(p.bytes.size());
        p.bytes += conteudo;
    }
    p.bytes += "PK\x01\x02 central directory";
    return p;
}

TEST(HistoricoBlocos, EveryLocalHeaderAndEveryEntrysDataStartABlock) {
    const Pacote p = pacote({{"word/document.xml", ruido(300'000, 1)},
                             {"a.png", ruido(5'000, 2)},
                             {"b.png", ruido(700'000, 3)}},
                            0x1234);
    const auto posicoes = cortes(p.bytes);
    const std::set<std::size_t> conjunto(posicoes.begin(), posicoes.end());
    for (const std::size_t c : p.cabecalhos) EXPECT_TRUE(conjunto.contains(c)) << c;
    for (const std::size_t d : p.dados) EXPECT_TRUE(conjunto.contains(d)) << d;
}

TEST(HistoricoBlocos, CutsFollowTheContentSoAnInsertionMovesOnlyTheBlocksAroundIt) {
    const std::string antes = ruido(4 << 20, 7);
    std::string depois = antes;
    depois.insert(1 << 20, "dez bytes!");
    const auto a = cortes(antes);
    const auto d = cortes(depois);
    std::set<std::size_t> deslocados;
    for (const std::size_t c : a) deslocados.insert(c >= (1 << 20) ? c + 10 : c);
    std::size_t comuns = 0;
    for (const std::size_t c : d) comuns += deslocados.contains(c) ? 1 : 0;
    EXPECT_GE(comuns + 3, d.size());
    // About 64 KiB on average.
    EXPECT_GT(a.size(), (4u << 20) / (128u << 10));
    EXPECT_LT(a.size(), (4u << 20) / (32u << 10));
}

TEST(HistoricoBlocos, ManifestsRoundTripAndAnythingElseIsRefused) {
    const Manifesto m{70'000, std::string(64, 'a'), {{std::string(64, 'b'), 65'536, 900}, {std::string(64, 'c'), 4'464, 80}}};
    const std::string texto = texto_do_manifesto(m);
    ASSERT_EQ(ler_texto_do_manifesto(texto), m);

    const std::string b = std::string(64, 'b');
    const std::vector<std::string> recusados = {
        "",
        "ondrel-versao 2\nbytes 0\nsha256 " + std::string(64, 'a') + "\n",
        "ondrel-versao 1\nbytes 1\nsha256 " + std::string(64, 'a') + "\n",                          // sizes do not add up
        "ondrel-versao 1\nbytes 5\nsha256 " + std::string(64, 'A') + "\nbloco " + b + " 5 9\n",     // upper-case hex
        "ondrel-versao 1\nbytes 5\nsha256 " + std::string(64, 'a') + "\nbloco " + b + " 5 9",       // cut short
        "ondrel-versao 1\nbytes 0\nsha256 " + std::string(64, 'a') + "\nbloco " + b + " 0 9\n",     // empty block
        "ondrel-versao 1\nbytes 300000\nsha256 " + std::string(64, 'a') + "\nbloco " + b + " 300000 9\n",
        "ondrel-versao 1\nbytes 5\nsha256 " + std::string(64, 'a') + "\nbloco ../../x 5 9\n",
        texto.substr(0, texto.size() - 1),
    };
    for (const std::string& r : recusados) EXPECT_FALSE(ler_texto_do_manifesto(r)) << r;
}

TEST(HistoricoBlocos, AnEditedPackageStoresLittleMoreThanTheEntryThatChanged) {
    Historico h;
    const fs::path doc = h.docs / "grande.docx";
    std::vector<std::pair<std::string, std::string>> entradas = {{"word/document.xml", ruido(200'000, 10)}};
    for (int i = 0; i < 8; ++i) entradas.emplace_back("word/media/image" + std::to_string(i) + ".png", ruido(400'000, 20 + i));
    testing::escrever(doc, pacote(entradas, 1).bytes);
    ASSERT_TRUE(h.salvar(doc, "x", 1'000));  // stores the package
    auto primeiro = tamanho_do_historico(h.banco, h.armazem);
    ASSERT_TRUE(primeiro);

    entradas[0].second = ruido(200'010, 11);  // one paragraph more; every header gets a new time
    testing::escrever(doc, pacote(entradas, 2).bytes);
    ASSERT_TRUE(h.salvar(doc, "y", 2'000));
    auto segundo = tamanho_do_historico(h.banco, h.armazem);
    ASSERT_TRUE(segundo);
    EXPECT_GT(*primeiro, 3'000'000u);
    EXPECT_LT(*segundo - *primeiro, 300'000u) << *primeiro << " -> " << *segundo;
    EXPECT_EQ(h.linhas(), 2);
}

TEST(HistoricoBlocos, ADamagedBlockIsReportedAsACorruptVersion) {
    Historico h;
    const fs::path doc = h.docs / "a.txt";
    testing::escrever(doc, ruido(100'000, 5));
    ASSERT_TRUE(h.salvar(doc, "novo", 1'000));
    auto versoes = listar_versoes(h.banco, doc);
    ASSERT_TRUE(versoes);
    ASSERT_EQ(versoes->size(), 1u);
    const std::int64_t id = (*versoes)[0].id;
    EXPECT_EQ(ler_bytes_da_versao(h.banco, h.armazem, id), ruido(100'000, 5));

    for (const auto& e : fs::recursive_directory_iterator(pasta_dos_blocos(h.armazem))) {
        if (!e.is_regular_file()) continue;
        std::string quadro = testing::ler(e.path());
        quadro[quadro.size() / 2] ^= 0x55;
        testing::escrever(e.path(), quadro);
    }
    EXPECT_EQ(testing::erro_de(ler_bytes_da_versao(h.banco, h.armazem, id)), "a versão " + std::to_string(id) + " está corrompida");
    auto aberta = abrir_versao(h.banco, h.armazem, id, "x", 2'000);
    EXPECT_EQ(testing::erro_de(aberta), "a versão " + std::to_string(id) + " está corrompida");
}

}  // namespace
}  // namespace ondrel::app::historico
