// The category catalogue (name and colour, shared by every account) and the category names on a
// cached message. A message refers to a category by name only; names are kept exactly as sent.
#include <vector>

#include "core/text/utf8.hpp"
#include "src/commands/organizador/frame.hpp"
#include "storage/mail_cache.hpp"
#include "storage/organiser_serde.hpp"

namespace ondrel::app::commands::organizador {

namespace {

using storage::sqlite::Connection;

std::string failed(std::string_view prefix, const storage::sqlite::Error& error) {
    return std::string(prefix) + error.message();
}

// "#RGB" or "#RRGGBB", hexadecimal digits in either case.
bool is_hex_colour(std::string_view text) {
    if ((text.size() != 4 && text.size() != 7) || text.front() != '#') return false;
    for (char c : text.substr(1)) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

// Locks with the catalogue's lock text and runs `op`, which gives its own message on failure.
template <class T, class Op>
std::expected<T, std::string> on_catalogue(CommandCall& call, Op&& op) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto connection = (*db)->lock();
    if (!connection) return std::unexpected(std::string(kDbLock) + connection.error().message());
    return std::forward<Op>(op)(**connection);
}

Answer mail_categories_list_all(CommandCall& call) {
    using Rows = std::vector<storage::CategoryDefinition>;
    auto rows = on_catalogue<Rows>(call, [](Connection& c) -> std::expected<Rows, std::string> {
        auto stmt = c.prepare("SELECT id, name, color_hex FROM category_definitions ORDER BY name COLLATE NOCASE");
        if (!stmt) return std::unexpected(failed("prepare: ", stmt.error()));
        Rows rows;
        for (bool first = true;; first = false) {
            auto more = stmt->step();
            if (!more) return std::unexpected(failed(first ? "query categories: " : "read row: ", more.error()));
            if (!*more) return rows;
            auto id = stmt->int64(0);
            auto name = stmt->text(1);
            auto colour = stmt->text(2);
            if (!id) return std::unexpected(failed("read row: ", id.error()));
            if (!name) return std::unexpected(failed("read row: ", name.error()));
            if (!colour) return std::unexpected(failed("read row: ", colour.error()));
            rows.push_back({.id = *id, .name = std::move(*name), .color_hex = std::move(*colour)});
        }
    });
    if (!rows) return std::unexpected(rows.error());
    return Output::json_text(serde::to_json(*rows));
}

Answer mail_categories_upsert(CommandCall& call) {
    auto name_arg = call.record_arg<std::string>("name");
    if (!name_arg) return std::unexpected(name_arg.error());
    auto colour_arg = call.record_arg<std::string>("colorHex");
    if (!colour_arg) return std::unexpected(colour_arg.error());
    const std::string_view name = text::trim(*name_arg);
    if (name.empty()) return std::unexpected("nome da categoria nao pode ser vazio");
    const std::string_view colour = text::trim(*colour_arg);
    if (!is_hex_colour(colour)) {
        return std::unexpected("color_hex invalido: '" + *colour_arg + "' (esperado #RRGGBB ou #RGB)");
    }
    auto id = on_catalogue<std::int64_t>(call, [&](Connection& c) -> std::expected<std::int64_t, std::string> {
        auto stored = c.execute(
            "INSERT INTO category_definitions (name, color_hex, created_at_utc) VALUES (?1, ?2, ?3) "
            "ON CONFLICT(name) DO UPDATE SET color_hex = excluded.color_hex",
            name, colour, stamp_rfc3339_offset(now_utc()));
        if (!stored) return std::unexpected(failed("INSERT category falhou: ", stored.error()));
        auto stmt = c.prepare("SELECT id FROM category_definitions WHERE name = ?1");
        if (!stmt) return std::unexpected(failed("ler id: ", stmt.error()));
        auto bound = stmt->bind_all(name);
        if (!bound) return std::unexpected(failed("ler id: ", bound.error()));
        auto found = stmt->step();
        if (!found) return std::unexpected(failed("ler id: ", found.error()));
        if (!*found) return std::unexpected(failed("ler id: ", storage::sqlite::Error::no_rows()));
        auto read = stmt->int64(0);
        if (!read) return std::unexpected(failed("ler id: ", read.error()));
        return *read;
    });
    if (!id) return std::unexpected(id.error());
    return serde::Json(*id);
}

Answer mail_categories_delete(CommandCall& call) {
    auto id = call.record_arg<std::int64_t>("id");
    if (!id) return std::unexpected(id.error());
    auto done = on_catalogue<bool>(call, [&](Connection& c) -> std::expected<bool, std::string> {
        auto deleted = c.execute("DELETE FROM category_definitions WHERE id = ?1", *id);
        if (!deleted) return std::unexpected(failed("DELETE category falhou: ", deleted.error()));
        return true;
    });
    if (!done) return std::unexpected(done.error());
    return Output::null();
}

struct MessageKey {
    std::string account;
    std::string folder;
    std::uint32_t uid = 0;
};

std::expected<MessageKey, std::string> message_key(CommandCall& call) {
    auto account = call.record_arg<std::string>("account");
    if (!account) return std::unexpected(account.error());
    auto folder = call.record_arg<std::string>("folder");
    if (!folder) return std::unexpected(folder.error());
    auto uid = call.record_arg<std::uint32_t>("uid");
    if (!uid) return std::unexpected(uid.error());
    return MessageKey{std::move(*account), std::move(*folder), *uid};
}

Answer mail_set_message_categories(CommandCall& call) {
    auto key = message_key(call);
    if (!key) return std::unexpected(key.error());
    auto names = call.record_arg<std::vector<std::string>>("categories");
    if (!names) return std::unexpected(names.error());
    auto done = on_catalogue<bool>(call, [&](Connection& c) -> std::expected<bool, std::string> {
        // Every cached copy of the message (any UIDVALIDITY) takes the list.
        auto updated = storage::set_message_categories(c, key->account, key->folder, key->uid, serde::to_json(*names));
        if (!updated) return std::unexpected(failed("UPDATE categories falhou: ", updated.error().sqlite_cause()));
        return true;
    });
    if (!done) return std::unexpected(done.error());
    return Output::null();
}

Answer mail_get_message_categories(CommandCall& call) {
    auto key = message_key(call);
    if (!key) return std::unexpected(key.error());
    auto names = on_catalogue<std::vector<std::string>>(call, [&](Connection& c) {
        // Nothing stored, a failed read or a text that is not a list of names all read as no names.
        auto stored = storage::get_message_categories(c, key->account, key->folder, key->uid);
        if (!stored || !*stored) return std::expected<std::vector<std::string>, std::string>();
        auto parsed = serde::from_json_text<std::vector<std::string>>(**stored);
        return std::expected<std::vector<std::string>, std::string>(parsed ? std::move(*parsed)
                                                                           : std::vector<std::string>());
    });
    if (!names) return std::unexpected(names.error());
    return Output::json_text(serde::to_json(*names));
}

}  // namespace

void register_category_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Organiser, "mail_categories_list_all", mail_categories_list_all);
    slots.fill(CommandArea::Organiser, "mail_categories_upsert", mail_categories_upsert);
    slots.fill(CommandArea::Organiser, "mail_categories_delete", mail_categories_delete);
    slots.fill(CommandArea::Organiser, "mail_set_message_categories", mail_set_message_categories);
    slots.fill(CommandArea::Organiser, "mail_get_message_categories", mail_get_message_categories);
}

}  // namespace ondrel::app::commands::organizador
