// An update package of 100 MB downloaded from a content server on 127.0.0.1 over TLS and verified
// against its minisign signature: the updater's check (manifest, download into the updater
// folder, signature, commit of the ready marker) in a process of its own, beside, in the same run,
// `curl -o` of the same address followed by `minisign -V` of the file. Whole-process wall times
// (best of three) and the peak resident memory of each process.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/tests/interop/https_loopback.hpp"
#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "src/atualizacao/pronta.hpp"
#include "src/atualizacao/verificacao.hpp"
#include "src/pasta_de_dados.hpp"
#include "src/tests/interop/servidor_de_pacotes.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"

using namespace ondrel;
namespace fs = std::filesystem;
namespace at = ondrel::app::atualizacao;

namespace {

constexpr std::uint64_t kTamanho = 100ull * 1000 * 1000;
constexpr std::string_view kVersao = "100.0.0";

struct Medida {
    double segundos = 0;
    long pico_kib = 0;
    int status = -1;
};

// Runs the command and waits for it, with its own wall time and peak RSS.
Medida medir(const std::vector<std::string>& argv) {
    Medida m;
    const auto inicio = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage uso{};
    ::wait4(pid, &status, 0, &uso);
    m.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    m.pico_kib = uso.ru_maxrss;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

// The updater's side, in the child: one check that downloads, verifies and commits.
int cliente(const std::string& base, const std::string& ca, const std::string& chave, const fs::path& dados) {
    auto host = std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    host->state().emplace<app::AppDataDir>(app::AppDataDir{dados});
    host->state().manage(std::make_shared<storage::DbState>(std::move(*storage::open_database(dados))));
    host->state().emplace<app::ProcessArgs>(app::ProcessArgs{{"lumaro"}});
    host->state().emplace<at::ServicoDeAtualizacao>(at::ServicoDeAtualizacao{base, chave, ca});
    const auto r = at::verificar_atualizacao(*host, [](std::function<void()> f) { f(); });
    const auto pronta = at::ler_atualizacao_pronta(dados, at::versao_do_app(), at::tipo_de_instalacao());
    if (r.tipo != at::ResultadoDaVerificacao::Tipo::UpdateAvailable || !pronta) {
        std::fprintf(stderr, "o pacote não ficou pronto: %s\n", at::texto_do_resultado(r).c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string_view(argv[1]) == "--cliente") return cliente(argv[2], argv[3], argv[4], argv[5]);

    ondrel::testing::TempDir pasta;
    testing_support::TestPki pki;
    if (const std::string erro = pki.make(pasta.path()); !erro.empty()) {
        std::fprintf(stderr, "certificados: %s\n", erro.c_str());
        return 1;
    }
    const fs::path appimage = pasta.path() / "Ondrel.AppImage";
    std::ofstream(appimage) << "#!/bin/sh\n";
    ::setenv("APPIMAGE", appimage.c_str(), 1);
    const at::TipoDeInstalacao tipo = at::tipo_de_instalacao();
    const std::string nome = *at::nome_do_instalador(tipo, kVersao);

    // The package, its key and its signature.
    const fs::path pacote = pasta.path() / nome;
    {
        std::ofstream out(pacote, std::ios::binary);
        std::mt19937_64 gerador(7);
        std::vector<std::uint64_t> bloco(1 << 17);
        for (std::uint64_t feito = 0; feito < kTamanho; feito += bloco.size() * 8) {
            for (auto& v : bloco) v = gerador();
            out.write(reinterpret_cast<const char*>(bloco.data()),
                      static_cast<std::streamsize>(std::min<std::uint64_t>(bloco.size() * 8, kTamanho - feito)));
        }
    }
    const std::string d = pasta.path().string();
    const std::string comentario = at::comentario_esperado(kVersao, nome);
    const std::string preparar = "cd '" + d + "' && minisign -G -W -p k.pub -s k.key >/dev/null 2>&1 && minisign -S -s k.key -m '" +
                                 nome + "' -t '" + comentario + "' >/dev/null 2>&1";
    if (std::system(preparar.c_str()) != 0) {
        std::fprintf(stderr, "minisign falhou\n");
        return 1;
    }
    std::string chave;
    {
        std::ifstream in(pasta.path() / "k.pub");
        std::getline(in, chave);
        std::getline(in, chave);
    }
    std::ifstream in_assinatura(pacote.string() + ".minisig");
    const std::string assinatura((std::istreambuf_iterator<char>(in_assinatura)), std::istreambuf_iterator<char>());

    testing_support::ServidorDePacotes servidor(pki.server_cert.string(), pki.server_key.string());
    const std::string url = servidor.base() + "/pacotes/" + nome;
    servidor.rota("/pacotes/" + nome, {200, {}, pacote, false});
    servidor.rota("/estavel/latest.json",
                  {200,
                   serde::to_json_text(serde::Json::object(
                       {{"version", std::string(kVersao)},
                        {"platforms", serde::Json::object({{at::chave_da_plataforma(),
                                                            serde::Json::object({{"url", url},
                                                                                 {"signature", assinatura},
                                                                                 {"size", kTamanho}})}})}})),
                   std::nullopt, false});

    Medida nosso{1e300}, curl{1e300}, minisign{1e300};
    for (int i = 0; i < 3; ++i) {
        const fs::path dados = pasta.path() / ("dados-" + std::to_string(i));
        fs::create_directories(dados);
        // The application's database exists before any check runs, as in a running application.
        if (!storage::open_database(dados)) return 1;
        Medida m = medir({"/proc/self/exe", "--cliente", servidor.base(), pki.ca_file.string(), chave, dados.string()});
        if (m.status != 0) return 1;
        if (m.segundos < nosso.segundos) nosso = m;

        const fs::path copia = pasta.path() / ("curl-" + std::to_string(i));
        Medida c = medir({"curl", "-s", "-f", "--cacert", pki.ca_file.string(), "-o", copia.string(), url});
        Medida v = medir({"minisign", "-Vq", "-P", chave, "-m", copia.string(), "-x", pacote.string() + ".minisig"});
        if (c.status != 0 || v.status != 0) {
            std::fprintf(stderr, "curl (%d) ou minisign (%d) falhou\n", c.status, v.status);
            return 1;
        }
        if (c.segundos + v.segundos < curl.segundos + minisign.segundos) {
            curl = c;
            minisign = v;
        }
        fs::remove_all(dados);
        fs::remove(copia);
    }
    const double pares = curl.segundos + minisign.segundos;
    std::printf("pacote de %llu bytes, melhor de 3\n", static_cast<unsigned long long>(kTamanho));
    std::printf("updater (verificação + download + assinatura + marcador): %.3f s, pico %ld KiB\n", nosso.segundos,
                nosso.pico_kib);
    std::printf("curl -o: %.3f s (pico %ld KiB) + minisign -V: %.3f s (pico %ld KiB) = %.3f s\n", curl.segundos,
                curl.pico_kib, minisign.segundos, minisign.pico_kib, pares);
    std::printf("razão: %.2f×\n", nosso.segundos / pares);
    return 0;
}
