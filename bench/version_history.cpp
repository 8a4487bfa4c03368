// The version history on a large document: a 48 MB .docx with 30 pictures, written by
// python-docx, then ten one-paragraph edits saved in turn. Beside each figure, the peer doing the
// same job in the same run: zstd --patch-from for the growth per version, tar through
// zstd -19 --long=27 for the whole store, sha256sum for a capture of content stored before, and
// zstd -d of a zstd -3 copy followed by sync for a restore.
//
//   build/release/bench/bench_version_history [DOCS_DIR]
//
// DOCS_DIR holds v00.docx .. v10.docx (made by bench/version_history_make_docs.py when absent).
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/fs/atomic_write.hpp"
#include "src/historico_de_versoes/captura.hpp"
#include "src/historico_de_versoes/retencao.hpp"
#include "src/historico_de_versoes/versoes.hpp"

namespace fs = std::filesystem;
namespace h = ondrel::app::historico;

namespace {

std::string ler(const fs::path& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    std::ostringstream texto;
    texto << entrada.rdbuf();
    return texto.str();
}

// The best of `vezes` runs, in milliseconds.
double melhor_ms(int vezes, const std::function<void()>& trabalho) {
    double melhor = 1e300;
    for (int i = 0; i < vezes; ++i) {
        const auto inicio = std::chrono::steady_clock::now();
        trabalho();
        const auto fim = std::chrono::steady_clock::now();
        melhor = std::min(melhor, std::chrono::duration<double, std::milli>(fim - inicio).count());
    }
    return melhor;
}

void executar(const std::string& comando) {
    if (std::system(comando.c_str()) != 0) {
        std::fprintf(stderr, "falhou: %s\n", comando.c_str());
        std::exit(1);
    }
}

std::uintmax_t tamanho(const fs::path& arquivo) { return fs::file_size(arquivo); }

fs::path doc_versao(const fs::path& pasta, int i) { return pasta / fmt::format("v{:02d}.docx", i); }

void salvar(const h::ContextoDoHistorico& contexto, const fs::path& doc, const std::string& bytes, std::int64_t agora) {
    auto salvo = h::salvar_com_historico(contexto, doc, [&]() -> std::expected<void, std::string> {
        auto gravado = ondrel::fs::write_file_atomically(doc, bytes);
        if (!gravado) return std::unexpected(gravado.error().message());
        return {};
    }, agora);
    if (!salvo) {
        std::fprintf(stderr, "save: %s\n", salvo.error().c_str());
        std::exit(1);
    }
}

struct Tempos {
    double captura = 0;
    double restauro = 0;
};

// A capture of content whose blocks are all stored, and a restore of the oldest version, in a
// store holding `versoes` versions.
Tempos medir_com(const fs::path& raiz, const fs::path& docs, int versoes) {
    const fs::path dados = raiz / fmt::format("dados{}", versoes);
    const fs::path doc = raiz / fmt::format("doc{}.docx", versoes);
    const h::ContextoDoHistorico contexto{dados, false};
    fs::copy_file(doc_versao(docs, 0), doc, fs::copy_options::overwrite_existing);
    const std::int64_t agora = h::agora_em_ms();
    for (int i = 1; i <= versoes; ++i) salvar(contexto, doc, ler(doc_versao(docs, i % 11)), agora);
    auto banco = h::abrir_banco(dados);
    const fs::path armazem = h::pasta_do_armazem(dados);
    Tempos tempos;
    tempos.captura = melhor_ms(5, [&] {
        auto copia = h::copiar_antes_do_save(armazem, doc, h::Motivo::Save, agora, {});
        if (!copia) std::exit(1);
    });
    auto lista = h::listar_versoes(*banco, doc);
    const std::int64_t mais_antiga = lista->back().id;
    tempos.restauro = melhor_ms(3, [&] {
        auto restaurada = h::restaurar_versao(*banco, armazem, mais_antiga, doc, agora, {});
        if (!restaurada) {
            std::fprintf(stderr, "restaurar: %s\n", restaurada.error().c_str());
            std::exit(1);
        }
    });
    return tempos;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path raiz = fs::temp_directory_path() / fmt::format("ondrel-bench-versoes-{}", ::getpid());
    fs::create_directories(raiz);
    fs::path docs = argc > 1 ? fs::path(argv[1]) : raiz / "docs";
    if (!fs::exists(doc_versao(docs, 10))) {
        executar(fmt::format("/usr/bin/python3 {}/bench/version_history_make_docs.py {}", ONDREL_SOURCE_DIR, docs.string()));
    }

    // Ten saves: each keeps the state before it.
    const fs::path dados = raiz / "dados";
    const fs::path doc = raiz / "doc.docx";
    const h::ContextoDoHistorico contexto{dados, false};
    fs::copy_file(doc_versao(docs, 0), doc);
    auto banco = h::abrir_banco(dados);
    const fs::path armazem = h::pasta_do_armazem(dados);
    std::vector<std::uint64_t> ocupado;
    double pior_save = 0;
    for (int i = 1; i <= 10; ++i) {
        const std::string bytes = ler(doc_versao(docs, i));
        pior_save = std::max(pior_save, melhor_ms(1, [&] { salvar(contexto, doc, bytes, h::agora_em_ms() + i); }));
        ocupado.push_back(*h::tamanho_do_historico(*banco, armazem));
    }

    std::printf("documento: %.1f MB, 10 edições de um parágrafo\n", tamanho(doc_versao(docs, 0)) / 1e6);
    std::printf("save mais lento com captura: %.0f ms\n\n", pior_save);
    std::printf("%-8s %14s %22s %8s\n", "versão", "crescimento", "zstd --patch-from", "razão");
    for (int i = 1; i < 10; ++i) {
        // The save of v(i+1) stored v(i): its growth is the delta from v(i-1) to v(i).
        const fs::path patch = raiz / "patch.zst";
        executar(fmt::format("zstd -q -f --patch-from={} {} -o {}", doc_versao(docs, i - 1).string(),
                             doc_versao(docs, i).string(), patch.string()));
        const std::uint64_t crescimento = ocupado[i] - ocupado[i - 1];
        std::printf("v%02d      %12llu B %20llu B %8.2f\n", i, static_cast<unsigned long long>(crescimento),
                    static_cast<unsigned long long>(tamanho(patch)), static_cast<double>(crescimento) / tamanho(patch));
    }

    const fs::path tar = raiz / "versoes.tar.zst";
    std::string arquivos;
    for (int i = 0; i < 10; ++i) arquivos += " " + doc_versao(docs, i).filename().string();
    executar(fmt::format("tar -C {} -cf - {} | zstd -q -19 --long=27 -o {}", docs.string(), arquivos, tar.string()));
    std::printf("\narmazém inteiro: %llu B; tar | zstd -19 --long=27: %llu B; razão %.2f\n",
                static_cast<unsigned long long>(ocupado.back()), static_cast<unsigned long long>(tamanho(tar)),
                static_cast<double>(ocupado.back()) / tamanho(tar));

    const double sha = melhor_ms(5, [&] { executar("sha256sum " + doc.string() + " >/dev/null"); });
    const fs::path copia3 = raiz / "copia.zst";
    executar(fmt::format("zstd -q -3 -f {} -o {}", doc.string(), copia3.string()));
    const double zstd_d = melhor_ms(3, [&] {
        executar(fmt::format("zstd -q -d -f {} -o {} && sync", copia3.string(), (raiz / "descomprimido").string()));
    });

    const Tempos com_1 = medir_com(raiz, docs, 1);
    const Tempos com_50 = medir_com(raiz, docs, 50);
    std::printf("\ncaptura de conteúdo já guardado: %.0f ms (1 versão), %.0f ms (50 versões); sha256sum: %.0f ms; "
                "razão %.2f\n",
                com_1.captura, com_50.captura, sha, com_1.captura / sha);
    std::printf("restauro: %.0f ms (1 versão), %.0f ms (50 versões); zstd -d + sync: %.0f ms; razão %.2f\n",
                com_1.restauro, com_50.restauro, zstd_d, com_1.restauro / zstd_d);
    std::printf("50 versões / 1 versão: captura %.2f, restauro %.2f\n", com_50.captura / com_1.captura,
                com_50.restauro / com_1.restauro);
    fs::remove_all(raiz);
    return 0;
}
