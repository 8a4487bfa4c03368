// Handlers of the mail, calendar-server and contact-server commands.
// Each handler is filled here with slots.fill(CommandArea::Mail, "<name>", body); see
// dispatcher.hpp. A handler reads its arguments, calls one function of the mail component and
// shapes the answer; connections, passwords and error texts live in mail/.
#include "mail/account.hpp"
#include "mail/credentials.hpp"
#include "mail/mailbox_commands.hpp"
#include "serde/serde.hpp"
#include "src/commands/areas.hpp"

namespace ondrel::app::commands {

namespace {

std::expected<mail::AccountConfig, std::string> account_argument(const CommandCall& call) {
    auto value = call.arg_value("config");
    if (!value) return std::unexpected(value.error());
    auto account = serde::from_json<mail::AccountConfig>(**value);
    if (!account) return std::unexpected(call.argument_error("config", account.error().message()));
    return std::move(*account);
}

std::expected<SecretText, std::string> password_argument(const CommandCall& call) {
    auto text = call.arg<std::string>("password");
    if (!text) return std::unexpected(text.error());
    return SecretText(std::move(*text));
}

// Connection settings registered by the host (a test's own CA file); otherwise the defaults:
// the system's trust store and the usual time limits.
mail::ConnectSettings connect_settings(const CommandCall& call) {
    if (const auto* settings = call.host().state().try_get<mail::ConnectSettings>()) return *settings;
    return {};
}

Answer mail_validate_credentials(CommandCall& call) {
    auto account = account_argument(call);
    if (!account) return std::unexpected(account.error());
    auto password = password_argument(call);
    if (!password) return std::unexpected(password.error());
    auto validated = mail::validate_credentials(*account, *password, connect_settings(call));
    if (!validated) return std::unexpected(validated.error().message());
    return Output::null();
}

// Both password commands store under "ondrel-mail"; the calendar one under "caldav:" + email.
Answer save_password(CommandCall& call, std::string_view prefix) {
    auto email = call.arg<std::string>("email");
    if (!email) return std::unexpected(email.error());
    auto password = password_argument(call);
    if (!password) return std::unexpected(password.error());
    auto stored = mail::store_mail_password(std::string(prefix) + *email, *password);
    if (!stored) return std::unexpected(stored.error().message());
    return Output::null();
}

Answer calendar_delete_password(CommandCall& call) {
    auto email = call.arg<std::string>("email");
    if (!email) return std::unexpected(email.error());
    auto deleted = mail::delete_mail_password(std::string(mail::kCalDavUserPrefix) + *email);
    if (!deleted) return std::unexpected(deleted.error().message());
    return Output::null();
}

Answer mail_list_inbox(CommandCall& call) {
    auto account = account_argument(call);
    if (!account) return std::unexpected(account.error());
    auto limit = call.arg<std::uint32_t>("limit");
    if (!limit) return std::unexpected(limit.error());
    auto messages = mail::list_inbox(*account, *limit, connect_settings(call));
    if (!messages) return std::unexpected(messages.error());
    return Output::json_text(serde::to_json(*messages));
}

Answer mail_list_folders(CommandCall& call) {
    auto account = account_argument(call);
    if (!account) return std::unexpected(account.error());
    auto folders = mail::list_folders(*account, connect_settings(call));
    if (!folders) return std::unexpected(folders.error());
    return Output::json_text(serde::to_json(*folders));
}

}  // namespace

void register_mail_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Mail, "mail_validate_credentials", mail_validate_credentials);
    slots.fill(CommandArea::Mail, "mail_save_password", [](CommandCall& call) { return save_password(call, ""); });
    slots.fill(CommandArea::Mail, "calendar_save_password",
               [](CommandCall& call) { return save_password(call, mail::kCalDavUserPrefix); });
    slots.fill(CommandArea::Mail, "calendar_delete_password", calendar_delete_password);
    slots.fill(CommandArea::Mail, "mail_list_inbox", mail_list_inbox);
    slots.fill(CommandArea::Mail, "mail_list_folders", mail_list_folders);
}

}  // namespace ondrel::app::commands
