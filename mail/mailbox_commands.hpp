#pragma once
// The bodies of the mail commands that talk to the account's IMAP server, and the offline stub
// mailbox. Each server command is one whole exchange: password from the credential store, its
// own connection and login, its one request, LOGOUT, and only then the reply; every failure comes
// back as the text the front end shows.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/secret_text.hpp"
#include "mail/account.hpp"
#include "mail/imap/connection.hpp"

namespace ondrel::mail {

// The account's stored password, or the command's text: "ler senha do keychain: keyring error:
// …" when the store fails, "nenhuma senha salva pra '<email>' — salve antes de <action>" when it
// holds none.
std::expected<SecretText, std::string> account_password(const AccountConfig& account, std::string_view action_words);

// Logs in with a password just typed (the store is neither read nor written) and logs out.
std::expected<void, MailError> validate_credentials(const AccountConfig& account, const SecretText& password,
                                                    const ConnectSettings& settings = {});

// The newest `limit` messages of INBOX (0 counts as 1), oldest of them first.
std::expected<std::vector<MessageSummary>, std::string> list_inbox(const AccountConfig& account, std::uint32_t limit,
                                                                   const ConnectSettings& settings = {});

// Every folder the server lists, in its order.
std::expected<std::vector<FolderSummary>, std::string> list_folders(const AccountConfig& account,
                                                                    const ConnectSettings& settings = {});

// A fixed mailbox of four empty folders, without account, connection or cache.
std::vector<FolderSummary> stub_mailbox();

// The message-set of the newest `count` of `exists` messages ("101:150"); none when empty.
std::optional<std::string> newest_messages_set(std::uint32_t exists, std::uint32_t count);

// The summary of one FETCH answer; none without UID or envelope.
std::optional<MessageSummary> summary_of_fetch(const imap::FetchData& fetched);

}  // namespace ondrel::mail
