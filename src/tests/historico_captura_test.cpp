// Versions taken around saves: what is kept, what is skipped, names, failures and refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include "src/historico_de_versoes/versoes.hpp"
#include "src/tests/historico_fixture.hpp"

namespace ondrel::app::historico {
namespace {

using testing::Historico;

std::vector<std::string> conteudos(Historico& h, const fs::path& doc) {
    std::vector<std::string> lista;
    auto versoes = listar_versoes(h.banco, doc);
    EXPECT_TRUE(versoes);
    for (const VersaoListada& v : *versoes) lista.push_back(*ler_bytes_da_versao(h.banco, h.armazem, v.id));
    return lista;  // newest first
}

TEST(HistoricoCaptura, TheFileOnDiskBeforeEachSaveIsKeptUnlessNothingChanged) {
    Historico h;
    const fs::path doc = h.docs / "a.docx";
    ASSERT_TRUE(h.salvar(doc, "A", 1'000));  // a new document: nothing to keep
    EXPECT_EQ(h.linhas(), 0);
    ASSERT_TRUE(h.salvar(doc, "A", 2'000));  // the same bytes again
    EXPECT_EQ(h.linhas(), 0);
    ASSERT_TRUE(h.salvar(doc, "B", 3'000));
    ASSERT_TRUE(h.salvar(doc, "A", 4'000));
    ASSERT_TRUE(h.salvar(doc, "B", 5'000));
    // Only the newest version counts as a duplicate: A, B and A are all kept.
    EXPECT_EQ(conteudos(h, doc), (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_EQ(h.nomes_na_pasta(doc), (std::vector<std::string>{"3000.docx.versao", "4000.docx.versao", "5000.docx.versao"}));
}

TEST(HistoricoCaptura, AFilePutBackByHandEqualToTheNewestVersionIsNotStoredAgain) {
    Historico h;
    const fs::path doc = h.docs / "a.docx";
    testing::escrever(doc, "A");
    ASSERT_TRUE(h.salvar(doc, "B", 1'000));
    testing::escrever(doc, "A");
    ASSERT_TRUE(h.salvar(doc, "C", 2'000));
    EXPECT_EQ(conteudos(h, doc), (std::vector<std::string>{"A"}));
}

TEST(HistoricoCaptura, NamesWithoutExtensionAndTwoVersionsInOneMillisecond) {
    Historico h;
    const fs::path doc = h.docs / "notas";
    testing::escrever(doc, "1");
    ASSERT_TRUE(h.salvar(doc, "2", 7'000));
    ASSERT_TRUE(h.salvar(doc, "3", 7'000));
    EXPECT_EQ(h.nomes_na_pasta(doc), (std::vector<std::string>{"7000-1.versao", "7000.versao"}));
    EXPECT_EQ(conteudos(h, doc), (std::vector<std::string>{"2", "1"}));
}

TEST(HistoricoCaptura, SkippedFilesTellWhy) {
    Historico h;
    const fs::path grande = h.docs / "grande.bin";
    testing::escrever(grande, "");
    fs::resize_file(grande, 209'715'201);  // sparse: nothing is read before the size check
    fs::create_directories(h.docs / "pasta");
    testing::escrever(h.armazem / "dentro.docx", "x");
    ConfiguracaoDoHistorico desligado;
    desligado.ligado = false;

    struct Caso {
        fs::path caminho;
        ConfiguracaoDoHistorico configuracao;
        std::string pulo;
    };
    const std::vector<Caso> casos = {
        {grande, {}, "Grande { bytes: 209715201, limite: 209715200 }"},
        {h.docs / "nao-existe.docx", {}, "NaoExiste"},
        {h.docs / "pasta", {}, "NaoExiste"},
        {h.armazem / "dentro.docx", {}, "DentroDoHistorico"},
        {h.docs / "qualquer.docx", desligado, "Desligado"},
    };
    for (const Caso& c : casos) {
        auto copia = copiar_antes_do_save(h.armazem, c.caminho, Motivo::Save, 1, c.configuracao);
        ASSERT_TRUE(copia) << copia.error();
        const auto* pulo = std::get_if<Pulo>(&*copia);
        ASSERT_NE(pulo, nullptr) << c.caminho;
        EXPECT_EQ(pulo->texto_de_depuracao(), c.pulo);
    }
}

TEST(HistoricoCaptura, AFailedSaveLeavesNoTemporaryAndNoRow) {
    Historico h;
    const fs::path doc = h.docs / "a.docx";
    testing::escrever(doc, "antes");
    auto falhou = salvar_com_historico(h.contexto, doc, []() -> std::expected<void, std::string> {
        return std::unexpected(std::string("disco cheio"));
    }, 1'000);
    EXPECT_EQ(testing::erro_de(falhou), "disco cheio");
    EXPECT_EQ(h.linhas(), 0);
    EXPECT_TRUE(h.nomes_na_pasta(doc).empty());
    EXPECT_EQ(testing::ler(doc), "antes");
}

TEST(HistoricoCaptura, SavesOverAnOpenedOldVersionAreRefusedEvenWithoutHistoryOrDatabase) {
    Historico h;
    const fs::path doc = h.docs / "a.docx";
    testing::escrever(doc, "1");
    ASSERT_TRUE(h.salvar(doc, "2", 1'000));
    auto versoes = listar_versoes(h.banco, doc);
    ASSERT_TRUE(versoes && versoes->size() == 1);
    auto aberta = abrir_versao(h.banco, h.armazem, (*versoes)[0].id, "rev", 2'000);
    ASSERT_TRUE(aberta) << aberta.error();

    ASSERT_TRUE(gravar_configuracao_do_historico(h.banco, false, std::nullopt));
    EXPECT_EQ(testing::erro_de(h.salvar(*aberta, "editado", 3'000)), "versao_somente_leitura");
    EXPECT_EQ(testing::ler(*aberta), "1");
    // Off: saves go through and keep nothing.
    ASSERT_TRUE(h.salvar(doc, "3", 4'000));
    EXPECT_EQ(h.linhas(), 1);

    // A database that cannot be opened: the refusal stands, other saves go on without versions.
    Historico sem_banco;
    fs::remove(sem_banco.dados / "db.sqlite");
    fs::create_directories(sem_banco.dados / "db.sqlite");
    EXPECT_EQ(testing::erro_de(sem_banco.salvar(sem_banco.armazem / "_abertas" / "1" / "x.docx", "x", 1)),
              "versao_somente_leitura");
    const fs::path outro = sem_banco.docs / "b.docx";
    testing::escrever(outro, "velho");
    EXPECT_TRUE(sem_banco.salvar(outro, "novo", 1));
    EXPECT_EQ(testing::ler(outro), "novo");
    // A sibling folder named like the opened copies is an ordinary place.
    EXPECT_TRUE(h.salvar(h.armazem.parent_path() / "_abertas_x" / "c.docx", "c", 5'000));
}

}  // namespace
}  // namespace ondrel::app::historico
