#include "docs/api/protected_open.hpp"

#include "docs/protection/password.hpp"

namespace ondrel::docs::api {

std::string encrypted_package_text(std::string_view path) {
    return "formato encriptado não suportado ainda: '" + std::string(path) +
           "' é um pacote OOXML criptografado (Office \"Criptografar com Senha\"). Abra-o no Microsoft Office ou "
           "LibreOffice, remova a criptografia (Arquivo → Informações → Proteger Documento) e salve antes de abrir "
           "aqui.";
}

Result<bool, std::string> check_open_password(const Document& document, std::string_view password) {
    if (!document.protection) {
        if (password.empty()) return false;
        return std::unexpected(std::string(kUnsupportedPasswordText));
    }
    if (password.empty()) return document.protection->enforced;
    switch (protection::verify_protection_password(*document.protection, password)) {
        case protection::PasswordVerdict::Right: return document.protection->enforced;
        case protection::PasswordVerdict::Wrong: return std::unexpected(std::string(kWrongPasswordText));
        case protection::PasswordVerdict::Unverifiable: break;
    }
    return std::unexpected(std::string(kUnsupportedPasswordText));
}

}  // namespace ondrel::docs::api
