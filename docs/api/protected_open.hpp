#pragma once
// Opening a document with a password. The password of a WordprocessingML file guards editing,
// not reading: the document is opened first and the password is then checked against its
// protection record. A truly encrypted package (a compound file) is refused before anything else,
// with instructions, whatever the password.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs::api {

inline constexpr std::string_view kWrongPasswordText = "senha incorreta para este documento.";
inline constexpr std::string_view kUnsupportedPasswordText =
    "este arquivo não usa senha de abertura suportada — abra-o normalmente, sem senha. (A proteção contra "
    "modificação, quando existe, não impede a leitura; arquivos realmente criptografados são detectados e "
    "rejeitados com instruções próprias.)";

// The refusal of an encrypted package, naming the path as given.
std::string encrypted_package_text(std::string_view path);

// Whether the document is protected against editing (the record's enforced flag), or the refusal
// of the password. An empty password opens without any check.
Result<bool, std::string> check_open_password(const Document& document, std::string_view password);

}  // namespace ondrel::docs::api
