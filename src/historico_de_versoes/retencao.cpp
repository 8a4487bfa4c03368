#include "src/historico_de_versoes/retencao.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "core/log/log.hpp"

namespace ondrel::app::historico {

namespace {

constexpr std::int64_t kDia = 86'400'000;
constexpr std::int64_t kTrintaDias = 2'592'000'000;
constexpr std::int64_t kCentoEOitentaEDoisDias = 15'724'800'000;
constexpr std::int64_t kSemana = 604'800'000;

std::int64_t divisao_inteira_para_baixo(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

bool mais_nova(const LinhaDeVersao& a, const LinhaDeVersao& b) {
    return a.criado_em != b.criado_em ? a.criado_em > b.criado_em : a.id > b.id;
}

// The blocks a row pays for; a row without a manifest's list pays for its own bytes.
std::vector<std::pair<std::string, std::uint64_t>> custos(const LinhaDeVersao& linha) {
    std::vector<std::pair<std::string, std::uint64_t>> lista;
    if (linha.blocos.empty()) {
        if (linha.bytes > 0) lista.emplace_back("#" + std::to_string(linha.id), static_cast<std::uint64_t>(linha.bytes));
        return lista;
    }
    std::unordered_set<std::string_view> vistos;
    for (const RefDeBloco& bloco : linha.blocos) {
        if (vistos.insert(bloco.sha256).second) lista.emplace_back(bloco.sha256, bloco.gravados);
    }
    return lista;
}

bool e_hex(std::string_view nome, std::size_t tamanho) {
    return nome.size() == tamanho &&
           std::all_of(nome.begin(), nome.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}


}  // namespace

std::vector<std::int64_t> desbastar_por_idade(const std::vector<LinhaDeVersao>& linhas, std::int64_t agora) {
    std::unordered_map<std::string_view, std::vector<const LinhaDeVersao*>> por_documento;
    for (const LinhaDeVersao& linha : linhas) por_documento[linha.id_documento].push_back(&linha);
    std::vector<std::int64_t> descartadas;
    for (auto& [documento, grupo] : por_documento) {
        std::sort(grupo.begin(), grupo.end(), [](const auto* a, const auto* b) { return mais_nova(*a, *b); });
        std::set<std::pair<int, std::int64_t>> baldes;
        for (std::size_t i = 0; i < grupo.size(); ++i) {
            const LinhaDeVersao& linha = *grupo[i];
            const std::int64_t idade = agora - linha.criado_em;
            std::pair<int, std::int64_t> balde;
            if (idade < kDia) continue;
            if (idade < kTrintaDias) {
                balde = {1, divisao_inteira_para_baixo(linha.criado_em, kDia)};
            } else if (idade < kCentoEOitentaEDoisDias) {
                balde = {2, divisao_inteira_para_baixo(linha.criado_em, kSemana)};
            } else if (i > 0) {
                descartadas.push_back(linha.id);
                continue;
            } else {
                balde = {3, 0};
            }
            if (!baldes.insert(balde).second && i > 0) descartadas.push_back(linha.id);
        }
    }
    std::sort(descartadas.begin(), descartadas.end());
    return descartadas;
}

std::vector<std::int64_t> cortar_pelo_teto(const std::vector<LinhaDeVersao>& linhas, std::uint64_t teto) {
    std::unordered_map<std::string, std::pair<std::uint64_t, std::uint64_t>> blocos;  // size, references
    std::vector<std::vector<std::pair<std::string, std::uint64_t>>> custo_de(linhas.size());
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        custo_de[i] = custos(linhas[i]);
        for (const auto& [nome, tamanho] : custo_de[i]) {
            auto [entrada, novo] = blocos.try_emplace(nome, tamanho, 0);
            if (novo) total += tamanho;
            ++entrada->second.second;
        }
    }
    if (total <= teto) return {};

    std::unordered_map<std::string_view, std::size_t> mais_nova_de;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        auto [entrada, novo] = mais_nova_de.try_emplace(linhas[i].id_documento, i);
        if (!novo && mais_nova(linhas[i], linhas[entrada->second])) entrada->second = i;
    }
    std::vector<std::size_t> candidatas;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (mais_nova_de.at(linhas[i].id_documento) != i) candidatas.push_back(i);
    }
    std::sort(candidatas.begin(), candidatas.end(), [&](std::size_t a, std::size_t b) { return mais_nova(linhas[b], linhas[a]); });

