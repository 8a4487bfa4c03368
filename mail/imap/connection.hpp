#pragma once
// The two ends of every IMAP exchange of the mail client: imap_connect turns an account's
// settings and password into a logged-in connection over TLS (implicit TLS from the first byte,
// whatever `imap_tls` says), imap_logout ends one. Nothing is pooled or retried; a connection
// belongs to the one operation that opened it.
#include <chrono>
#include <expected>
#include <string>

#include "core/net/net_error.hpp"
#include "core/secret_text.hpp"
#include "mail/account.hpp"
#include "mail/errors.hpp"
#include "mail/imap/client.hpp"

namespace ondrel::mail {

struct ConnectSettings {
    std::chrono::milliseconds tcp_timeout{20'000};  // resolution and every connection attempt together
    std::chrono::milliseconds tls_timeout{20'000};
    imap::ClientTimeouts client;
    // PEM file of the trusted roots; empty means the system's trust store. Tests name their own CA.
    std::string ca_file;
    const net::CancelSignal* cancel = nullptr;
};

// Connects, completes TLS, sends LOGIN at once (the greeting is taken in while waiting for its
// completion) and answers the logged-in client or the MailError of the step that failed. Logs
// nothing; the password is neither kept nor returned.
std::expected<imap::Client, MailError> imap_connect(const AccountConfig& account, const SecretText& password,
                                                    const ConnectSettings& settings = {});

// Sends LOGOUT and closes; a failure is logged at debug level and goes no further.
void imap_logout(imap::Client client);

}  // namespace ondrel::mail
