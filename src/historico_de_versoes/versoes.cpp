#include "src/historico_de_versoes/versoes.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <variant>

#include <fmt/format.h>

#include "core/fs/atomic_write.hpp"
#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "src/historico_de_versoes/blocos.hpp"
#include "src/historico_de_versoes/captura.hpp"
#include "src/historico_de_versoes/retencao.hpp"
#include "storage/path_text.hpp"

namespace ondrel::app::historico {

namespace {

constexpr std::int64_t kValidadeDaCopiaAberta = 86'400'000;

std::string erro_do_sistema(int erro) { return std::system_category().message(erro); }

fs::path pasta_das_abertas(const fs::path& armazem) { return armazem / "_abertas"; }

// Names come from our own rows; a row edited by hand must still not lead outside the store.
bool nome_no_armazem(std::string_view nome) {
    return !nome.empty() && nome.find('/') == std::string_view::npos && nome != "." && nome != "..";
}

Resultado<Manifesto> manifesto_da_versao(const fs::path& armazem, const DadosDaVersao& dados) {
    if (!nome_no_armazem(dados.id_documento) || !nome_no_armazem(dados.nome_do_arquivo)) {
        return std::unexpected(erro_do_sistema(ENOENT));
    }
    return ler_manifesto(armazem / dados.id_documento / dados.nome_do_arquivo);
}

std::string texto_da_falha(const FalhaDeMontagem& falha, std::int64_t id, std::string_view prefixo) {
    if (falha.corrompida) return fmt::format("a versão {} está corrompida", id);
    return fmt::format("{} {}: {}", prefixo, id, falha.texto);
}


}  // namespace

std::string nome_seguro(std::string_view texto) {
    std::string seguro;
    seguro.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const auto c = static_cast<unsigned char>(texto[i]);
        if (c < 0x80) {
            const bool proibido = c < 0x20 || c == 0x7F || std::string_view("\"*/:<>?\\|").find(static_cast<char>(c)) !=
                                                                 std::string_view::npos;
            seguro += proibido ? '-' : static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t tamanho = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
        if (c == 0xC2 && i + 1 < texto.size() && static_cast<unsigned char>(texto[i + 1]) <= 0x9F) {
            seguro += '-';
        } else {
            seguro.append(texto.substr(i, tamanho));
        }
        i += tamanho;
    }
    std::string aparado(text::trim(text::is_valid_utf8(seguro) ? std::string_view(seguro) : std::string_view()));
    while (aparado.ends_with('.')) aparado.pop_back();
    return aparado;
}

Resultado<std::vector<VersaoListada>> listar_versoes(storage::sqlite::Connection& banco, const fs::path& documento) {
    auto consulta = banco.prepare(
        "SELECT id, caminho_original, criado_em, bytes, motivo FROM versoes_de_documento WHERE id_documento = ?1 "
        "ORDER BY criado_em DESC, id DESC");
    if (!consulta) return std::unexpected(consulta.error().message());
    if (auto ligado = consulta->bind_all(chave_do_documento(documento)); !ligado) {
        return std::unexpected(ligado.error().message());
    }
    auto linhas = storage::sqlite::collect_rows(*consulta, [](storage::sqlite::Statement& s)
                                                              -> storage::sqlite::Result<VersaoListada> {
        auto id = s.int64(0);
        auto caminho = s.text(1);
        auto criado = s.int64(2);
        auto bytes = s.int64(3);
        auto motivo = s.text(4);
        if (!id) return std::unexpected(id.error());
        if (!caminho) return std::unexpected(caminho.error());
        if (!criado) return std::unexpected(criado.error());
        if (!bytes) return std::unexpected(bytes.error());
        if (!motivo) return std::unexpected(motivo.error());
        return VersaoListada{*id, std::move(*caminho), *criado, static_cast<std::uint64_t>(std::max<std::int64_t>(*bytes, 0)),
                             motivo_do_texto(*motivo)};
    });
    if (!linhas) return std::unexpected(linhas.error().message());
    return std::move(*linhas);
}

Resultado<DadosDaVersao> ler_versao_por_id(storage::sqlite::Connection& banco, std::int64_t id) {
    auto consulta =
        banco.prepare("SELECT id_documento, caminho_original, nome_do_arquivo FROM versoes_de_documento WHERE id = ?1");
    if (!consulta) return std::unexpected(consulta.error().message());
    if (auto ligado = consulta->bind_all(id); !ligado) return std::unexpected(ligado.error().message());
    auto linha = storage::sqlite::first_row(*consulta, [](storage::sqlite::Statement& s)
                                                           -> storage::sqlite::Result<DadosDaVersao> {
        auto documento = s.text(0);
        auto caminho = s.text(1);
        auto nome = s.text(2);
        if (!documento) return std::unexpected(documento.error());
        if (!caminho) return std::unexpected(caminho.error());
        if (!nome) return std::unexpected(nome.error());
        return DadosDaVersao{std::move(*documento), std::move(*caminho), std::move(*nome)};
    });
    if (!linha) return std::unexpected(linha.error().message());
    if (!*linha) return std::unexpected(fmt::format("versão {} não encontrada", id));
    return std::move(**linha);
}

Resultado<std::string> ler_bytes_da_versao(storage::sqlite::Connection& banco, const fs::path& armazem, std::int64_t id) {
    auto dados = ler_versao_por_id(banco, id);
    if (!dados) return std::unexpected(dados.error());
    auto manifesto = manifesto_da_versao(armazem, *dados);
    if (!manifesto) return std::unexpected(fmt::format("ler a versão {}: {}", id, manifesto.error()));
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(manifesto->bytes));
    auto montado = montar(armazem, *manifesto, [&](std::string_view parte) -> Resultado<void> {
        bytes.append(parte);
        return {};
    });
    if (!montado) return std::unexpected(texto_da_falha(montado.error(), id, "ler a versão"));
    return bytes;
}

