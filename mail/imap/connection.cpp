#include "mail/imap/connection.hpp"

#include "core/log/log.hpp"
#include "core/net/tcp_stream.hpp"
#include "core/net/tls_stream.hpp"
#include "mail/utilities.hpp"

namespace ondrel::mail {

std::expected<imap::Client, MailError> imap_connect(const AccountConfig& account, const SecretText& password,
                                                    const ConnectSettings& settings) {
    const std::string& host = account.imap_host;
    const std::uint16_t port = account.imap_port;
    auto tcp = net::TcpStream::connect(host, port, net::deadline_after(settings.tcp_timeout), settings.cancel);
    if (!tcp) {
        if (tcp.error().kind() == net::NetError::Kind::Timeout) return std::unexpected(MailError::Timeout{host, port, ConnectStage::Tcp});
        return std::unexpected(MailError::Connect{host, port, tcp.error().text()});
    }
    const net::TlsConfig tls_config{host, settings.ca_file};
    auto tls = net::TlsStream::handshake(std::move(*tcp), tls_config, net::deadline_after(settings.tls_timeout), settings.cancel);
    if (!tls) {
        if (tls.error().kind() == net::NetError::Kind::Timeout) return std::unexpected(MailError::Timeout{host, port, ConnectStage::Tls});
        return std::unexpected(MailError::Tls{tls.error().text()});
    }
    imap::Client client(std::move(*tls), settings.client, settings.cancel);
    if (auto login = client.login(account.username, password.reveal()); !login) {
        return std::unexpected(login_failure(login.error()));
    }
    return client;
}

void imap_logout(imap::Client client) {
    if (auto done = client.logout(); !done) {
        log::debug("ondrel_mail::imap_client", "logout IMAP falhou (ignorado)", {{"error", done.error().description()}});
    }
}

}  // namespace ondrel::mail
