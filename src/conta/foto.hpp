#pragma once
// The profile photo: sent in three exchanges (an upload slot from the account service, the bytes
// put straight to the storage address the slot names, the confirmation that attaches them to the
// profile) and removed in one. Both answer the profile the service returns.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "serde/json.hpp"
#include "src/conta/api.hpp"

namespace ondrel::app::conta {

inline constexpr std::size_t kFotoMaxima = 1024 * 1024;

// The photo's media type and size, checked before anything is sent: "foto_tipo" for a type other
// than image/png, image/jpeg or image/webp (compared exactly) or for no bytes, then "foto_grande"
// above 1 MiB.
std::expected<void, std::string> conferir_foto(std::span<const std::uint8_t> bytes, std::string_view tipo);

std::expected<serde::Json, std::string> enviar_foto(ContextoDaApi& contexto, std::span<const std::uint8_t> bytes,
                                                    std::string_view tipo);
std::expected<serde::Json, std::string> remover_foto(ContextoDaApi& contexto);

}  // namespace ondrel::app::conta
