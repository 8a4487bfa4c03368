#include "mail/read_receipts.hpp"

#include "mail/dsn.hpp"
#include "serde/json.hpp"
#include "storage/mail_cache.hpp"

namespace ondrel::mail {

namespace {

std::string lock_text(const PoisonError& error) { return "DB lock: " + error.message(); }

}  // namespace

std::expected<void, std::string> send_read_receipt(storage::DbState& db, const AccountConfig& account,
                                                   std::string_view folder, std::uint32_t uid,
                                                   const SmtpSettings& settings, time::UtcTime now,
                                                   const PasswordLookup& password_of) {
    std::optional<storage::ReadReceiptRequest> request;
    {
        auto connection = db.lock();
        if (!connection) return std::unexpected(lock_text(connection.error()));
        auto read = storage::get_read_receipt_request(**connection, account.email, folder, uid);
        if (!read) return std::unexpected("ler mensagem original: " + read.error().message());
        if (!*read) return std::unexpected(std::string("ler mensagem original: nenhuma linha retornada"));
        request = std::move(*read);
    }
    if (!request->read_receipt_to) return std::unexpected(std::string("mensagem nao pediu read receipt"));
    auto password = password_of(account.email);
    if (!password) return std::unexpected("ler senha keychain: " + password.error().message());
    if (!*password) return std::unexpected("senha nao salva para " + account.email);
    const auto receipt = build_read_receipt(account.email, account.display_name, *request->read_receipt_to,
                                            request->subject.value_or(""), now);
    if (auto sent = smtp_send(receipt, account, **password, settings); !sent) return std::unexpected(sent.error().message());
    auto connection = db.lock();
    if (!connection) return std::unexpected(lock_text(connection.error()));
    auto marked = storage::set_read_receipt_status(**connection, account.email, folder, uid, storage::ReadReceiptStatus::Sent);
    if (!marked) return std::unexpected("UPDATE status falhou: " + marked.error().message());
    return {};
}

std::expected<std::string, std::string> pending_read_receipts_json(storage::DbState& db) {
    auto connection = db.lock();
    if (!connection) return std::unexpected(lock_text(connection.error()));
    auto rows = storage::list_pending_read_receipts(**connection);
    if (!rows) return std::unexpected("read row: " + rows.error().message());
    serde::Json list = serde::Json::array();
    for (const auto& row : *rows) {
        serde::Json item = serde::Json::object_as_written();
        item.push_member("account", serde::Json(row.account_email));
        item.push_member("folder", serde::Json(row.folder));
        item.push_member("uid", serde::Json(row.uid));
        item.push_member("subject", row.subject ? serde::Json(*row.subject) : serde::Json());
        item.push_member("read_receipt_to", serde::Json(row.read_receipt_to.value_or("")));
        list.push_back(std::move(item));
    }
    return serde::to_json_text(list);
}

std::expected<void, std::string> decline_read_receipt(storage::DbState& db, std::string_view account_email,
                                                      std::string_view folder, std::uint32_t uid) {
    auto connection = db.lock();
    if (!connection) return std::unexpected(lock_text(connection.error()));
    auto marked = storage::set_read_receipt_status(**connection, account_email, folder, uid,
                                                   storage::ReadReceiptStatus::Declined);
    if (!marked) return std::unexpected("UPDATE status falhou: " + marked.error().message());
    return {};
}

}  // namespace ondrel::mail
