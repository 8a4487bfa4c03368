#include "mail/contacts/address_book.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <variant>

#include "core/fs/atomic_write.hpp"
#include "core/text/utf8.hpp"
#include "core/time/format.hpp"
#include "mail/contacts/contact_rows.hpp"
#include "mail/contacts/vcard.hpp"
#include "storage/sqlite/transaction.hpp"

namespace ondrel::mail::contacts {

namespace {

bool blank(std::string_view text) { return text::trim(text).empty(); }

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The writer puts these values into the card unescaped: a line break in one would start a
// property of its own.
std::optional<std::string> line_break_field(const storage::ContactRow& row) {
    if (has_line_break(row.uid)) return "uid";
    for (const auto& email : read_string_list(row.emails_json)) {
        if (has_line_break(email)) return "emails_json";
    }
    for (const auto& phone : read_string_list(row.phones_json)) {
        if (has_line_break(phone)) return "phones_json";
    }
    if (row.photo_mime && has_line_break(*row.photo_mime)) return "photo_mime";
    if (row.photo_base64 && has_line_break(*row.photo_base64)) return "photo_base64";
    return std::nullopt;
}

Result<std::string, std::string> read_text_file(std::string_view path) {
    std::ifstream in{std::filesystem::path(std::string(path)), std::ios::binary};
    if (!in) return std::unexpected("ler arquivo vCard: " + std::string(std::strerror(errno)));
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::unexpected("ler arquivo vCard: " + std::string(std::strerror(errno)));
    if (!text::is_valid_utf8(bytes)) return std::unexpected(std::string("ler arquivo vCard: o arquivo não está em UTF-8"));
    return bytes;
}

}  // namespace

std::string lock_error(const PoisonError& error) { return "lock DB: " + error.message(); }

Result<std::size_t, std::string> store_vcard_contacts(storage::sqlite::Connection& connection,
                                                      const std::vector<VCardContact>& cards,
                                                      std::string_view account_email, std::string_view stamp) {
    // One transaction for the speed of a large file; a failure commits the rows before it, which
    // stay written as they would without one.
    auto transaction = storage::sqlite::Transaction::begin(connection, storage::sqlite::Begin::Immediate);
    if (!transaction) return std::unexpected(storage::StorageError::query(transaction.error()).message());
    std::size_t written = 0;
    for (const auto& card : cards) {
        auto id = storage::upsert_contact(connection, contact_row_from_vcard(card, account_email, stamp));
        if (!id) {
            (void)transaction->commit();
            return std::unexpected(id.error().message());
        }
        ++written;
    }
    if (auto committed = transaction->commit(); !committed) {
        return std::unexpected(storage::StorageError::query(committed.error()).message());
    }
    return written;
}

std::string contact_time_stamp(const time::Clock& clock) {
    return time::format_utc(clock.now(), "%Y-%m-%dT%H:%M:%SZ");
}

Result<std::vector<storage::ContactRow>, std::string> list_address_book(storage::DbState& db,
                                                                         std::string_view account_email,
                                                                         std::uint32_t limit) {
    auto connection = db.lock();
    if (!connection) return std::unexpected(lock_error(connection.error()));
    auto rows = storage::list_contacts(**connection, account_email, limit);
    if (!rows) return std::unexpected(rows.error().message());
    return std::move(*rows);
}

Result<std::vector<storage::ContactGroupRow>, std::string> list_address_book_groups(storage::DbState& db,
                                                                                     std::string_view account_email,
                                                                                     std::uint32_t limit) {
    auto connection = db.lock();
    if (!connection) return std::unexpected(lock_error(connection.error()));
    auto rows = storage::list_contact_groups(**connection, account_email, limit);
    if (!rows) return std::unexpected(rows.error().message());
    return std::move(*rows);
}

Result<std::int64_t, std::string> save_contact(storage::DbState& db, storage::ContactRow row) {
    auto connection = db.lock();
    if (!connection) return std::unexpected(lock_error(connection.error()));
    for (auto [field, column] : {std::pair{"emails_json", &row.emails_json}, std::pair{"phones_json", &row.phones_json},
                                 std::pair{"addresses_json", &row.addresses_json}}) {
        auto normalised = validate_json_string_list(*column, field);
        if (!normalised) return std::unexpected(std::move(normalised.error()));
        *column = std::move(*normalised);
    }
    if (blank(row.full_name)) return std::unexpected(std::string("contato sem full_name — nome é obrigatório"));
    if (blank(row.account_email)) return std::unexpected(std::string("contato sem account_email"));
    if (blank(row.uid)) return std::unexpected(std::string("contato sem uid"));
    if (auto field = line_break_field(row)) return std::unexpected(*field + ": contém quebra de linha");
    if (row.id < 1) {
        auto id = storage::upsert_contact(**connection, row);
        if (!id) return std::unexpected(id.error().message());
        return *id;
    }
    auto updated = storage::update_contact(**connection, row);
    if (!updated) return std::unexpected(updated.error().message());
    return row.id;
}

Result<std::int64_t, std::string> save_contact_group(storage::DbState& db, storage::ContactGroupRow row) {
    auto connection = db.lock();
    if (!connection) return std::unexpected(lock_error(connection.error()));
    auto members = validate_json_string_list(row.members_json, "members_json");
    if (!members) return std::unexpected(std::move(members.error()));
    row.members_json = std::move(*members);
    if (blank(row.name)) return std::unexpected(std::string("grupo sem nome"));
    if (blank(row.account_email)) return std::unexpected(std::string("grupo sem account_email"));
    if (row.id < 1) {
        auto id = storage::upsert_contact_group(**connection, row);
        if (!id) return std::unexpected(id.error().message());
        return *id;
    }
    auto updated = storage::update_contact_group(**connection, row);
    if (!updated) return std::unexpected(updated.error().message());
    return row.id;
}

Result<bool, std::string> delete_contact(storage::DbState& db, std::int64_t id, const time::Clock& clock) {
    auto connection = db.lock();
    if (!connection) return std::unexpected(lock_error(connection.error()));
    auto deleted = storage::soft_delete_contact(**connection, id, contact_time_stamp(clock));
    if (!deleted) return std::unexpected(deleted.error().message());
    return *deleted;
}

Result<bool, std::string> delete_contact_group(storage::DbState& db, std::int64_t id, const time::Clock& clock) {
    auto connection = db.lock();
    if (!connection) return std::unexpected(lock_error(connection.error()));
    auto deleted = storage::soft_delete_contact_group(**connection, id, contact_time_stamp(clock));
    if (!deleted) return std::unexpected(deleted.error().message());
    return *deleted;
}

Result<std::optional<std::vector<std::string>>, std::string> expand_contact_group(storage::DbState& db,
                                                                                   std::string_view account_email,
                                                                                   std::string_view name) {
    std::optional<storage::ContactGroupRow> group;
    {
        auto connection = db.lock();
        if (!connection) return std::unexpected(lock_error(connection.error()));
        auto found = storage::find_contact_group(**connection, account_email, name);
        if (!found) return std::unexpected(found.error().message());
        group = std::move(*found);
    }
    if (!group) return std::optional<std::vector<std::string>>();
    return std::optional(read_string_list(group->members_json));
}

Result<std::size_t, std::string> import_vcf_file(storage::DbState& db, std::string_view path,
                                                 std::string_view account_email, const time::Clock& clock) {
    auto text = read_text_file(path);
    if (!text) return std::unexpected(std::move(text.error()));
    const auto cards = read_vcf(*text);
    if (cards.empty()) {
        return std::unexpected(
            std::string("arquivo .vcf não contém vCards válidos (esperava BEGIN:VCARD/FN/END:VCARD)"));
    }
    const auto stamp = contact_time_stamp(clock);
    auto connection = db.lock();
    if (!connection) return std::unexpected(lock_error(connection.error()));
    return store_vcard_contacts(**connection, cards, account_email, stamp);
}

Result<std::size_t, std::string> export_vcf_file(storage::DbState& db, std::string_view account_email,
                                                 std::string_view out_path) {
    // Every live contact: a cap here would drop the rest of the address book without a word.
    auto rows = list_address_book(db, account_email, std::numeric_limits<std::uint32_t>::max());
    if (!rows) return std::unexpected(std::move(rows.error()));
    std::vector<VCardContact> cards;
    cards.reserve(rows->size());
    for (const auto& row : *rows) cards.push_back(contact_row_to_vcard(row));
    const auto written = fs::write_file_atomically(std::filesystem::path(std::string(out_path)), write_vcf(cards));
    if (!written) {
        const auto* io = std::get_if<fs::FileRobustnessError::Io>(&written.error().value());
        return std::unexpected("escrever arquivo vCard: " + (io ? io->message : written.error().message()));
    }
    return cards.size();
}

}  // namespace ondrel::mail::contacts
