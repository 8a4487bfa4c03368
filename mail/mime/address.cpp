// local-part "@" domain, where local-part is a dot-atom or a quoted string and domain a dot-atom
// or a bracketed literal. Comments, obsolete forms and white space are refused: the address comes
// from a compose field, not from a received header.
#include "mail/mime/address.hpp"

namespace ondrel::mail {

namespace {

constexpr std::size_t kMaxAddressBytes = 998;  // one header line

bool is_atext(unsigned char c) {
    if (c >= 0x80) return true;  // UTF-8 of an internationalised address
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    for (char s : std::string_view("!#$%&'*+-/=?^_`{|}~")) {
        if (c == static_cast<unsigned char>(s)) return true;
    }
    return false;
}

// Empty text when `part` is a dot-atom; else the reason, naming `what`.
std::string check_dot_atom(std::string_view part, std::string_view what) {
    if (part.empty()) return std::string(what) + " vazio";
    if (part.front() == '.' || part.back() == '.') return std::string(what) + " começa ou termina com ponto";
    for (std::size_t i = 0; i < part.size(); ++i) {
        const auto c = static_cast<unsigned char>(part[i]);
        if (c == '.') {
            if (part[i + 1] == '.') return std::string(what) + " com dois pontos seguidos";
            continue;
        }
        if (!is_atext(c)) return std::string(what) + " contém caractere inválido '" + std::string(1, part[i]) + "'";
    }
    return {};
}

std::string check_quoted(std::string_view part) {
    // part includes both quotes
    for (std::size_t i = 1; i + 1 < part.size(); ++i) {
        const auto c = static_cast<unsigned char>(part[i]);
        if (c == '\\') {
            ++i;
            if (i + 1 >= part.size()) return "barra invertida no fim da parte local";
            continue;
        }
        if (c == '"' || c == '\r' || c == '\n' || c == 0) return "parte local entre aspas inválida";
    }
    return {};
}

}  // namespace

std::expected<std::string, std::string> parse_addr_spec(std::string_view text) {
    if (text.empty()) return std::unexpected("endereço vazio");
    if (text.size() > kMaxAddressBytes) return std::unexpected("endereço longo demais");
    std::size_t at = std::string_view::npos;
    if (text.front() == '"') {
        std::size_t i = 1;
        while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
        if (i >= text.size()) return std::unexpected("aspas não fechadas na parte local");
        at = i + 1;
        if (at >= text.size() || text[at] != '@') return std::unexpected("falta '@' depois da parte local");
        if (auto reason = check_quoted(text.substr(0, at)); !reason.empty()) return std::unexpected(reason);
    } else {
        at = text.rfind('@');
        if (at == std::string_view::npos) return std::unexpected("falta '@'");
        if (auto reason = check_dot_atom(text.substr(0, at), "parte local"); !reason.empty()) {
            return std::unexpected(reason);
        }
    }
    const std::string_view domain = text.substr(at + 1);
    if (domain.starts_with('[')) {
        if (!domain.ends_with(']') || domain.size() < 3) return std::unexpected("domínio literal inválido");
        for (char c : domain.substr(1, domain.size() - 2)) {
            const auto u = static_cast<unsigned char>(c);
            if (u <= 32 || u == 127 || c == '[' || c == ']' || c == '\\') return std::unexpected("domínio literal inválido");
        }
        return std::string(text);
    }
    if (auto reason = check_dot_atom(domain, "domínio"); !reason.empty()) return std::unexpected(reason);
    return std::string(text);
}

}  // namespace ondrel::mail
