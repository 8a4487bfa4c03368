// File checks: what the front end asks before or instead of opening a document. None of them
// writes a file. A path that names a pipe or a device is answered as "no such file" rather than
// opened: opening a pipe would block the event loop until a writer came.
#include <sys/stat.h>

#include "core/fs/file_robustness.hpp"
#include "core/zip/archive.hpp"
#include "src/autotexto.hpp"
#include "src/commands/shell/shell_commands.hpp"
#include "storage/legacy_format.hpp"

namespace ondrel::app::commands {

namespace fs = std::filesystem;
using serde::Json;

namespace {

// The file type of the path, links followed; 0 when its metadata cannot be read.
mode_t file_type(const std::string& path) {
    if (path.find('\0') != std::string::npos) return 0;  // no file has such a name
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

template <mode_t Type>
Answer check_type(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    return Json(file_type(*path) == Type);
}

Answer detect_legacy_format(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    if (file_type(*path) != S_IFREG) return Json();  // as a file that cannot be opened
    auto format = storage::detect_legacy_office_format(*path);
    if (!format) return std::unexpected("falha ao ler header de " + *path + ": " + format.error().message());
    return *format ? Json(storage::legacy_format_text(**format)) : Json();
}

Answer path_contains_vba_macros(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    if (file_type(*path) != S_IFREG) return Json(false);
    auto archive = zip::Archive::open_file(*path);
    if (!archive) return Json(false);
    const auto entries = archive->entries();
    return Json(std::any_of(entries.begin(), entries.end(),
                            [](const zip::Entry& e) { return e.name.ends_with("vbaProject.bin"); }));
}

Answer db_path(CommandCall& call) {
    auto data_dir = data_dir_of(call);
    if (!data_dir) return std::unexpected(data_dir.error());
    return Json(ondrel::fs::display_path(*data_dir / "db.sqlite"));
}

}  // namespace

Answer autotexto_listar(CommandCall& call) {
    auto data_dir = data_dir_of(call);
    if (!data_dir) return std::unexpected(data_dir.error());
    return serialize_autotexto(load_autotext_entries(*data_dir));
}

void register_file_check_commands(CommandSlots& slots) {
    slots.fill(CommandArea::App, "check_file_exists", check_type<S_IFREG>);
    slots.fill(CommandArea::App, "check_dir_exists", check_type<S_IFDIR>);
    slots.fill(CommandArea::App, "detect_legacy_format", detect_legacy_format);
    slots.fill(CommandArea::App, "path_contains_vba_macros", path_contains_vba_macros);
    slots.fill(CommandArea::App, "db_path", db_path);
}

}  // namespace ondrel::app::commands
