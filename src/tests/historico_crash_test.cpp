// The version history across processes: killed at any instant it loses nothing and leaves no
// version that does not restore, and two processes registering in the same millisecond keep
// both versions.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "core/fs/atomic_write.hpp"
#include "src/historico_de_versoes/retencao.hpp"
#include "src/historico_de_versoes/versoes.hpp"
#include "src/tests/historico_fixture.hpp"

namespace ondrel::app::historico {
namespace {

using testing::Historico;

// Forks a child that runs `corpo` and ends without running destructors (the parent owns the
// temporary folders).
template <class F>
pid_t em_filho(F corpo) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        corpo();
        std::_Exit(0);
    }
    return pid;
}

int esperar(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST(HistoricoProcessos, TwoProcessesRegisteringInTheSameMillisecondKeepBothVersions) {
    Historico h;
    const fs::path doc = h.docs / "a.docx";
    for (int rodada = 0; rodada < 20; ++rodada) {
        const std::int64_t agora = 1'000'000 + rodada;
        const std::string um = "um " + std::to_string(rodada);
        const std::string dois = "dois " + std::to_string(rodada);
        testing::escrever(doc, um);
        auto primeira = copiar_antes_do_save(h.armazem, doc, Motivo::Save, agora, {});
        testing::escrever(doc, dois);
        auto segunda = copiar_antes_do_save(h.armazem, doc, Motivo::Save, agora, {});
        ASSERT_TRUE(primeira && segunda);

        int largada[2];
        ASSERT_EQ(::pipe(largada), 0);
        std::vector<pid_t> filhos;
        for (auto* copia : {&*primeira, &*segunda}) {
            filhos.push_back(em_filho([&, copia] {
                ::close(largada[1]);
                char c;
                (void)::read(largada[0], &c, 1);  // both start together
                auto banco = abrir_banco(h.dados);
                if (!banco) std::_Exit(2);
                auto registro = registrar_versao(*banco, std::move(std::get<Captura>(*copia)), std::nullopt);
                if (!registro) std::fprintf(stderr, "registro: %s\n", registro.error().c_str());
                std::_Exit(registro && registro->tipo == ResultadoDoRegistro::Tipo::Registrada ? 0 : 3);
            }));
        }
        ::close(largada[0]);
        ::close(largada[1]);  // end of file releases both
        for (const pid_t filho : filhos) EXPECT_EQ(esperar(filho), 0);
        // The parent's copies were registered by the children: forget them without removing anything.
        std::get<Captura>(*primeira).temporario.clear();
        std::get<Captura>(*segunda).temporario.clear();

        auto versoes = listar_versoes(h.banco, doc);
        ASSERT_TRUE(versoes);
        std::multiset<std::string> conteudos;
        for (const VersaoListada& v : *versoes) {
            if (v.criado_em == agora) conteudos.insert(*ler_bytes_da_versao(h.banco, h.armazem, v.id));
        }
        EXPECT_EQ(conteudos, (std::multiset<std::string>{um, dois})) << "rodada " << rodada;
    }
}

TEST(HistoricoProcessos, AProcessKilledAtAnyInstantLosesNothing) {
    Historico h;
    std::vector<std::string> variantes;
    for (int i = 0; i < 6; ++i) variantes.push_back(testing::ruido(20'000 + 30'000 * i, 100 + i));
    const std::set<std::string> possiveis(variantes.begin(), variantes.end());
    const std::vector<fs::path> docs = {h.docs / "a.docx", h.docs / "b.xlsx"};
    for (const fs::path& doc : docs) testing::escrever(doc, variantes[0]);

    std::mt19937_64 sorteio(20261217);
    const std::int64_t agora_real = agora_em_ms();
    constexpr int kRodadas = 200;
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        const std::uint64_t semente = sorteio();
        const pid_t filho = em_filho([&] {
            std::mt19937_64 acaso(semente);
            auto banco = abrir_banco(h.dados);
            if (!banco) std::_Exit(2);
            const ContextoDoHistorico contexto{h.dados, false};
            for (;;) {
                const fs::path& doc = docs[acaso() % docs.size()];
                const std::uint64_t passo = acaso() % 20;
                const std::int64_t quando = agora_real - static_cast<std::int64_t>(acaso() % (200ULL * 86'400'000));
                if (passo < 12) {
                    const std::string& novo = variantes[acaso() % variantes.size()];
                    (void)salvar_com_historico(contexto, doc, [&]() -> std::expected<void, std::string> {
                        auto gravado = ondrel::fs::write_file_atomically(doc, novo);
                        if (!gravado) return std::unexpected(gravado.error().message());
                        return {};
                    }, quando);
                } else if (passo < 16) {
                    auto versoes = listar_versoes(*banco, doc);
                    if (versoes && !versoes->empty()) {
                        const auto& v = (*versoes)[acaso() % versoes->size()];
                        (void)restaurar_versao(*banco, h.armazem, v.id, doc, agora_real, {});
                    }
                } else if (passo < 19) {
                    (void)aplicar_retencao(*banco, h.armazem, agora_real, 400'000);
                } else {
                    (void)apagar_versoes_do_documento(*banco, h.armazem, doc);
                }
            }
        });
        std::this_thread::sleep_for(std::chrono::microseconds(2'000 + sorteio() % 30'000));
        ::kill(filho, SIGKILL);
        esperar(filho);

        // A fresh connection, as the next start of the application would open.
        auto banco = abrir_banco(h.dados);
        ASSERT_TRUE(banco) << banco.error();
        for (const fs::path& doc : docs) {
            EXPECT_TRUE(possiveis.contains(testing::ler(doc))) << "rodada " << rodada << ": " << doc << " incompleto";
            auto versoes = listar_versoes(*banco, doc);
            ASSERT_TRUE(versoes) << versoes.error();
            for (const VersaoListada& v : *versoes) {
                auto bytes = ler_bytes_da_versao(*banco, h.armazem, v.id);
                ASSERT_TRUE(bytes) << "rodada " << rodada << ": " << bytes.error();
                EXPECT_TRUE(possiveis.contains(*bytes));
                EXPECT_EQ(bytes->size(), v.bytes);
            }
        }
    }

    // One retention with no grace leaves nothing that no row references.
    auto banco = abrir_banco(h.dados);
    ASSERT_TRUE(banco);
    ASSERT_TRUE(aplicar_retencao(*banco, h.armazem, agora_em_ms(), 400'000, std::chrono::milliseconds(-1)));
    auto linhas = ler_linhas(*banco, h.armazem);
    ASSERT_TRUE(linhas);
    std::set<std::string> blocos_vivos;
    std::set<fs::path> manifestos_vivos;
    for (const LinhaDeVersao& l : *linhas) {
        manifestos_vivos.insert(h.armazem / l.id_documento / l.nome_do_arquivo);
        for (const RefDeBloco& b : l.blocos) blocos_vivos.insert(b.sha256);
    }
    for (const auto& e : fs::recursive_directory_iterator(h.armazem)) {
        // The lock and the sweep marker sit in the store itself.
        if (!e.is_regular_file() || e.path().parent_path() == h.armazem) continue;
        if (e.path().parent_path().parent_path() == pasta_dos_blocos(h.armazem)) {
            EXPECT_TRUE(blocos_vivos.contains(e.path().filename().string())) << "bloco órfão " << e.path();
        } else {
            EXPECT_TRUE(manifestos_vivos.contains(e.path())) << "arquivo órfão " << e.path();
        }
    }
}

}  // namespace
}  // namespace ondrel::app::historico
