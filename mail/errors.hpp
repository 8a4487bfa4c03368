#pragma once
// The error enumerations of the mail component and their display texts. The texts are what the
// user reads (command errors, the failure reason of a scheduled e-mail, log fields), so each is
// a fixed Portuguese prefix and its payload inserted unchanged.
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "mail/imap/imap_error.hpp"
#include "platform/secrets/credential_store.hpp"

namespace ondrel::mail {

// Decoding an attachment's content transfer encoding.
class AttachmentDecodeError {
public:
    enum class Kind { InvalidBase64, InvalidQuotedPrintable, UnsupportedEncoding };
    AttachmentDecodeError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    Kind kind() const { return kind_; }
    std::string message() const;

private:
    Kind kind_;
    std::string text_;
};

enum class ConnectStage { Tcp, Tls };

// The IMAP and TLS side of the mail component, in the order of its variants.
class MailError {
public:
    struct Connect {
        std::string host;
        std::uint16_t port = 0;
        std::string io_error;
    };
    struct Timeout {
        std::string host;
        std::uint16_t port = 0;
        ConnectStage stage = ConnectStage::Tcp;
    };
    struct Tls {
        std::string error;
    };
    struct Imap {
        imap::ImapError error;
    };
    struct AuthRejected {
        std::string response;
    };
    struct AttachmentDecode {
        AttachmentDecodeError error;
    };
    // The certificate differs from the one pinned at the first connection. Kept for its text;
    // the connection code verifies certificates against the system's roots and pins nothing.
    struct PinMismatch {
        std::string host;
        std::uint16_t port = 0;
        std::string expected;
        std::string received;
    };
    using Variant = std::variant<Connect, Timeout, Tls, Imap, AuthRejected, AttachmentDecode, PinMismatch>;

    // Implicit, so that each variant record converts: `return MailError::Tls{text};`.
    template <class T>
        requires std::is_constructible_v<Variant, T&&>
    MailError(T&& v) : v_(std::forward<T>(v)) {}  // NOLINT
    const Variant& variant() const { return v_; }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(v_);
    }
    std::string message() const;

private:
    Variant v_;
};

class SmtpError {
public:
    enum class Kind { InvalidAddress, BuildMessage, AuthRejected, Transport };
    SmtpError(Kind kind, std::string text = {}) : kind_(kind), text_(std::move(text)) {}
    Kind kind() const { return kind_; }
    std::string message() const;

private:
    Kind kind_;
    std::string text_;
};

// Reading an RRULE value; every kind but MissingFreq carries the offending value as written.
class RruleError {
public:
    enum class Kind {
        MissingFreq,
        UnknownFreq,
        InvalidInterval,
        InvalidCount,
        InvalidUntil,
        InvalidByMonthDay,
        InvalidByMonth,
        InvalidBySetPos
    };
    RruleError(Kind kind, std::string value = {}) : kind_(kind), value_(std::move(value)) {}
    Kind kind() const { return kind_; }
    std::string message() const;

private:
    Kind kind_;
    std::string value_;
};

// The HTTP side of the calendar-server and contact-server clients: same variants, texts that name
// the protocol.
enum class DavProtocol { CalDav, CardDav };

template <DavProtocol P>
class DavClientError {
public:
    enum class Kind { Http, Status, InvalidUrl, NotUtf8 };
    DavClientError(Kind kind, std::string text, std::uint16_t status = 0)
        : kind_(kind), text_(std::move(text)), status_(status) {}
    static DavClientError status_error(std::uint16_t status, std::string body) {
        return DavClientError(Kind::Status, std::move(body), status);
    }
    Kind kind() const { return kind_; }
    std::string message() const;

private:
    Kind kind_;
    std::string text_;
    std::uint16_t status_;
};
using CalDavClientError = DavClientError<DavProtocol::CalDav>;
using CardDavClientError = DavClientError<DavProtocol::CardDav>;

// A failure of the credential store carried into a command's message.
class KeyringError {
public:
    explicit KeyringError(platform::secrets::StoreError error) : error_(std::move(error)) {}
    const platform::secrets::StoreError& store_error() const { return error_; }
    std::string message() const { return "keyring error: " + error_.description(); }

private:
    platform::secrets::StoreError error_;
};

// Sending one scheduled e-mail; its text becomes that e-mail's failure reason.
class ScheduledSendError {
public:
    enum class Kind { Json, NoPassword, Keychain, Smtp };
    ScheduledSendError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    Kind kind() const { return kind_; }
    std::string message() const;

private:
    Kind kind_;
    std::string text_;
};

}  // namespace ondrel::mail