Resultado<fs::path> abrir_versao(storage::sqlite::Connection& banco, const fs::path& armazem, std::int64_t id,
                                 std::string_view rotulo, std::int64_t agora) {
    auto dados = ler_versao_por_id(banco, id);
    if (!dados) return std::unexpected(dados.error());

    // Copies opened more than a day ago go now.
    std::error_code ec;
    for (const auto& entrada : fs::directory_iterator(pasta_das_abertas(armazem), ec)) {
        const auto quando = modificado_em_ms(entrada.path());
        if (quando && *quando >= 0 && agora - *quando > kValidadeDaCopiaAberta) (void)remover_pasta(entrada.path());
    }

    const fs::path pasta = pasta_das_abertas(armazem) / std::to_string(id);
    fs::create_directories(pasta, ec);
    if (ec) return std::unexpected(ec.message());
    const fs::path original(dados->caminho_original);
    const fs::path copia = pasta / (nome_seguro(storage::path_text(original.stem())) + " \xE2\x80\x94 " +
                                    nome_seguro(rotulo) + storage::path_text(original.extension()));

    auto manifesto = manifesto_da_versao(armazem, *dados);
    if (!manifesto) return std::unexpected(fmt::format("copiar a versão {}: {}", id, manifesto.error()));
    struct stat info {};
    if (::lstat(copia.c_str(), &info) == 0) {
        // An earlier copy serves only if it still holds this version's bytes.
        if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) == manifesto->bytes) {
            auto resumo = resumo_do_arquivo(copia);
            if (resumo && resumo->sha256 == manifesto->sha256) return copia;
        }
        if (::unlink(copia.c_str()) != 0) return std::unexpected(erro_do_sistema(errno));
    }
    if (auto montado = montar_em_arquivo(armazem, *manifesto, copia, false); !montado) {
        return std::unexpected(texto_da_falha(montado.error(), id, "copiar a versão"));
    }
    if (::chmod(copia.c_str(), 0444) != 0) return std::unexpected(erro_do_sistema(errno));
    return copia;
}

Resultado<void> restaurar_versao(storage::sqlite::Connection& banco, const fs::path& armazem, std::int64_t id,
                                 const fs::path& documento, std::int64_t agora, ConfiguracaoDoHistorico configuracao) {
    auto dados = ler_versao_por_id(banco, id);
    if (!dados) return std::unexpected(dados.error());
    if (chave_do_documento(documento) != dados->id_documento) {
        return std::unexpected(std::string("esta versão é de outro documento"));
    }
    auto bytes = ler_bytes_da_versao(banco, armazem, id);
    if (!bytes) return std::unexpected(bytes.error());

    // The current file becomes a version first, even with the history switched off.
    configuracao.ligado = true;
    auto atual = copiar_antes_do_save(armazem, documento, Motivo::Restaurar, agora, configuracao);
    if (!atual) return std::unexpected("guardar o estado atual antes de restaurar: " + atual.error());
    if (auto* pulo = std::get_if<Pulo>(&*atual); pulo != nullptr && pulo->motivo != MotivoDoPulo::NaoExiste) {
        return std::unexpected(fmt::format("o arquivo atual não pôde entrar no histórico ({}); nada foi restaurado",
                                           pulo->texto_de_depuracao()));
    }
    if (auto* captura = std::get_if<Captura>(&*atual)) {
        auto registro = registrar_versao(banco, std::move(*captura), std::nullopt);
        if (!registro) return std::unexpected(registro.error());
    }

    if (auto gravado = ondrel::fs::write_file_atomically(documento, *bytes); !gravado) {
        return std::unexpected(fmt::format("gravar {}: {}", storage::path_text(documento), gravado.error().message()));
    }
    if (auto retencao = aplicar_retencao(banco, armazem, agora, configuracao.teto); !retencao) {
        log::warn(kTarget, "histórico: a retenção depois do restaurar falhou", {{"erro", retencao.error()}});
    }
    return {};
}

