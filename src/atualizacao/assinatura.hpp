#pragma once
// Minisign signatures of update packages, checked with libsodium. Only the prehashed form ("ED":
// Ed25519 over the BLAKE2b-512 of the file) is accepted, so a package of any size is hashed in
// blocks and never held in memory. The trusted comment is covered by the second (global)
// signature; the caller says which comment it expects, which binds the signature to one release.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::app::atualizacao {

// Refusal reasons, as the warning of a refused download names them.
inline constexpr std::string_view kAssinaturaInvalida = "assinatura inválida";
inline constexpr std::string_view kChaveDeOutraAssinatura = "chave de outra assinatura";
inline constexpr std::string_view kAssinaturaDeOutraVersao = "a assinatura não é desta versão: ";

struct ChavePublica {
    std::array<unsigned char, 8> id{};
    std::array<unsigned char, 32> chave{};
};

struct Assinatura {
    bool prehash = false;  // "ED"; the legacy "Ed" (signature over the whole file) is refused
    std::array<unsigned char, 8> id_da_chave{};
    std::array<unsigned char, 64> assinatura{};
    std::string comentario_confiavel;
    std::array<unsigned char, 64> assinatura_global{};
};

// The public key as the configuration holds it: the base64 key line of a minisign public-key file
// ("RW..."), or base64 of that whole file (comment line and key line). Error: a short reason.
std::expected<ChavePublica, std::string> ler_chave_publica(std::string_view texto);

// The text of a ".minisig" file: untrusted comment, signature line, "trusted comment: " line,
// global signature line. Error: kAssinaturaInvalida.
std::expected<Assinatura, std::string> ler_assinatura(std::string_view texto);

using Resumo = std::array<unsigned char, 64>;

// BLAKE2b-512 of bytes given in pieces.
class ResumoBlake2b {
public:
    ResumoBlake2b();
    void acrescentar(const unsigned char* bytes, std::size_t n);
    Resumo terminar();

private:
    alignas(64) unsigned char estado_[384];
};

// The BLAKE2b-512 of a whole file; none when it cannot be read.
std::optional<Resumo> resumo_do_arquivo(const std::filesystem::path& arquivo);

// The checks of verificar_arquivo on a digest computed elsewhere (the download hashes the file as
// it arrives). Fails with kChaveDeOutraAssinatura for another key's signature, without a digest.
std::expected<void, std::string> conferir_chave(const Assinatura& assinatura, const ChavePublica& chave);
std::expected<void, std::string> verificar_resumo(const Resumo& resumo, const Assinatura& assinatura,
                                                  const ChavePublica& chave, std::string_view comentario_esperado);

// Checks, in this order, the key id, the file's signature, the global signature over signature
// and trusted comment, and that the trusted comment is exactly `comentario_esperado`. The error is
// one of the reasons above (the last followed by the comment the signature carries).
std::expected<void, std::string> verificar_arquivo(const std::filesystem::path& arquivo, const Assinatura& assinatura,
                                                   const ChavePublica& chave, std::string_view comentario_esperado);

// Both texts read, then verificar_arquivo.
std::expected<void, std::string> verificar_arquivo_assinado(const std::filesystem::path& arquivo,
                                                            std::string_view texto_da_assinatura,
                                                            std::string_view chave_publica,
                                                            std::string_view comentario_esperado);

}  // namespace ondrel::app::atualizacao
