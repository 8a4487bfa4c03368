// Preparing a query's outside sources: resolving each file, reusing or making its cached
// conversion, and moving a finished conversion into place by rename. The partial file carries the
// process id and a per-process counter, so two preparations of one source, in two processes or two
// threads of one process, never write the same file; whichever renames last replaces an identical
// copy, and a rename that fails while a complete copy exists uses that copy.
#include "sheets/consulta/fontes.hpp"
#include "sheets/sqlite_file/pasta_do_app.hpp"

#include "core/hash/siphash.hpp"
#include "core/os_error.hpp"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace ondrel::sheets::consulta {

namespace fs = std::filesystem;

namespace {

// Raised whenever a conversion's output changes, so that older cache files are not found.
constexpr std::uint64_t kVersaoDoConversor = 1;

std::atomic<std::uint64_t> g_parciais{0};

bool e_arquivo(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

std::optional<fs::path> resolver_caminho_da_fonte(const FonteDaConsulta& fonte, const std::optional<fs::path>& pasta_do_livro) {
    std::vector<fs::path> candidatos;
    const fs::path caminho(fonte.caminho);
    if (caminho.is_absolute()) {
        candidatos.push_back(caminho);
    } else if (pasta_do_livro) {
        candidatos.push_back(*pasta_do_livro / caminho);
    }
    if (fonte.absoluto) candidatos.emplace_back(*fonte.absoluto);
    for (const fs::path& c : candidatos) {
        if (e_arquivo(c)) return c;
    }
    return std::nullopt;
}

std::uint64_t chave_do_cache(const VersaoDaFonte& versao) {
    hash::SipHasher13 h;
    // No path prefix on this platform; each component is fed with its end mark, so "ab/c" and
    // "a/bc" stay apart, and "." components are skipped.
    h.write_u8(0);
    std::uint64_t bytes = 0;
    for (const fs::path& componente : versao.caminho) {
        const std::string& texto = componente.native();
        if (texto.empty() || texto == "." || texto == "/") continue;
        h.write_text(texto);
        bytes += texto.size();
    }
    h.write_u64(bytes);
    h.write_u64(versao.tamanho);
    if (versao.modificado_ns) {
        h.write_u64(1);
        h.write_u128(*versao.modificado_ns);
    } else {
        h.write_u64(0);
    }
    h.write_text(EnumNames<TipoDaFonte>::names[static_cast<std::size_t>(versao.tipo)]);
    h.write_u64(kVersaoDoConversor);
    return h.finish();
}

std::string nome_do_cache(std::uint64_t chave) { return fmt::format("fonte-{:016x}.sqlite", chave); }

namespace {

using FalhaDePreparo = std::unexpected<ErroDaConsulta>;

FalhaDePreparo invalida(const FonteDaConsulta& f, std::string mensagem) {
    return FalhaDePreparo(erro::FonteInvalida{f.nome, std::move(mensagem)});
}

std::expected<VersaoDaFonte, int> versao_de(TipoDaFonte tipo, const fs::path& arquivo) {
    struct stat st{};
    if (::stat(arquivo.c_str(), &st) != 0) return std::unexpected(errno);
    VersaoDaFonte v{tipo, arquivo, static_cast<std::uint64_t>(st.st_size), std::nullopt};
    if (st.st_mtim.tv_sec >= 0) {
        v.modificado_ns = static_cast<unsigned __int128>(st.st_mtim.tv_sec) * 1'000'000'000u +
                          static_cast<unsigned __int128>(st.st_mtim.tv_nsec);
    }
    return v;
}

// The cache file of one converted source, converting it first when no cache file exists.
ResultadoOuErro<fs::path> converter_para_o_cache(const FonteDaConsulta& fonte, const fs::path& arquivo,
                                                const fs::path& pasta_do_cache, const ControleDaConsulta& controle) {
    std::error_code ec;
    fs::create_directories(pasta_do_cache, ec);
    if (ec) return invalida(fonte, os_error_text(ec.value()));
    auto versao = versao_de(fonte.tipo, arquivo);
    if (!versao) return invalida(fonte, os_error_text(versao.error()));
    const std::uint64_t chave = chave_do_cache(*versao);
    const fs::path cache = pasta_do_cache / nome_do_cache(chave);
    if (e_arquivo(cache)) return cache;

    const fs::path parcial =
        pasta_do_cache / fmt::format("fonte-{:016x}.{}.{}.parcial", chave, ::getpid(), g_parciais.fetch_add(1));
    if (auto feito = abrir_fontes(fonte.tipo, arquivo, parcial, controle); !feito) {
        fs::remove(parcial, ec);
        if (feito.error().cancelada()) return FalhaDePreparo(erro::Cancelada{});
        return invalida(fonte, feito.error().message());
    }
    fs::rename(parcial, cache, ec);
    if (ec) {
        const std::string motivo = os_error_text(ec.value());
        std::error_code ignorado;
        fs::remove(parcial, ignorado);
        if (!e_arquivo(cache)) return invalida(fonte, motivo);
    }
    return cache;
}

}  // namespace

ResultadoOuErro<std::vector<FontePreparada>> preparar_consulta(std::span<const FonteDaConsulta> fontes,
                                                               const std::optional<fs::path>& pasta_do_livro,
                                                               const fs::path& pasta_do_cache,
                                                               const ControleDaConsulta& controle) {
    std::vector<FontePreparada> preparadas;
    for (const FonteDaConsulta& fonte : fontes) {
        const auto arquivo = resolver_caminho_da_fonte(fonte, pasta_do_livro);
        if (!arquivo) return FalhaDePreparo(erro::FonteAusente{fonte.nome, fonte.absoluto.value_or(fonte.caminho)});
        if (fonte.tipo == TipoDaFonte::sqlite) {
            preparadas.push_back(FontePreparada{fonte.nome, *arquivo, std::nullopt});
            continue;
        }
        auto cache = converter_para_o_cache(fonte, *arquivo, pasta_do_cache, controle);
        if (!cache) return FalhaDePreparo(cache.error());
        preparadas.push_back(FontePreparada{fonte.nome, std::move(*cache), "dados"});
    }
    return preparadas;
}

fs::path pasta_do_cache_de_consultas(const fs::path& pasta_de_dados) { return pasta_de_dados / "cache" / "consultas"; }

ResultadoOuErro<std::vector<FontePreparada>> preparar_fontes_do_comando(std::span<const FonteDaConsulta> fontes,
                                                                        const std::optional<fs::path>& pasta_do_livro,
                                                                        const std::optional<fs::path>& pasta_de_dados,
                                                                        const ControleDaConsulta& controle) {
    if (fontes.empty()) return std::vector<FontePreparada>{};
    if (!pasta_de_dados) return FalhaDePreparo(erro::Interno{"sem pasta de dados para as fontes"});
    auto preparadas = preparar_consulta(fontes, pasta_do_livro, pasta_do_cache_de_consultas(*pasta_de_dados), controle);
    if (!preparadas) return preparadas;
    for (const FontePreparada& p : *preparadas) {
        if (!p.tabela && sqlite_file::dentro_da_pasta(*pasta_de_dados, p.arquivo)) {
            return FalhaDePreparo(erro::FonteInvalida{p.nome, "o banco interno do app não entra numa consulta"});
        }
    }
    return preparadas;
}

}  // namespace ondrel::sheets::consulta
