#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/errors.hpp"

namespace ondrel::mail {
namespace {

using imap::ImapError;

TEST(MailErrorText, EveryVariantRendersItsText) {
    struct Case {
        MailError error;
        std::string text;
    };
    const std::vector<Case> cases = {
        {MailError::Connect{"imap.x.com", 993, "Connection refused (os error 111)"},
         "falha ao conectar a imap.x.com:993: Connection refused (os error 111)"},
        {MailError::Timeout{"imap.x.com", 993, ConnectStage::Tcp}, "tempo esgotado ao conectar em imap.x.com:993 (estágio: tcp)"},
        {MailError::Timeout{"10.0.0.1", 0, ConnectStage::Tls}, "tempo esgotado ao conectar em 10.0.0.1:0 (estágio: tls)"},
        {MailError::Tls{"certificate verify failed"}, "falha de TLS: certificate verify failed"},
        {MailError::Imap{ImapError::connection_lost()}, "falha IMAP: connection lost"},
        {MailError::AuthRejected{"no response: [AUTHENTICATIONFAILED] Authentication failed."},
         "autenticação rejeitada — verifique email/senha (App Password se for Gmail/Mail). O servidor respondeu: "
         "no response: [AUTHENTICATIONFAILED] Authentication failed."},
        {MailError::AttachmentDecode{AttachmentDecodeError(AttachmentDecodeError::Kind::InvalidBase64, "@@")},
         "falha ao decodificar anexo: base64 inválido no payload: @@"},
        {MailError::PinMismatch{"h", 993, "AA:BB", "CC:DD"},
         "AVISO DE SEGURANCA: certificado de h:993 mudou — pin existente nao bate (esperado AA:BB, recebido CC:DD)"},
        // Payloads go in unchanged, line breaks and quotes included.
        {MailError::Tls{"linha 1\nlinha \"2\""}, "falha de TLS: linha 1\nlinha \"2\""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.message(), c.text);
}

TEST(MailErrorText, ImapClientDescriptions) {
    struct Case {
        ImapError error;
        const char* text;
    };
    const Case cases[] = {
        {ImapError::io("Broken pipe"), "io: Broken pipe"},
        {ImapError::bad("Error in IMAP command"), "bad response: Error in IMAP command"},
        {ImapError::no("[TRYCREATE] Mailbox doesn't exist"), "no response: [TRYCREATE] Mailbox doesn't exist"},
        {ImapError::connection_lost(), "connection lost"},
        {ImapError::parse("unexpected byte"), "parse: unexpected byte"},
        {ImapError::validate("invalid character in input: '\n'"), "validate: invalid character in input: '\n'"},
        {ImapError::append_failed(), "could not append mail to mailbox"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.description(), c.text);
}

TEST(MailErrorText, OtherFamilies) {
    using A = AttachmentDecodeError::Kind;
    using S = SmtpError::Kind;
    using R = RruleError::Kind;
    using Cal = CalDavClientError::Kind;
    using Card = CardDavClientError::Kind;
    using Q = ScheduledSendError::Kind;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {AttachmentDecodeError(A::InvalidQuotedPrintable, "=ZZ").message(), "quoted-printable inválido: =ZZ"},
        {AttachmentDecodeError(A::UnsupportedEncoding, "x-uue").message(), "Content-Transfer-Encoding não suportado: x-uue"},
        {SmtpError(S::InvalidAddress, "a@").message(), "endereço inválido: a@"},
        {SmtpError(S::BuildMessage, "sem corpo").message(), "falha ao construir mensagem: sem corpo"},
        {SmtpError(S::AuthRejected).message(),
         "autenticação SMTP rejeitada — verifique email/senha (App Password se for Gmail/Mail)"},
        {SmtpError(S::Transport, "421").message(), "falha SMTP: 421"},
        {RruleError(R::MissingFreq).message(), "RRULE sem FREQ obrigatório"},
        {RruleError(R::UnknownFreq, "HOURLYX").message(), "FREQ desconhecido: HOURLYX"},
        {RruleError(R::InvalidInterval, "0").message(), "INTERVAL inválido: 0"},
        {RruleError(R::InvalidCount, "-1").message(), "COUNT inválido: -1"},
        {RruleError(R::InvalidUntil, "x").message(), "UNTIL inválido: x"},
        {RruleError(R::InvalidByMonthDay, "32").message(), "BYMONTHDAY inválido: 32"},
        {RruleError(R::InvalidByMonth, "13").message(), "BYMONTH inválido: 13"},
        {RruleError(R::InvalidBySetPos, "0").message(), "BYSETPOS inválido: 0"},
        {CalDavClientError(Cal::Http, "timeout").message(), "falha HTTP timeout"},
        {CalDavClientError::status_error(404, "").message(), "CalDAV respondeu 404: "},
        {CalDavClientError(Cal::InvalidUrl, "relative URL").message(), "URL CalDAV inválida: relative URL"},
        {CalDavClientError(Cal::NotUtf8, "byte 3").message(), "response não-UTF8: byte 3"},
        {CardDavClientError(Card::Http, "x").message(), "falha HTTP x"},
        {CardDavClientError::status_error(500, "erro").message(), "CardDAV respondeu 500: erro"},
        {CardDavClientError(Card::InvalidUrl, "y").message(), "URL CardDAV inválida: y"},
        {CardDavClientError(Card::NotUtf8, "z").message(), "response não-UTF8: z"},
        {KeyringError(platform::secrets::StoreError::platform_failure("bus")).message(),
         "keyring error: Platform secure storage failure: bus"},
        {ScheduledSendError(Q::Json, "to_json: eof").message(), "falha ao desserializar campo JSON: to_json: eof"},
        {ScheduledSendError(Q::NoPassword, "a@b.c").message(), "senha não encontrada no keychain para 'a@b.c'"},
        {ScheduledSendError(Q::Keychain, "locked").message(), "erro ao ler keychain: locked"},
        {ScheduledSendError(Q::Smtp, "falha SMTP: 550").message(), "erro SMTP: falha SMTP: 550"},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace ondrel::mail
