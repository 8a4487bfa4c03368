#pragma once
// The mail records that travel as JSON between the front end and the back end: the account's
// server settings (read only; sent whole with every command that talks to a server), one line of
// a message list and one folder of a folder list (written only).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/time/civil.hpp"
#include "serde/codec.hpp"

namespace ondrel::mail {

struct AccountConfig {
    std::string email;  // also the user name of the account's password in the credential store
    std::string imap_host;
    bool imap_tls = true;  // not consulted: every IMAP connection is TLS from the first byte
    std::uint16_t imap_port = 0;
    std::string smtp_host;
    bool smtp_tls = true;
    std::uint16_t smtp_port = 0;
    std::string username;  // the login name, sent unchanged even when empty
    std::optional<std::string> display_name;
};

enum class MessageImportance { High, Normal, Low };

struct MessageSummary {
    std::uint32_t uid = 0;
    std::string subject;
    std::string from;
    std::optional<time::UtcTime> date_utc;
    bool unread = false;
    bool has_attachments = false;
    std::string preview;
    std::optional<MessageImportance> importance;
    std::optional<std::uint32_t> size_bytes;
};

struct FolderSummary {
    std::string name;  // shown to the user
    std::string path;  // the mailbox name on the server
    std::vector<MessageSummary> messages;
    std::uint64_t unread_count = 0;
};

const serde::Codec& serde_codec(const AccountConfig*);
const serde::Codec& serde_codec(const MessageImportance*);
const serde::Codec& serde_codec(const MessageSummary*);
const serde::Codec& serde_codec(const FolderSummary*);

}  // namespace ondrel::mail
