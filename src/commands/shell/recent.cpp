// Recent-documents commands: the home screen's list of the documents opened last, with pins that
// keep favourites on top. The editors register the entries; these commands list, pin, unpin,
// remove and clear them; removing and clearing also reach the desktop's recent documents through
// the jump list (which does nothing when it does not run).
#include <algorithm>
#include <limits>

#include "src/commands/shell/shell_commands.hpp"
#include "src/jump_list.hpp"
#include "storage/recent_documents.hpp"

namespace ondrel::app::commands {

using serde::Json;

namespace {

Json recent_entry(const storage::RecentDocument& doc) {
    Json entry = Json::object_as_written();
    entry.push_member("documento_id", doc.documento_id);
    entry.push_member("caminho", doc.caminho);
    entry.push_member("tipo", doc.tipo);
    entry.push_member("ultimo_acesso", doc.ultimo_acesso);
    entry.push_member("criado_em", doc.criado_em);
    entry.push_member("pinned", doc.pinned);
    return entry;
}

Answer list_recent(CommandCall& call) {
    auto limit = call.arg<std::uint32_t>("limit");
    if (!limit) return std::unexpected(limit.error());
    auto docs = with_database(call, [&](auto& db) { return storage::list_recent_documents(db, *limit); });
    if (!docs) return std::unexpected(docs.error());
    Json list = Json::array();
    for (const storage::RecentDocument& doc : *docs) list.push_back(recent_entry(doc));
    return list;
}

Answer remove_recent_file(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto done = with_database(call, [&](auto& db) { return storage::remove_recent_document(db, *path); });
    if (!done) return std::unexpected(done.error());
    jump_list_remove_recent(*path);
    return Output::null();
}

template <auto Operation>
Answer set_pin(CommandCall& call) {
    auto id = call.arg<std::int64_t>("documentoId");
    if (!id) return std::unexpected(id.error());
    auto done = with_database(call, [&](auto& db) { return Operation(db, *id); });
    if (!done) return std::unexpected(done.error());
    return Output::null();
}

Answer clear_recent_files_cmd(CommandCall& call) {
    auto removed = with_database(call, [](auto& db) { return storage::clear_unpinned_recent_documents(db); });
    if (!removed) return std::unexpected(removed.error());
    jump_list_clear_recent();
    return Json(std::min<std::uint64_t>(*removed, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

void register_recent_commands(CommandSlots& slots) {
    slots.fill(CommandArea::App, "list_recent", list_recent);
    slots.fill(CommandArea::App, "remove_recent_file", remove_recent_file);
    slots.fill(CommandArea::App, "pin_recent_file_cmd", set_pin<storage::pin_recent_document>);
    slots.fill(CommandArea::App, "unpin_recent_file_cmd", set_pin<storage::unpin_recent_document>);
    slots.fill(CommandArea::App, "clear_recent_files_cmd", clear_recent_files_cmd);
}

}  // namespace ondrel::app::commands