    std::vector<std::int64_t> descartadas;
    for (const std::size_t i : candidatas) {
        if (total <= teto) break;
        descartadas.push_back(linhas[i].id);
        for (const auto& [nome, tamanho] : custo_de[i]) {
            auto& [gravado, referencias] = blocos.at(nome);
            if (--referencias == 0) total -= std::min(total, gravado);
        }
    }
    return descartadas;
}

Resultado<std::vector<LinhaDeVersao>> ler_linhas(storage::sqlite::Connection& banco, const fs::path& armazem) {
    auto consulta =
        banco.prepare("SELECT id, id_documento, nome_do_arquivo, criado_em, bytes FROM versoes_de_documento ORDER BY id");
    if (!consulta) return std::unexpected(consulta.error().message());
    auto linhas = storage::sqlite::collect_rows(*consulta, [](storage::sqlite::Statement& s) -> storage::sqlite::Result<LinhaDeVersao> {
        LinhaDeVersao linha;
        auto id = s.int64(0);
        auto documento = s.text(1);
        auto nome = s.text(2);
        auto criado = s.int64(3);
        auto bytes = s.int64(4);
        if (!id) return std::unexpected(id.error());
        if (!documento) return std::unexpected(documento.error());
        if (!nome) return std::unexpected(nome.error());
        if (!criado) return std::unexpected(criado.error());
        if (!bytes) return std::unexpected(bytes.error());
        return LinhaDeVersao{*id, std::move(*documento), std::move(*nome), *criado, *bytes, {}};
    });
    if (!linhas) return std::unexpected(linhas.error().message());
    for (LinhaDeVersao& linha : *linhas) {
        // Names come from our own rows, but a row edited by hand must not reach outside the store.
        if (!e_hex(linha.id_documento, 64) || linha.nome_do_arquivo.find('/') != std::string::npos ||
            linha.nome_do_arquivo.starts_with('.')) {
            continue;
        }
        if (auto manifesto = ler_manifesto(armazem / linha.id_documento / linha.nome_do_arquivo)) {
            linha.blocos = std::move(manifesto->blocos);
        }
    }
    return std::move(*linhas);
}

