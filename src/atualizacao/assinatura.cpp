#include "src/atualizacao/assinatura.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "core/text/utf8.hpp"
#include "platform/base64.hpp"

namespace ondrel::app::atualizacao {

namespace {

bool sodium_pronto() {
    static const bool pronto = sodium_init() >= 0;
    return pronto;
}

// The lines of a text, "\r" before "\n" dropped, empty lines skipped.
std::vector<std::string_view> linhas(std::string_view texto) {
    std::vector<std::string_view> out;
    while (!texto.empty()) {
        const std::size_t fim = texto.find('\n');
        std::string_view linha = texto.substr(0, fim);
        if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
        if (!text::trim(linha).empty()) out.push_back(linha);
        if (fim == std::string_view::npos) break;
        texto.remove_prefix(fim + 1);
    }
    return out;
}

std::optional<std::vector<unsigned char>> base64(std::string_view texto) {
    return platform::base64_decode(text::trim(texto));
}

}  // namespace

std::expected<ChavePublica, std::string> ler_chave_publica(std::string_view texto) {
    auto bytes = base64(texto);
    if (!bytes) return std::unexpected(std::string("chave pública ilegível"));
    // Base64 of a whole public-key file: its last line is the key.
    const std::string arquivo(bytes->begin(), bytes->end());
    if (arquivo.starts_with("untrusted comment:")) {
        const auto partes = linhas(arquivo);
        if (partes.size() != 2) return std::unexpected(std::string("chave pública ilegível"));
        bytes = base64(partes[1]);
        if (!bytes) return std::unexpected(std::string("chave pública ilegível"));
    }
    if (bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
        return std::unexpected(std::string("chave pública ilegível"));
    }
    ChavePublica chave;
    std::copy_n(bytes->begin() + 2, 8, chave.id.begin());
    std::copy_n(bytes->begin() + 10, 32, chave.chave.begin());
    return chave;
}

std::expected<Assinatura, std::string> ler_assinatura(std::string_view texto) {
    const auto invalida = std::unexpected(std::string(kAssinaturaInvalida));
    const auto partes = linhas(texto);
    constexpr std::string_view kConfiavel = "trusted comment: ";
    if (partes.size() != 4 || !partes[0].starts_with("untrusted comment:") || !partes[2].starts_with(kConfiavel)) {
        return invalida;
    }
    auto assinatura = base64(partes[1]);
    auto global = base64(partes[3]);
    if (!assinatura || !global || assinatura->size() != 74 || global->size() != 64) return invalida;
    Assinatura out;
    const std::string_view algoritmo(reinterpret_cast<const char*>(assinatura->data()), 2);
    if (algoritmo != "ED" && algoritmo != "Ed") return invalida;
    out.prehash = algoritmo == "ED";
    std::copy_n(assinatura->begin() + 2, 8, out.id_da_chave.begin());
    std::copy_n(assinatura->begin() + 10, 64, out.assinatura.begin());
    out.comentario_confiavel = std::string(partes[2].substr(kConfiavel.size()));
    std::copy(global->begin(), global->end(), out.assinatura_global.begin());
    return out;
}

ResumoBlake2b::ResumoBlake2b() {
    static_assert(sizeof(estado_) >= sizeof(crypto_generichash_state));
    sodium_pronto();
    crypto_generichash_init(reinterpret_cast<crypto_generichash_state*>(estado_), nullptr, 0, crypto_generichash_BYTES_MAX);
}

void ResumoBlake2b::acrescentar(const unsigned char* bytes, std::size_t n) {
    crypto_generichash_update(reinterpret_cast<crypto_generichash_state*>(estado_), bytes, n);
}

Resumo ResumoBlake2b::terminar() {
    Resumo resumo{};
    crypto_generichash_final(reinterpret_cast<crypto_generichash_state*>(estado_), resumo.data(), resumo.size());
    return resumo;
}

std::optional<Resumo> resumo_do_arquivo(const std::filesystem::path& arquivo) {
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(arquivo.c_str(), "rb"), &std::fclose);
    if (!in) return std::nullopt;
    ResumoBlake2b resumo;
    std::vector<unsigned char> bloco(1 << 20);
    for (;;) {
        const std::size_t n = std::fread(bloco.data(), 1, bloco.size(), in.get());
        if (n > 0) resumo.acrescentar(bloco.data(), n);
        if (n < bloco.size()) break;
    }
    if (std::ferror(in.get())) return std::nullopt;
    return resumo.terminar();
}

std::expected<void, std::string> conferir_chave(const Assinatura& assinatura, const ChavePublica& chave) {
    if (!assinatura.prehash) return std::unexpected(std::string(kAssinaturaInvalida));
    if (assinatura.id_da_chave != chave.id) return std::unexpected(std::string(kChaveDeOutraAssinatura));
    return {};
}

std::expected<void, std::string> verificar_resumo(const Resumo& resumo, const Assinatura& assinatura,
                                                  const ChavePublica& chave, std::string_view comentario_esperado) {
    const auto invalida = std::unexpected(std::string(kAssinaturaInvalida));
    if (auto conferida = conferir_chave(assinatura, chave); !conferida) return conferida;
    if (!sodium_pronto()) return invalida;
    if (crypto_sign_verify_detached(assinatura.assinatura.data(), resumo.data(), resumo.size(), chave.chave.data()) != 0) {
        return invalida;
    }
    std::vector<unsigned char> global(assinatura.assinatura.begin(), assinatura.assinatura.end());
    global.insert(global.end(), assinatura.comentario_confiavel.begin(), assinatura.comentario_confiavel.end());
    if (crypto_sign_verify_detached(assinatura.assinatura_global.data(), global.data(), global.size(),
                                    chave.chave.data()) != 0) {
        return invalida;
    }
    if (assinatura.comentario_confiavel != comentario_esperado) {
        return std::unexpected(std::string(kAssinaturaDeOutraVersao) + assinatura.comentario_confiavel);
    }
    return {};
}

std::expected<void, std::string> verificar_arquivo(const std::filesystem::path& arquivo, const Assinatura& assinatura,
                                                   const ChavePublica& chave, std::string_view comentario_esperado) {
    if (auto conferida = conferir_chave(assinatura, chave); !conferida) return conferida;
    auto resumo = resumo_do_arquivo(arquivo);
    if (!resumo) return std::unexpected(std::string(kAssinaturaInvalida));
    return verificar_resumo(*resumo, assinatura, chave, comentario_esperado);
}

std::expected<void, std::string> verificar_arquivo_assinado(const std::filesystem::path& arquivo,
                                                            std::string_view texto_da_assinatura,
                                                            std::string_view chave_publica,
                                                            std::string_view comentario_esperado) {
    auto chave = ler_chave_publica(chave_publica);
    if (!chave) return std::unexpected(chave.error());
    auto assinatura = ler_assinatura(texto_da_assinatura);
    if (!assinatura) return std::unexpected(assinatura.error());
    return verificar_arquivo(arquivo, *assinatura, *chave, comentario_esperado);
}

}  // namespace ondrel::app::atualizacao
