#pragma once
// Sign-in and session commands over an account context: ask for a sign-in code, sign in, state,
// sign out, delete the account. Each returns its JSON result or an error code.
#include <expected>
#include <string>
#include <string_view>

#include "serde/json.hpp"
#include "src/conta/api.hpp"

namespace ondrel::app::conta {

std::expected<serde::Json, std::string> pedir_codigo(ContextoDaApi& contexto, std::string_view email,
                                                     std::string_view idioma);
// The profile, after storing the session.
std::expected<serde::Json, std::string> entrar(ContextoDaApi& contexto, std::string_view email,
                                               std::string_view codigo);
// {"conectado":..,"perfil":..}; never an error.
serde::Json estado(ContextoDaApi& contexto);
std::expected<serde::Json, std::string> sair(ContextoDaApi& contexto);
std::expected<serde::Json, std::string> excluir(ContextoDaApi& contexto);

// The request body of a profile update from the `perfil` argument (an object, or an array of at
// most seven values in field order): present texts and nulls of nome, perfil_uso, empresa, cargo
// and pais, idioma when a text, aceita_novidades when a boolean. The error is the reason the
// argument does not read.
std::expected<serde::Json, std::string> corpo_da_atualizacao(const serde::Json& perfil);
// PUT /conta with that body; the updated profile.
std::expected<serde::Json, std::string> atualizar(ContextoDaApi& contexto, const serde::Json& corpo);

// The code with white space and hyphens removed when six ASCII digits remain; else none.
std::optional<std::string> codigo_normalizado(std::string_view codigo);

}  // namespace ondrel::app::conta
