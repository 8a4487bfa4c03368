#include "mail/draft_upload.hpp"

#include "core/text/utf8.hpp"
#include "mail/message_operations.hpp"
#include "mail/mime/message_builder.hpp"

namespace ondrel::mail {

std::vector<std::string> split_address_list(std::string_view text) {
    std::vector<std::string> out;
    for (;;) {
        const auto comma = text.find(',');
        const std::string_view piece = text::trim(text.substr(0, comma));
        if (!piece.empty()) out.emplace_back(piece);
        if (comma == std::string_view::npos) return out;
        text.remove_prefix(comma + 1);
    }
}

OutgoingMessage draft_to_outgoing_message(const storage::MailDraftRow& draft, const AccountConfig& account) {
    OutgoingMessage message;
    message.from = account.email;
    message.from_name = account.display_name;
    message.to = split_address_list(draft.to_addrs);
    message.cc = split_address_list(draft.cc_addrs);
    message.bcc = split_address_list(draft.bcc_addrs);
    message.subject = draft.subject;
    message.body_text = draft.body_text;
    message.body_html = draft.body_html;
    return message;
}

std::expected<void, std::string> upload_draft(const AccountConfig& account, const storage::MailDraftRow& draft,
                                              const std::optional<std::string>& folder,
                                              const PasswordLookup& passwords, const ConnectSettings& settings) {
    auto password = passwords(account.email);
    if (!password) return std::unexpected("ler senha do keychain: " + password.error().message());
    if (!*password) return std::unexpected("senha nao encontrada no keychain para " + account.email);
    OutgoingMessage message = draft_to_outgoing_message(draft, account);
    if (message.to.empty()) message.to.push_back(account.email);
    auto bytes = build_message_bytes(message);
    if (!bytes) return std::unexpected(bytes.error().message());
    auto appended = append_message(account, **password, folder.value_or("Drafts"), *bytes, settings);
    if (!appended) return std::unexpected(appended.error().message());
    return {};
}

}  // namespace ondrel::mail
