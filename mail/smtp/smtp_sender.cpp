#include "mail/smtp/smtp_sender.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

#include "mail/dsn.hpp"

namespace ondrel::mail {

namespace {

constexpr std::uint16_t kImplicitTlsPort = 465;

struct UploadCursor {
    std::string_view bytes;
    std::size_t offset = 0;
};

size_t read_upload(char* buffer, size_t size, size_t count, void* user) {
    auto* cursor = static_cast<UploadCursor*>(user);
    const std::size_t n = std::min(size * count, cursor->bytes.size() - cursor->offset);
    std::memcpy(buffer, cursor->bytes.data() + cursor->offset, n);
    cursor->offset += n;
    return n;
}

// A host name or IP literal only: anything else would change what the URL given to libcurl means.
bool is_plain_host(std::string_view host) {
    if (host.empty()) return false;
    return std::ranges::all_of(host, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == '_' || c == ':';
    });
}

struct SlistOwner {
    curl_slist* list = nullptr;
    ~SlistOwner() { curl_slist_free_all(list); }
};

std::string timeout_text(const AccountConfig& account) {
    return "tempo esgotado ao conectar em " + account.smtp_host + ":" + std::to_string(account.smtp_port);
}

}  // namespace

SmtpError classify_smtp_error(const net::CurlFailure& failure, const AccountConfig& account) {
    if (failure.timed_out) return SmtpError(SmtpError::Kind::Transport, timeout_text(account));
    if (failure.code == CURLE_LOGIN_DENIED) return SmtpError(SmtpError::Kind::AuthRejected);
    return SmtpError(SmtpError::Kind::Transport, failure.text);
}

std::expected<void, SmtpError> send_with_timeout(const BuiltMessage& message, const AccountConfig& account,
                                                 const SecretText& password, const SmtpSettings& settings) {
    if (!is_plain_host(account.smtp_host)) {
        return std::unexpected(SmtpError(SmtpError::Kind::Transport, "servidor SMTP inválido: '" + account.smtp_host + "'"));
    }
    const std::string host = account.smtp_host.find(':') != std::string::npos ? "[" + account.smtp_host + "]" : account.smtp_host;
    const bool implicit_tls = account.smtp_port == kImplicitTlsPort;
    // The path names the client in EHLO.
    const std::string url = std::string(implicit_tls ? "smtps://" : "smtp://") + host + ":" +
                            std::to_string(account.smtp_port) + "/" + std::string(kFallbackMailDomain);
    net::CurlTransfer transfer;
    CURL* curl = static_cast<CURL*>(transfer.handle());
    transfer.require_verified_tls(settings.ca_file);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_USERNAME, account.username.c_str());
    const SecretText secret(password.reveal());  // a NUL-terminated copy, wiped when it goes
    curl_easy_setopt(curl, CURLOPT_PASSWORD, secret.reveal().data());
    const std::string from = "<" + message.envelope_from + ">";
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    SlistOwner recipients;
    for (const auto& r : message.recipients) recipients.list = curl_slist_append(recipients.list, ("<" + r + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.list);
    UploadCursor cursor{message.bytes, 0};
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_upload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &cursor);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.bytes.size()));
    net::CurlFailure failure;
    const bool sent = transfer.perform(settings.limits, failure);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, "");
    if (!sent) return std::unexpected(classify_smtp_error(failure, account));
    return {};
}

std::expected<void, SmtpError> smtp_send(const OutgoingMessage& message, const AccountConfig& account,
                                         const SecretText& password, const SmtpSettings& settings) {
    auto built = build_message(message);
    if (!built) return std::unexpected(built.error());
    return send_with_timeout(*built, account, password, settings);
}

std::expected<void, SmtpError> smtp_send_with_attachments(const OutgoingMessage& message,
                                                          const std::vector<AttachmentInputDto>& attachments,
                                                          const AccountConfig& account, const SecretText& password,
                                                          const SmtpSettings& settings) {
    if (attachments.empty()) return smtp_send(message, account, password, settings);
    auto built = build_message_with_attachments(message, attachments);
    if (!built) return std::unexpected(built.error());
    return send_with_timeout(*built, account, password, settings);
}

}  // namespace ondrel::mail