Resultado<std::uint64_t> apagar_versoes_do_documento(storage::sqlite::Connection& banco, const fs::path& armazem,
                                                     const fs::path& documento) {
    const std::string chave = chave_do_documento(documento);
    // Saves in progress finish first: none is left holding blocks this removes.
    auto trava = TravaDoArmazem::tomar(armazem, TravaDoArmazem::Modo::Exclusiva);
    if (!trava) return std::unexpected(trava.error());
    auto apagadas = banco.execute("DELETE FROM versoes_de_documento WHERE id_documento = ?1", chave);
    if (!apagadas) return std::unexpected(apagadas.error().message());
    if (auto removida = remover_pasta(armazem / chave); !removida) return std::unexpected(removida.error());
    // No capture runs under the exclusive lock, so unreferenced blocks can go at once.
    if (auto varrido = varrer_orfaos(banco, armazem, agora_em_ms(), std::chrono::milliseconds(-1)); !varrido) {
        return std::unexpected(varrido.error());
    }
    return static_cast<std::uint64_t>(*apagadas);
}

Resultado<std::uint64_t> apagar_todo_o_historico(storage::sqlite::Connection& banco, const fs::path& armazem) {
    auto trava = TravaDoArmazem::tomar(armazem, TravaDoArmazem::Modo::Exclusiva);
    if (!trava) return std::unexpected(trava.error());
    auto apagadas = banco.execute("DELETE FROM versoes_de_documento");
    if (!apagadas) return std::unexpected(apagadas.error().message());
    // Everything but the lock file, which other processes hold open.
    std::error_code ec;
    for (const auto& entrada : fs::directory_iterator(armazem, ec)) {
        if (entrada.path().filename() == kNomeDaTrava) continue;
        std::error_code tipo;
        if (entrada.is_directory(tipo) && !entrada.is_symlink(tipo)) {
            if (auto removida = remover_pasta(entrada.path()); !removida) return std::unexpected(removida.error());
        } else if (::unlink(entrada.path().c_str()) != 0 && errno != ENOENT) {
            return std::unexpected(erro_do_sistema(errno));
        }
    }
    return static_cast<std::uint64_t>(*apagadas);
}

std::vector<fs::path> listar_caminhos(const fs::path& pasta) {
    std::vector<fs::path> caminhos;
    std::error_code ec;
    for (const auto& entrada : fs::directory_iterator(pasta, ec)) {
        std::error_code tipo;
        if (entrada.is_directory(tipo) && !entrada.is_symlink(tipo)) {
            auto dentro = listar_caminhos(entrada.path());
            caminhos.insert(caminhos.end(), std::make_move_iterator(dentro.begin()), std::make_move_iterator(dentro.end()));
        }
        caminhos.push_back(entrada.path());
    }
    return caminhos;
}

Resultado<void> remover_pasta(const fs::path& pasta) {
    struct stat info {};
    if (::lstat(pasta.c_str(), &info) != 0) return {};
    // Opened copies are read-only, and a read-only folder keeps its entries: give the owner the
    // write bit back first.
    if (S_ISDIR(info.st_mode)) ::chmod(pasta.c_str(), (info.st_mode & 07777) | S_IWUSR | S_IXUSR);
    for (const fs::path& caminho : listar_caminhos(pasta)) {
        struct stat item {};
        if (::lstat(caminho.c_str(), &item) == 0 && !S_ISLNK(item.st_mode) && (item.st_mode & S_IWUSR) == 0) {
            ::chmod(caminho.c_str(), (item.st_mode & 07777) | S_IWUSR | (S_ISDIR(item.st_mode) ? S_IXUSR : 0));
        }
    }
    std::error_code ec;
    fs::remove_all(pasta, ec);
    if (ec) return std::unexpected(ec.message());
    return {};
}

}  // namespace ondrel::app::historico
