#include "mail/errors.hpp"

#include <string>

namespace ondrel::mail {

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

std::string host_port(const std::string& host, std::uint16_t port) { return host + ":" + std::to_string(port); }

}  // namespace

std::string AttachmentDecodeError::message() const {
    switch (kind_) {
        case Kind::InvalidBase64: return "base64 inválido no payload: " + text_;
        case Kind::InvalidQuotedPrintable: return "quoted-printable inválido: " + text_;
        case Kind::UnsupportedEncoding: return "Content-Transfer-Encoding não suportado: " + text_;
    }
    return {};
}

std::string MailError::message() const {
    return std::visit(
        Overloaded{
            [](const Connect& e) { return "falha ao conectar a " + host_port(e.host, e.port) + ": " + e.io_error; },
            [](const Timeout& e) {
                return "tempo esgotado ao conectar em " + host_port(e.host, e.port) +
                       " (estágio: " + (e.stage == ConnectStage::Tcp ? "tcp" : "tls") + ")";
            },
            [](const Tls& e) { return "falha de TLS: " + e.error; },
            [](const Imap& e) { return "falha IMAP: " + e.error.description(); },
            [](const AuthRejected& e) {
                return "autenticação rejeitada — verifique email/senha (App Password se for Gmail/Mail). "
                       "O servidor respondeu: " +
                       e.response;
            },
            [](const AttachmentDecode& e) { return "falha ao decodificar anexo: " + e.error.message(); },
            [](const PinMismatch& e) {
                return "AVISO DE SEGURANCA: certificado de " + host_port(e.host, e.port) +
                       " mudou — pin existente nao bate (esperado " + e.expected + ", recebido " + e.received + ")";
            },
        },
        v_);
}

std::string SmtpError::message() const {
    switch (kind_) {
        case Kind::InvalidAddress: return "endereço inválido: " + text_;
        case Kind::BuildMessage: return "falha ao construir mensagem: " + text_;
        case Kind::AuthRejected: return "autenticação SMTP rejeitada — verifique email/senha (App Password se for Gmail/Mail)";
        case Kind::Transport: return "falha SMTP: " + text_;
    }
    return {};
}

std::string RruleError::message() const {
    switch (kind_) {
        case Kind::MissingFreq: return "RRULE sem FREQ obrigatório";
        case Kind::UnknownFreq: return "FREQ desconhecido: " + value_;
        case Kind::InvalidInterval: return "INTERVAL inválido: " + value_;
        case Kind::InvalidCount: return "COUNT inválido: " + value_;
        case Kind::InvalidUntil: return "UNTIL inválido: " + value_;
        case Kind::InvalidByMonthDay: return "BYMONTHDAY inválido: " + value_;
        case Kind::InvalidByMonth: return "BYMONTH inválido: " + value_;
        case Kind::InvalidBySetPos: return "BYSETPOS inválido: " + value_;
    }
    return {};
}

template <DavProtocol P>
std::string DavClientError<P>::message() const {
    const char* name = P == DavProtocol::CalDav ? "CalDAV" : "CardDAV";
    switch (kind_) {
        case Kind::Http: return "falha HTTP " + text_;
        case Kind::Status: return std::string(name) + " respondeu " + std::to_string(status_) + ": " + text_;
        case Kind::InvalidUrl: return "URL " + std::string(name) + " inválida: " + text_;
        case Kind::NotUtf8: return "response não-UTF8: " + text_;
    }
    return {};
}
template class DavClientError<DavProtocol::CalDav>;
template class DavClientError<DavProtocol::CardDav>;

std::string ScheduledSendError::message() const {
    switch (kind_) {
        case Kind::Json: return "falha ao desserializar campo JSON: " + text_;
        case Kind::NoPassword: return "senha não encontrada no keychain para '" + text_ + "'";
        case Kind::Keychain: return "erro ao ler keychain: " + text_;
        case Kind::Smtp: return "erro SMTP: " + text_;
    }
    return {};
}

}  // namespace ondrel::mail
