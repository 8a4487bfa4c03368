#include "mail/account.hpp"
#include "serde/date_time.hpp"
#include "serde/dsl.hpp"

namespace ondrel::mail {

using namespace serde::dsl;

const serde::Codec& serde_codec(const AccountConfig*) {
    static const auto codec = record<AccountConfig>("AccountConfig")
                                  .field("email", &AccountConfig::email)
                                  .field("imap_host", &AccountConfig::imap_host)
                                  .field("imap_tls", &AccountConfig::imap_tls)
                                  .field("imap_port", &AccountConfig::imap_port)
                                  .field("smtp_host", &AccountConfig::smtp_host)
                                  .field("smtp_tls", &AccountConfig::smtp_tls)
                                  .field("smtp_port", &AccountConfig::smtp_port)
                                  .field("username", &AccountConfig::username)
                                  .field("display_name", &AccountConfig::display_name);
    return codec;
}

const serde::Codec& serde_codec(const MessageImportance*) {
    static const auto codec = unit_enum<MessageImportance>("MessageImportance", {"High", "Normal", "Low"});
    return codec;
}

const serde::Codec& serde_codec(const MessageSummary*) {
    static const auto codec = record<MessageSummary>("MessageSummary")
                                  .field("uid", &MessageSummary::uid)
                                  .field("subject", &MessageSummary::subject)
                                  .field("from", &MessageSummary::from)
                                  .field("date_utc", &MessageSummary::date_utc, defaulted | skip_if_none)
                                  .field("unread", &MessageSummary::unread)
                                  .field("has_attachments", &MessageSummary::has_attachments)
                                  .field("preview", &MessageSummary::preview, defaulted | skip_if_empty)
                                  .field("importance", &MessageSummary::importance, defaulted | skip_if_none)
                                  .field("size_bytes", &MessageSummary::size_bytes, defaulted | skip_if_none);
    return codec;
}

const serde::Codec& serde_codec(const FolderSummary*) {
    static const auto codec = record<FolderSummary>("FolderSummary")
                                  .field("name", &FolderSummary::name)
                                  .field("path", &FolderSummary::path)
                                  .field("messages", &FolderSummary::messages)
                                  .field("unread_count", &FolderSummary::unread_count);
    return codec;
}

}  // namespace ondrel::mail