Resultado<std::uint64_t> aplicar_retencao(storage::sqlite::Connection& banco, const fs::path& armazem,
                                          std::int64_t agora, std::uint64_t teto, std::chrono::milliseconds carencia) {
    auto linhas = ler_linhas(banco, armazem);
    if (!linhas) return std::unexpected(linhas.error());
    const std::vector<std::int64_t> por_idade = desbastar_por_idade(*linhas, agora);
    const std::unordered_set<std::int64_t> primeiras(por_idade.begin(), por_idade.end());
    std::vector<LinhaDeVersao> restantes;
    for (const LinhaDeVersao& linha : *linhas) {
        if (!primeiras.contains(linha.id)) restantes.push_back(linha);
    }
    std::unordered_set<std::int64_t> escolhidas = primeiras;
    for (const std::int64_t id : cortar_pelo_teto(restantes, teto)) escolhidas.insert(id);

    // Rows first, then the manifests: a crash in between leaves an orphan for the sweep, never a
    // row without its manifest.
    for (const LinhaDeVersao& linha : *linhas) {
        if (!escolhidas.contains(linha.id)) continue;
        if (auto apagada = banco.execute("DELETE FROM versoes_de_documento WHERE id = ?1", linha.id); !apagada) {
            return std::unexpected(apagada.error().message());
        }
        if (!e_hex(linha.id_documento, 64) || linha.nome_do_arquivo.find('/') != std::string::npos) continue;
        const fs::path manifesto = armazem / linha.id_documento / linha.nome_do_arquivo;
        if (::unlink(manifesto.c_str()) != 0 && errno != ENOENT) {
            return std::unexpected(fmt::format("apagar {}: {}", manifesto.string(), std::system_category().message(errno)));
        }
    }
    // The blocks go in a sweep under the exclusive lock; a capture in progress makes it wait for
    // the next retention. Orphans also come from captures that kept nothing and from crashes, so
    // the sweep runs at least once per grace period even when no version was removed; otherwise
    // a save does not pay for reading every manifest twice.
    const fs::path marca = armazem / ".varredura";
    const auto ultima = modificado_em_ms(marca);
    const bool devida = !escolhidas.empty() || !ultima || *ultima <= agora - carencia.count();
    if (!devida) return escolhidas.size();
    if (auto trava = TravaDoArmazem::tentar_exclusiva(armazem)) {
        if (auto varrido = varrer_orfaos(banco, armazem, agora, carencia); !varrido) {
            log::warn(kTarget, "histórico: a varredura de blocos falhou", {{"erro", varrido.error()}});
        } else {
            const int fd = ::open(marca.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0) {
                ::futimens(fd, nullptr);
                ::close(fd);
            }
        }
    }
    return escolhidas.size();
}

Resultado<void> varrer_orfaos(storage::sqlite::Connection& banco, const fs::path& armazem, std::int64_t agora,
                              std::chrono::milliseconds carencia) {
    // Read under the lock: rows registered before it was taken are all in.
    auto linhas = ler_linhas(banco, armazem);
    if (!linhas) return std::unexpected(linhas.error());
    std::unordered_set<std::string> blocos_vivos;
    std::set<std::pair<std::string, std::string>> manifestos_vivos;
    for (const LinhaDeVersao& linha : *linhas) {
        manifestos_vivos.emplace(linha.id_documento, linha.nome_do_arquivo);
        for (const RefDeBloco& bloco : linha.blocos) blocos_vivos.insert(bloco.sha256);
    }
    const std::int64_t limite = agora - carencia.count();
    const auto velho = [&](const fs::path& caminho) {
        const auto quando = modificado_em_ms(caminho);
        return quando && *quando <= limite;
    };
    std::error_code ec;
    for (const auto& entrada : fs::directory_iterator(armazem, ec)) {
        const std::string nome = entrada.path().filename().string();
        std::error_code tipo_ec;
        if (!entrada.is_directory(tipo_ec) || entrada.is_symlink(tipo_ec)) continue;
        if (nome == "blocos") {
            for (const auto& grupo : fs::directory_iterator(entrada.path(), ec)) {
                if (grupo.is_symlink(tipo_ec) || !grupo.is_directory(tipo_ec)) continue;
                for (const auto& bloco : fs::directory_iterator(grupo.path(), ec)) {
                    const std::string arquivo = bloco.path().filename().string();
                    const bool orfao = e_hex(arquivo, 64) ? !blocos_vivos.contains(arquivo) : arquivo.ends_with(".tmp");
                    if (orfao && velho(bloco.path())) ::unlink(bloco.path().c_str());
                }
                ::rmdir(grupo.path().c_str());  // only when empty
            }
        } else if (e_hex(nome, 64)) {
            for (const auto& versao : fs::directory_iterator(entrada.path(), ec)) {
                const std::string arquivo = versao.path().filename().string();
                const bool orfao = arquivo.ends_with(".tmp") ||
                                   (arquivo.ends_with(".versao") && !manifestos_vivos.contains({nome, arquivo}));
                if (orfao && velho(versao.path())) ::unlink(versao.path().c_str());
            }
            ::rmdir(entrada.path().c_str());
        }
    }
    return {};
}

}  // namespace ondrel::app::historico
