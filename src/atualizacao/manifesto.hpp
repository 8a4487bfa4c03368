#pragma once
// The release manifest of a channel, "<base>/<folder>/latest.json" on the content server:
// {"version", "platforms": {"linux-x86_64": {"url", "signature", "size"?}}}. Only a release newer
// than the running version is offered; the signature is the text of the package's ".minisig".
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "src/atualizacao/canal.hpp"

namespace ondrel::app::atualizacao {

inline constexpr std::size_t kTetoDoManifesto = 1024 * 1024;

struct Lancamento {
    std::string versao;
    std::string url;
    std::string assinatura;
    std::optional<std::uint64_t> tamanho;
};

struct NadaMaisNovo {};
// The release is newer but names nothing for this platform.
struct SemVersaoParaAPlataforma {
    std::string alvo;
};
using OfertaDoManifesto = std::variant<NadaMaisNovo, SemVersaoParaAPlataforma, Lancamento>;

// The manifest body read for the platform key `alvo`; the error is a Portuguese text.
std::expected<OfertaDoManifesto, std::string> ler_manifesto(std::string_view corpo, std::string_view alvo,
                                                            std::string_view versao_atual);

// "estavel" or "beta".
std::string_view pasta_do_canal(UpdateChannel canal);
// `base` (trailing "/" dropped) + "/<folder>/latest.json".
std::string endereco_do_manifesto(std::string_view base, UpdateChannel canal);

}  // namespace ondrel::app::atualizacao
