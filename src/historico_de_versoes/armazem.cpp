#include "src/historico_de_versoes/armazem.hpp"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "core/hash/sha256.hpp"
#include "core/text/utf8.hpp"
#include "src/historico_de_versoes/blocos.hpp"
#include "storage/database.hpp"
#include "storage/path_text.hpp"
#include "storage/settings.hpp"

namespace ondrel::app::historico {

std::string_view texto_do_motivo(Motivo motivo) {
    switch (motivo) {
        case Motivo::Restaurar: return "restaurar";
        case Motivo::Manual: return "manual";
        case Motivo::Save: break;
    }
    return "save";
}

Motivo motivo_do_texto(std::string_view texto) {
    if (texto == "manual") return Motivo::Manual;
    if (texto == "restaurar") return Motivo::Restaurar;
    return Motivo::Save;
}

fs::path pasta_do_armazem(const fs::path& pasta_de_dados) { return pasta_de_dados / "versoes"; }

namespace {

fs::path caminho_normal(const fs::path& caminho) {
    std::error_code ec;
    fs::path canonico = fs::weakly_canonical(caminho, ec);
    if (!ec) return canonico;
    fs::path absoluto = fs::absolute(caminho, ec);
    if (!ec) return absoluto.lexically_normal();
    return caminho;
}

}  // namespace

std::string normalizar_caminho(const fs::path& caminho) { return storage::path_text(caminho_normal(caminho)); }

std::string chave_do_documento(const fs::path& caminho) { return hash::sha256_hex(normalizar_caminho(caminho)); }

bool dentro_de(const fs::path& pasta, const fs::path& caminho) {
    const fs::path base = caminho_normal(pasta);
    const fs::path alvo = caminho_normal(caminho);
    auto b = base.begin();
    auto a = alvo.begin();
    for (; b != base.end(); ++b, ++a) {
        if (b->empty()) continue;  // the empty last component of a path ending in "/"
        if (a == alvo.end() || *a != *b) return false;
    }
    return true;
}

bool e_versao_aberta(const fs::path& armazem, const fs::path& caminho) {
    return dentro_de(armazem / "_abertas", caminho);
}

std::optional<std::uint64_t> espaco_livre(const fs::path& caminho) {
    fs::path atual = caminho.empty() ? fs::path(".") : caminho;
    struct stat info {};
    while (::stat(atual.c_str(), &info) != 0) {
        fs::path pai = atual.parent_path();
        if (pai.empty() && atual != ".") pai = ".";  // a relative path ends in the current folder
        if (pai.empty() || pai == atual) return std::nullopt;
        atual = std::move(pai);
    }
    struct statvfs volume {};
    if (::statvfs(atual.c_str(), &volume) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(volume.f_bavail) * static_cast<std::uint64_t>(volume.f_frsize);
}

std::uint64_t teto_padrao(bool portatil, std::optional<std::uint64_t> livre) {
    if (portatil) return kTetoPortatil;
    if (!livre) return kTetoMaximoPadrao;
    return std::min(*livre / 100 * 5, kTetoMaximoPadrao);
}

std::optional<std::uint64_t> ler_teto(storage::sqlite::Connection& banco) {
    auto lido = storage::get_app_setting(banco, kChaveTeto);
    if (!lido || !*lido) return std::nullopt;
    std::string_view texto = text::trim(text::is_valid_utf8(**lido) ? std::string_view(**lido) : std::string_view());
    if (texto.starts_with('+')) texto.remove_prefix(1);
    if (texto.empty()) return std::nullopt;
    std::uint64_t valor = 0;
    for (const char c : texto) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digito = static_cast<std::uint64_t>(c - '0');
        if (valor > (UINT64_MAX - digito) / 10) return std::nullopt;
        valor = valor * 10 + digito;
    }
    if (valor == 0) return std::nullopt;
    return valor;
}

ConfiguracaoDoHistorico configuracao_do_historico(storage::sqlite::Connection& banco, const fs::path& pasta_de_dados,
                                                  bool portatil, SondaDeEspaco sonda) {
    ConfiguracaoDoHistorico configuracao;
    auto ligado = storage::get_app_setting(banco, kChaveLigado);
    configuracao.ligado = !(ligado && *ligado && **ligado == "false");
    if (auto escolhido = ler_teto(banco)) {
        configuracao.teto = *escolhido;
    } else {
        configuracao.teto = teto_padrao(portatil, portatil ? std::nullopt : sonda(pasta_de_dados));
    }
    return configuracao;
}

Resultado<void> gravar_configuracao_do_historico(storage::sqlite::Connection& banco, bool ligado,
                                                 std::optional<std::uint64_t> teto) {
    if (auto gravado = storage::set_app_setting(banco, kChaveLigado, ligado ? "true" : "false"); !gravado) {
        return std::unexpected(gravado.error().message());
    }
    if (teto && *teto != 0) {
        if (auto gravado = storage::set_app_setting(banco, kChaveTeto, std::to_string(*teto)); !gravado) {
            return std::unexpected(gravado.error().message());
        }
        return {};
    }
    if (auto apagado = storage::delete_app_setting(banco, kChaveTeto); !apagado) {
        return std::unexpected(apagado.error().message());
    }
    return {};
}

Resultado<storage::sqlite::Connection> abrir_banco(const fs::path& pasta_de_dados) {
    auto banco = storage::open_database(pasta_de_dados);
    if (!banco) return std::unexpected(banco.error().message());
    (void)banco->set_busy_timeout(storage::kLongBusyTimeout);
    return std::move(*banco);
}

Resultado<std::uint64_t> tamanho_do_historico(storage::sqlite::Connection& banco, const fs::path& armazem) {
    auto consulta = banco.prepare("SELECT id_documento, nome_do_arquivo FROM versoes_de_documento");
    if (!consulta) return std::unexpected(consulta.error().message());
    std::unordered_set<std::string> contados;
    std::uint64_t total = 0;
    for (;;) {
        auto linha = consulta->step();
        if (!linha) return std::unexpected(linha.error().message());
        if (!*linha) break;
        auto documento = consulta->text(0);
        auto nome = consulta->text(1);
        if (!documento || !nome) return std::unexpected((documento ? nome.error() : documento.error()).message());
        // A manifest that is gone or unreadable holds nothing on disk.
        auto manifesto = ler_manifesto(armazem / *documento / *nome);
        if (!manifesto) continue;
        for (const RefDeBloco& bloco : manifesto->blocos) {
            if (contados.insert(bloco.sha256).second) total += bloco.gravados;
        }
    }
    return total;
}

Resultado<EspacoDoHistorico> estado_do_historico(storage::sqlite::Connection& banco, const fs::path& pasta_de_dados,
                                                 bool portatil, SondaDeEspaco sonda) {
    const fs::path armazem = pasta_do_armazem(pasta_de_dados);
    const std::optional<std::uint64_t> livre = sonda(pasta_de_dados);
    const ConfiguracaoDoHistorico configuracao = configuracao_do_historico(banco, pasta_de_dados, portatil, sonda);
    auto ocupado = tamanho_do_historico(banco, armazem);
    if (!ocupado) return std::unexpected(ocupado.error());
    EspacoDoHistorico espaco;
    espaco.ligado = configuracao.ligado;
    espaco.teto_bytes = configuracao.teto;
    espaco.teto_padrao_bytes = teto_padrao(portatil, livre);
    espaco.teto_escolhido = ler_teto(banco).has_value();
    espaco.ocupado_bytes = *ocupado;
    espaco.livre_bytes = livre;
    espaco.portatil = portatil;
    espaco.pasta = storage::path_text(armazem);
    espaco.limite_por_arquivo = configuracao.limite_por_arquivo;
    return espaco;
}

std::int64_t agora_em_ms() {
    const auto desde = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(desde).count();
    return std::max<std::int64_t>(ms, 0);
}

std::optional<std::int64_t> modificado_em_ms(const fs::path& caminho) {
    struct stat info {};
    if (::lstat(caminho.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
}

}  // namespace ondrel::app::historico
