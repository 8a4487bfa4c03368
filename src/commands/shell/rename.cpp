// Renaming a document file from the home screen: the file gets its new name in its own folder,
// and its entry in the recent-documents list moves with it. The list is only a convenience: once
// the file has its new name, a failure to update it is logged and the new path is still answered.
#include <sys/stat.h>

#include "core/log/log.hpp"
#include "src/commands/shell/shell_commands.hpp"
#include "src/document_rename.hpp"
#include "storage/recent_documents.hpp"

namespace ondrel::app::commands {

namespace fs = std::filesystem;
using serde::Json;

namespace {

constexpr std::string_view kShellTarget = "ondrel_lib::commands::shell";

void move_recent_entry(storage::DbState& db, const std::string& old_path, const fs::path& new_path) {
    const auto kind = storage::recent_document_kind(new_path);
    if (!kind) return;
    auto connection = db.lock();
    if (!connection) {
        log::warn(kShellTarget, "rename: lock DB indisponível para atualizar recentes", {{"error", connection.error().message()}});
        return;
    }
    if (auto removed = storage::remove_recent_document(**connection, old_path); !removed) {
        log::warn(kShellTarget, "rename: falha ao remover recente antigo", {{"error", removed.error().message()}});
    }
    if (auto touched = storage::touch_recent_document(**connection, new_path, *kind); !touched) {
        log::warn(kShellTarget, "rename: falha ao registrar recente novo", {{"error", touched.error().message()}});
    }
}

Answer rename_document_file(CommandCall& call) {
    auto current = call.arg<std::string>("currentPath");
    if (!current) return std::unexpected(current.error());
    auto new_name = call.arg<std::string>("newName");
    if (!new_name) return std::unexpected(new_name.error());
    auto db = call.state<storage::DbState>("db");
    if (!db) return std::unexpected(db.error());

    auto target = document_rename_target(*current, *new_name);
    if (!target) return std::unexpected(target.error());
    if (same_path_text(*current, target->string())) return Json(*current);

    struct stat st {};
    if (::lstat(target->c_str(), &st) == 0) {
        std::error_code ec_a, ec_b;
        const fs::path a = fs::canonical(*current, ec_a);
        const fs::path b = fs::canonical(*target, ec_b);
        if (ec_a || ec_b || a != b) return std::unexpected("Já existe um arquivo com esse nome nesta pasta.");
    }
    if (auto moved = move_document_file(*current, *target); !moved) return std::unexpected(moved.error());

    move_recent_entry(**db, *current, *target);
    return Json(target->string());
}

}  // namespace

void register_rename_commands(CommandSlots& slots) {
    slots.fill(CommandArea::App, "rename_document_file", rename_document_file);
}

}  // namespace ondrel::app::commands
