// Handlers of the mail, calendar-server and contact-server commands.
// Each handler is filled here with slots.fill(CommandArea::Mail, "<name>", body); see
// dispatcher.hpp. A handler reads its arguments, calls one function of the mail component and
// shapes the answer; connections, passwords and error texts live in mail/.
#include "mail/account.hpp"
#include "mail/credentials.hpp"
#include "mail/background_pass.hpp"
#include "mail/folder_sync.hpp"
#include "mail/draft_upload.hpp"
#include "mail/idle_apply.hpp"
#include "mail/idle_registry.hpp"
#include "mail/mailbox_commands.hpp"
#include "mail/mailbox_files.hpp"
#include "mail/message_commands.hpp"
#include "mail/outgoing_records.hpp"
#include "mail/read_receipts.hpp"
#include "mail/smtp/smtp_sender.hpp"
#include "storage/db_state.hpp"
#include "storage/organiser_serde.hpp"
#include "core/text/utf8.hpp"
#include "core/tasks/pools.hpp"
#include "core/time/clock.hpp"
#include "serde/serde.hpp"
#include "platform/file_opener.hpp"
#include "src/commands/areas.hpp"
#include "src/commands/shell/shell_commands.hpp"
#include "src/commands/calendar_server.hpp"

namespace ondrel::app::commands {

namespace {

std::expected<mail::AccountConfig, std::string> account_argument(const CommandCall& call) {
    auto value = call.record_value("config", false);
    if (!value) return std::unexpected(value.error());
    auto account = serde::from_json<mail::AccountConfig>(**value);
    if (!account) return std::unexpected(call.record_error("config", account.error().message()));
    return std::move(*account);
}

std::expected<SecretText, std::string> password_argument(const CommandCall& call) {
    auto text = call.record_arg<std::string>("password");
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
    auto email = call.record_arg<std::string>("email");
    if (!email) return std::unexpected(email.error());
    auto password = password_argument(call);
    if (!password) return std::unexpected(password.error());
    auto stored = mail::store_mail_password(std::string(prefix) + *email, *password);
    if (!stored) return std::unexpected(stored.error().message());
    return Output::null();
}

Answer calendar_delete_password(CommandCall& call) {
    auto email = call.record_arg<std::string>("email");
    if (!email) return std::unexpected(email.error());
    auto deleted = mail::delete_mail_password(std::string(mail::kCalDavUserPrefix) + *email);
    if (!deleted) return std::unexpected(deleted.error().message());
    return Output::null();
}

Answer mail_list_inbox(CommandCall& call) {
    auto account = account_argument(call);
    if (!account) return std::unexpected(account.error());
    auto limit = call.record_arg<std::uint32_t>("limit");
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

mail::SmtpSettings smtp_settings(const CommandCall& call) {
    mail::SmtpSettings settings;
    settings.ca_file = connect_settings(call).ca_file;
    return settings;
}

template <class T>
std::expected<std::vector<T>, std::string> optional_records(
    const CommandCall& call, std::string_view key, bool required,
    std::expected<std::vector<T>, std::string> (*read)(const serde::Json&)) {
    auto value = call.optional_record_arg<serde::Json>(key);
    if (!value) return std::unexpected(value.error());
    if (!*value) {
        if (required) {
            auto missing = call.record_value(key, false);
            if (!missing) return std::unexpected(missing.error());
            return std::unexpected(call.record_error(key, "invalid type: null, expected a sequence"));
        }
        return std::vector<T>{};
    }
    auto records = read(**value);
    if (!records) return std::unexpected(call.record_error(key, records.error()));
    return std::move(*records);
}

struct SendArguments {
    mail::AccountConfig account;
    mail::OutgoingMessage message;
    std::vector<mail::AttachmentInputDto> attachments;
};

// The arguments of both send commands, in their order; `with_attachments` adds the required
// `attachments` array.
std::expected<SendArguments, std::string> send_arguments(const CommandCall& call, bool with_attachments) {
    SendArguments out;
    auto account = account_argument(call);
    if (!account) return std::unexpected(account.error());
    out.account = std::move(*account);
    auto from_display = call.optional_record_arg<std::string>("fromDisplay");
    if (!from_display) return std::unexpected(from_display.error());
    auto to = call.record_arg<serde::Json>("to");
    if (!to) return std::unexpected(to.error());
    auto strings = [&](std::string_view key, const serde::Json& value) -> std::expected<std::vector<std::string>, std::string> {
        if (!value.is_array()) return std::unexpected(call.record_error(key, "invalid type, expected a sequence"));
        std::vector<std::string> list;
        for (const auto& item : value.items()) {
            if (!item.is_string()) return std::unexpected(call.record_error(key, "invalid type, expected a string"));
            list.emplace_back(item.as_string());
        }
        return list;
    };
    auto to_list = strings("to", *to);
    if (!to_list) return std::unexpected(to_list.error());
    auto cc = call.record_arg<serde::Json>("cc");
    if (!cc) return std::unexpected(cc.error());
    auto cc_list = strings("cc", *cc);
    if (!cc_list) return std::unexpected(cc_list.error());
    auto bcc = call.optional_record_arg<serde::Json>("bcc");
    if (!bcc) return std::unexpected(bcc.error());
    std::vector<std::string> bcc_list;
    if (*bcc) {
        auto read = strings("bcc", **bcc);
        if (!read) return std::unexpected(read.error());
        bcc_list = std::move(*read);
    }
    auto subject = call.record_arg<std::string>("subject");
    if (!subject) return std::unexpected(subject.error());
    auto body_text = call.record_arg<std::string>("bodyText");
    if (!body_text) return std::unexpected(body_text.error());
    auto body_html = call.optional_record_arg<std::string>("bodyHtml");
    if (!body_html) return std::unexpected(body_html.error());
    if (with_attachments) {
        auto attachments = optional_records<mail::AttachmentInputDto>(call, "attachments", true, mail::read_attachments);
        if (!attachments) return std::unexpected(attachments.error());
        out.attachments = std::move(*attachments);
    }
    auto images = optional_records<mail::InlineImageDto>(call, "inlineImages", false, mail::read_inline_images);
    if (!images) return std::unexpected(images.error());
    auto read_receipt_to = call.optional_record_arg<std::string>("readReceiptTo");
    if (!read_receipt_to) return std::unexpected(read_receipt_to.error());
    auto delivery_receipt_to = call.optional_record_arg<std::string>("deliveryReceiptTo");
    if (!delivery_receipt_to) return std::unexpected(delivery_receipt_to.error());

    auto& m = out.message;
    m.from = out.account.email;
    m.from_name = *from_display ? std::move(*from_display) : out.account.display_name;
    m.to = std::move(*to_list);
    m.cc = std::move(*cc_list);
    m.bcc = std::move(bcc_list);
    m.subject = std::move(*subject);
    m.body_text = std::move(*body_text);
    m.body_html = std::move(*body_html);
    m.inline_images = std::move(*images);
    m.read_receipt_to = std::move(*read_receipt_to);
    m.delivery_receipt_to = std::move(*delivery_receipt_to);
    return out;
}

Answer send_email(CommandCall& call, bool with_attachments) {
    auto arguments = send_arguments(call, with_attachments);
    if (!arguments) return std::unexpected(arguments.error());
    auto password = mail::account_password(arguments->account, "enviar");
    if (!password) return std::unexpected(password.error());
    auto sent = mail::smtp_send_with_attachments(arguments->message, arguments->attachments, arguments->account,
                                                 *password, smtp_settings(call));
    if (!sent) return std::unexpected(sent.error().message());
    return Output::null();
}

Answer mail_send_mdn(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto account = account_argument(call);
    if (!account) return std::unexpected(account.error());
    auto folder = call.record_arg<std::string>("folder");
    if (!folder) return std::unexpected(folder.error());
    auto uid = call.record_arg<std::uint32_t>("uid");
    if (!uid) return std::unexpected(uid.error());
    auto sent = mail::send_read_receipt(**db, *account, *folder, *uid, smtp_settings(call), time::system_clock().now(),
                                         mail::load_mail_password);
    if (!sent) return std::unexpected(sent.error());
    return Output::null();
}

// --- watching a folder ---

Answer mail_start_idle(CommandCall& call) {
    auto account = account_argument(call);
    if (!account) return std::unexpected(account.error());
    auto folder = call.record_arg<std::string>("folder");
    if (!folder) return std::unexpected(folder.error());
    auto registry = call.state<mail::IdleRegistry>("idleState");
    if (!registry) return std::unexpected(registry.error());
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    platform::Host& host = call.host();
    storage::DbState& state = **db;
    // New mail starts the folder's pass (sync, then the account's rules) on the blocking pool.
    auto new_mail = [&host, &state, account = *account, folder = *folder, settings = connect_settings(call),
                     smtp = smtp_settings(call)] {
        tasks::blocking_pool().spawn([&host, &state, account, folder, settings, smtp] {
            const mail::BackgroundPassSinks sinks{
                [&host](const mail::RuleApplied& applied) {
                    host.emit("mail_rule_applied", mail::rule_applied_payload(applied));
                },
                [&host](const mail::VacationReplySent& sent) {
                    host.emit("mail_vacation_reply_sent", mail::vacation_reply_payload(sent));
                }};
            mail::background_sync(state, account, folder, time::system_clock(), sinks, settings, smtp);
        });
    };
    auto applier = mail::idle_event_applier(
        state, [&host](std::string_view event, const serde::Json& payload) { host.emit(event, payload); },
        std::move(new_mail));
    auto started = (*registry)->start(*account, *folder, std::move(applier), connect_settings(call));
    if (!started) return std::unexpected(started.error());
    return Output::null();
}

Answer mail_stop_idle(CommandCall& call) {
    auto account_email = call.record_arg<std::string>("accountEmail");
    if (!account_email) return std::unexpected(account_email.error());
    auto folder = call.optional_record_arg<std::string>("folder");
    if (!folder) return std::unexpected(folder.error());
    auto registry = call.state<mail::IdleRegistry>("idleState");
    if (!registry) return std::unexpected(registry.error());
    (*registry)->stop(*account_email, *folder ? std::optional<std::string_view>(**folder) : std::nullopt);
    return Output::null();
}

// --- one message on the server ---

Answer mail_sync_inbox(CommandCall& call) {
    auto account = account_argument(call);
    if (!account) return std::unexpected(account.error());
    auto folder = call.record_arg<std::string>("folder");
    if (!folder) return std::unexpected(folder.error());
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto summary = mail::sync_inbox(**db, *account, *folder, time::system_clock(), connect_settings(call));
    if (!summary) return std::unexpected(summary.error());
    return Output::json_text(mail::sync_summary_json(*summary));
}

// The message's place: `config`, the folder under `folder_key`, `uid`.
struct MessageArguments {
    mail::AccountConfig account;
    std::string folder;
    std::uint32_t uid = 0;
};

std::expected<MessageArguments, std::string> message_arguments(const CommandCall& call,
                                                               std::string_view folder_key = "folder") {
    auto account = account_argument(call);
    if (!account) return std::unexpected(account.error());
    auto folder = call.record_arg<std::string>(folder_key);
    if (!folder) return std::unexpected(folder.error());
    auto uid = call.record_arg<std::uint32_t>("uid");
    if (!uid) return std::unexpected(uid.error());
    return MessageArguments{std::move(*account), std::move(*folder), *uid};
}

Answer mail_fetch_message_body(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto m = message_arguments(call);
    if (!m) return std::unexpected(m.error());
    auto body = mail::open_message(**db, m->account, m->folder, m->uid, connect_settings(call));
    if (!body) return std::unexpected(body.error());
    return Output::json_text(std::move(*body));
}

Answer mail_set_flag(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto m = message_arguments(call);
    if (!m) return std::unexpected(m.error());
    auto flag = call.record_arg<std::string>("flag");
    if (!flag) return std::unexpected(flag.error());
    auto op = call.record_arg<std::string>("op");
    if (!op) return std::unexpected(op.error());
    auto changed = mail::change_message_flag(**db, m->account, m->folder, m->uid, *flag, *op, connect_settings(call));
    if (!changed) return std::unexpected(changed.error());
    return Output::null();
}

Answer mail_move_message(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto m = message_arguments(call, "fromFolder");
    if (!m) return std::unexpected(m.error());
    auto to_folder = call.record_arg<std::string>("toFolder");
    if (!to_folder) return std::unexpected(to_folder.error());
    auto moved = mail::move_cached_message(**db, m->account, m->folder, m->uid, *to_folder, connect_settings(call));
    if (!moved) return std::unexpected(moved.error());
    return Output::null();
}

Answer mail_list_attachments(CommandCall& call) {
    auto m = message_arguments(call);
    if (!m) return std::unexpected(m.error());
    auto listed = mail::list_message_attachments(m->account, m->folder, m->uid, connect_settings(call));
    if (!listed) return std::unexpected(listed.error());
    return Output::json_text(mail::attachments_json(*listed));
}

Answer mail_download_attachment(CommandCall& call) {
    auto m = message_arguments(call);
    if (!m) return std::unexpected(m.error());
    auto part_id = call.record_arg<std::string>("partId");
    if (!part_id) return std::unexpected(part_id.error());
    auto bytes = mail::download_attachment(m->account, m->folder, m->uid, *part_id, connect_settings(call));
    if (!bytes) return std::unexpected(bytes.error());
    return Output::bytes(std::vector<unsigned char>(bytes->begin(), bytes->end()));
}

Answer mail_get_cid_image(CommandCall& call) {
    auto m = message_arguments(call);
    if (!m) return std::unexpected(m.error());
    auto cid = call.record_arg<std::string>("cid");
    if (!cid) return std::unexpected(cid.error());
    auto image = mail::cid_image_json(m->account, m->folder, m->uid, *cid, connect_settings(call));
    if (!image) return std::unexpected(image.error());
    return Output::json_text(std::move(*image));
}

Answer mail_open_attachment(CommandCall& call) {
    auto m = message_arguments(call);
    if (!m) return std::unexpected(m.error());
    auto part_id = call.record_arg<std::string>("partId");
    if (!part_id) return std::unexpected(part_id.error());
    auto filename = call.record_arg<std::string>("filename");
    if (!filename) return std::unexpected(filename.error());
    auto data_dir = data_dir_of(call);
    const mail::OpenAttachmentRequest request{std::move(m->folder), m->uid, std::move(*part_id), std::move(*filename)};
    auto path = mail::open_attachment(m->account, request,
                                      data_dir ? std::optional(std::move(*data_dir)) : std::nullopt,
                                      platform::file_opener_of(call.host().state()), connect_settings(call));
    if (!path) return std::unexpected(path.error());
    return serde::Json(text::to_utf8_lossy(path->string()));
}

// --- whole mailboxes ---

Answer mail_search_messages(CommandCall& call) {
    auto account_email = call.record_arg<std::string>("accountEmail");
    if (!account_email) return std::unexpected(account_email.error());
    auto query = call.record_arg<std::string>("query");
    if (!query) return std::unexpected(query.error());
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto hits = mail::search_cached_messages(**db, *account_email, *query);
    if (!hits) return std::unexpected(hits.error());
    return Output::json_text(mail::search_hits_json(*hits));
}

Answer mail_index_message_body(CommandCall& call) {
    auto account_email = call.record_arg<std::string>("accountEmail");
    if (!account_email) return std::unexpected(account_email.error());
    auto folder = call.record_arg<std::string>("folder");
    if (!folder) return std::unexpected(folder.error());
    auto uid = call.record_arg<std::uint32_t>("uid");
    if (!uid) return std::unexpected(uid.error());
    auto body_text = call.record_arg<std::string>("bodyText");
    if (!body_text) return std::unexpected(body_text.error());
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto stored = mail::index_body_locked(**db, *account_email, *folder, *uid, *body_text, time::system_clock());
    if (!stored) return std::unexpected(stored.error());
    return Output::null();
}

Answer mail_export_mbox(CommandCall& call) {
    auto account_email = call.record_arg<std::string>("accountEmail");
    if (!account_email) return std::unexpected(account_email.error());
    auto folder = call.record_arg<std::string>("folder");
    if (!folder) return std::unexpected(folder.error());
    auto path = call.record_arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto written = mail::export_folder_mbox(**db, *account_email, *folder, std::filesystem::path(*path));
    if (!written) return std::unexpected(written.error());
    return serde::Json(*written);
}

Answer mail_import_mbox(CommandCall& call) {
    auto account = account_argument(call);
    if (!account) return std::unexpected(account.error());
    auto mbox_path = call.record_arg<std::string>("mboxPath");
    if (!mbox_path) return std::unexpected(mbox_path.error());
    auto target_folder = call.record_arg<std::string>("targetFolder");
    if (!target_folder) return std::unexpected(target_folder.error());
    // The password comes first: a missing one is reported before the file is looked at.
    auto password = mail::load_mail_password(account->email);
    if (!password) return std::unexpected("ler senha do keychain: " + password.error().message());
    if (!*password) return std::unexpected("nenhuma senha IMAP salva pra '" + account->email + "'");
    auto imported = mail::import_mbox(*account, **password, std::filesystem::path(*mbox_path), *target_folder,
                                      connect_settings(call));
    if (!imported) return std::unexpected(imported.error());
    return serde::Json(*imported);
}

// A copy of a local draft in a folder of the server; every call adds one more.
Answer mail_sync_draft_to_imap(CommandCall& call) {
    auto account = account_argument(call);
    if (!account) return std::unexpected(account.error());
    auto draft = call.record_arg<storage::MailDraftRow>("draft");
    if (!draft) return std::unexpected(draft.error());
    auto folder = call.optional_record_arg<std::string>("folder");
    if (!folder) return std::unexpected(folder.error());
    auto uploaded = mail::upload_draft(*account, *draft, *folder, mail::load_mail_password, connect_settings(call));
    if (!uploaded) return std::unexpected(uploaded.error());
    return Output::null();
}

}  // namespace

void register_mail_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Mail, "mail_send_email", [](CommandCall& call) { return send_email(call, false); });
    slots.fill(CommandArea::Mail, "mail_send_email_with_attachments",
               [](CommandCall& call) { return send_email(call, true); });
    slots.fill(CommandArea::Mail, "mail_send_mdn", mail_send_mdn);
    slots.fill(CommandArea::Mail, "mail_validate_credentials", mail_validate_credentials);
    slots.fill(CommandArea::Mail, "mail_save_password", [](CommandCall& call) { return save_password(call, ""); });
    slots.fill(CommandArea::Mail, "calendar_save_password",
               [](CommandCall& call) { return save_password(call, mail::kCalDavUserPrefix); });
    slots.fill(CommandArea::Mail, "calendar_delete_password", calendar_delete_password);
    slots.fill(CommandArea::Mail, "mail_list_inbox", mail_list_inbox);
    slots.fill(CommandArea::Mail, "mail_list_folders", mail_list_folders);
    slots.fill(CommandArea::Mail, "mail_sync_inbox", mail_sync_inbox);
    slots.fill(CommandArea::Mail, "mail_start_idle", mail_start_idle);
    slots.fill(CommandArea::Mail, "mail_stop_idle", mail_stop_idle);
    slots.fill(CommandArea::Mail, "mail_fetch_message_body", mail_fetch_message_body);
    slots.fill(CommandArea::Mail, "mail_set_flag", mail_set_flag);
    slots.fill(CommandArea::Mail, "mail_move_message", mail_move_message);
    slots.fill(CommandArea::Mail, "mail_list_attachments", mail_list_attachments);
    slots.fill(CommandArea::Mail, "mail_download_attachment", mail_download_attachment);
    slots.fill(CommandArea::Mail, "mail_get_cid_image", mail_get_cid_image);
    slots.fill(CommandArea::Mail, "mail_open_attachment", mail_open_attachment);
    register_calendar_server_commands(slots);
    slots.fill(CommandArea::Mail, "mail_search_messages", mail_search_messages);
    slots.fill(CommandArea::Mail, "mail_index_message_body", mail_index_message_body);
    slots.fill(CommandArea::Mail, "mail_export_mbox", mail_export_mbox);
    slots.fill(CommandArea::Mail, "mail_import_mbox", mail_import_mbox);
    slots.fill(CommandArea::Mail, "mail_sync_draft_to_imap", mail_sync_draft_to_imap);
}

}  // namespace ondrel::app::commands
