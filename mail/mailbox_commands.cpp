#include "mail/mailbox_commands.hpp"

#include <algorithm>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "mail/credentials.hpp"
#include "mail/imap/mailbox_name.hpp"
#include "mail/utilities.hpp"

namespace ondrel::mail {

namespace {

std::string imap_failure(const imap::ImapError& error) { return MailError(MailError::Imap{error}).message(); }

// The items of the inbox listing: no body, and nothing that sets \Seen.
constexpr std::string_view kInboxItems = "(UID ENVELOPE FLAGS BODY.PEEK[HEADER.FIELDS (FROM SUBJECT DATE)])";

}  // namespace

std::expected<SecretText, std::string> account_password(const AccountConfig& account, std::string_view action_words) {
    auto loaded = load_mail_password(account.email);
    if (!loaded) return std::unexpected("ler senha do keychain: " + loaded.error().message());
    if (!*loaded) {
        return std::unexpected("nenhuma senha salva pra '" + account.email + "' — salve antes de " + std::string(action_words));
    }
    return std::move(**loaded);
}

std::expected<void, MailError> validate_credentials(const AccountConfig& account, const SecretText& password,
                                                    const ConnectSettings& settings) {
    auto client = imap_connect(account, password, settings);
    if (!client) return std::unexpected(client.error());
    imap_logout(std::move(*client));
    return {};
}

std::optional<std::string> newest_messages_set(std::uint32_t exists, std::uint32_t count) {
    if (exists == 0) return std::nullopt;
    const std::uint32_t n = std::max<std::uint32_t>(count, 1);
    const std::uint32_t first = exists >= n ? exists - n + 1 : 1;
    return std::to_string(first) + ":" + std::to_string(exists);
}

std::optional<MessageSummary> summary_of_fetch(const imap::FetchData& fetched) {
    if (!fetched.uid || !fetched.envelope) return std::nullopt;
    const imap::Envelope& envelope = *fetched.envelope;
    MessageSummary summary;
    summary.uid = *fetched.uid;
    summary.subject = text::to_utf8_lossy(envelope.subject.value_or(""));
    if (!envelope.from.empty()) summary.from = envelope_display_address(envelope.from.front());
    if (envelope.date && text::is_valid_utf8(*envelope.date)) {
        if (auto date = parse_envelope_date(*envelope.date)) summary.date_utc = date->utc;
    }
    const auto& flags = fetched.flags ? *fetched.flags : std::vector<std::string>{};
    summary.unread = std::none_of(flags.begin(), flags.end(),
                                  [](const std::string& f) { return text::equals_ignoring_ascii_case(f, "\\Seen"); });
    return summary;
}

std::expected<std::vector<MessageSummary>, std::string> list_inbox(const AccountConfig& account, std::uint32_t limit,
                                                                   const ConnectSettings& settings) {
    auto password = account_password(account, "listar mensagens");
    if (!password) return std::unexpected(password.error());
    auto client = imap_connect(account, *password, settings);
    if (!client) return std::unexpected(client.error().message());
    auto selected = client->select("INBOX");
    if (!selected) return std::unexpected(imap_failure(selected.error()));
    std::vector<imap::FetchData> fetched;
    // The newest messages, found from EXISTS: "1:n" would list the oldest, and servers refuse a
    // range beyond the mailbox's size.
    if (auto set = newest_messages_set(selected->exists, limit)) {
        auto answer = client->fetch(*set, kInboxItems);
        if (!answer) return std::unexpected(imap_failure(answer.error()));
        fetched = std::move(*answer);
    }
    imap_logout(std::move(*client));
    std::vector<MessageSummary> out;
    for (const auto& f : fetched) {
        if (auto summary = summary_of_fetch(f)) out.push_back(std::move(*summary));
    }
    return out;
}

std::expected<std::vector<FolderSummary>, std::string> list_folders(const AccountConfig& account,
                                                                    const ConnectSettings& settings) {
    auto password = account_password(account, "listar pastas");
    if (!password) return std::unexpected(password.error());
    auto client = imap_connect(account, *password, settings);
    if (!client) return std::unexpected(client.error().message());
    auto listed = client->list("", "*");
    if (!listed) return std::unexpected(imap_failure(listed.error()));
    imap_logout(std::move(*client));
    std::vector<FolderSummary> out;
    for (auto& entry : *listed) {
        FolderSummary folder;
        folder.name = folder_display_name(entry.name);
        // A name outside the table is shown decoded ("Relat&APM-rios" as "Relatórios").
        if (folder.name == entry.name) {
            if (auto decoded = imap::decode_mailbox_name(entry.name)) folder.name = std::move(*decoded);
        }
        folder.path = std::move(entry.name);
        out.push_back(std::move(folder));
    }
    return out;
}

std::vector<FolderSummary> stub_mailbox() {
    log::debug("ondrel_mail", "mail stub: emitindo mailbox sintética sem conexão IMAP");
    return {
        {"Caixa de Entrada", "INBOX", {}, 0},
        {"Enviados", "Sent", {}, 0},
        {"Rascunhos", "Drafts", {}, 0},
        {"Lixeira", "Trash", {}, 0},
    };
}

}  // namespace ondrel::mail
