#include "platform/desktop_associations.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/fs/atomic_write.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "platform/desktop_entry.hpp"

extern char** environ;

namespace ondrel::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kClasses = "software\\classes\\";
constexpr std::string_view kFileExts = "software\\microsoft\\windows\\currentversion\\explorer\\fileexts\\.";
constexpr std::string_view kUserChoice = "\\userchoice";
constexpr std::string_view kDefaults = "Default Applications";

constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kMimeTypes = {{
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"docm", "application/vnd.ms-word.document.macroEnabled.12"},
    {"dotx", "application/vnd.openxmlformats-officedocument.wordprocessingml.template"},
    {"dotm", "application/vnd.ms-word.template.macroEnabled.12"},
    {"doc", "application/msword"},
    {"rtf", "application/rtf"},
    {"md", "text/markdown"},
    {"markdown", "text/markdown"},
    {"txt", "text/plain"},
    {"pdf", "application/pdf"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"xlsm", "application/vnd.ms-excel.sheet.macroEnabled.12"},
    {"xltx", "application/vnd.openxmlformats-officedocument.spreadsheetml.template"},
    {"csv", "text/csv"},
    {"tsv", "text/tab-separated-values"},
    {"sqlite", "application/vnd.sqlite3"},
    {"sqlite3", "application/vnd.sqlite3"},
    {"db", "application/vnd.sqlite3"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"potx", "application/vnd.openxmlformats-officedocument.presentationml.template"},
}};

std::string class_extension(std::string_view prog_id) {
    const std::size_t dot = prog_id.rfind('.');
    return dot == std::string_view::npos ? std::string() : text::ascii_lower(prog_id.substr(dot + 1));
}

// A key file kept line by line, so that the groups and keys we do not own stay as the user wrote
// them.
struct KeyFile {
    std::vector<std::string> lines;

    static KeyFile load(const fs::path& file) {
        KeyFile kf;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) kf.lines.push_back(line);
        return kf;
    }

    // The index range of the group's keys (after its header), or none.
    std::optional<std::pair<std::size_t, std::size_t>> group(std::string_view name) const {
        const std::string header = "[" + std::string(name) + "]";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (text::trim(lines[i]) != header) continue;
            std::size_t end = i + 1;
            while (end < lines.size() && !text::trim(lines[end]).starts_with("[")) ++end;
            return std::pair{i + 1, end};
        }
        return std::nullopt;
    }

    static std::optional<std::pair<std::string_view, std::string_view>> split(std::string_view line) {
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || text::trim(line).starts_with("#")) return std::nullopt;
        return std::pair{text::trim(line.substr(0, eq)), text::trim(line.substr(eq + 1))};
    }

    std::optional<std::string> get(std::string_view group_name, std::string_view key) const {
        const auto range = group(group_name);
        if (!range) return std::nullopt;
        for (std::size_t i = range->first; i < range->second; ++i) {
            if (auto kv = split(lines[i]); kv && kv->first == key) return std::string(kv->second);
        }
        return std::nullopt;
    }

    // Sets (or, with none, removes) the key in the group, adding the group when needed.
    void set(std::string_view group_name, std::string_view key, const std::optional<std::string>& value) {
        auto range = group(group_name);
        if (range) {
            for (std::size_t i = range->first; i < range->second; ++i) {
                auto kv = split(lines[i]);
                if (!kv || kv->first != key) continue;
                if (value) {
                    lines[i] = std::string(key) + "=" + *value;
                } else {
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                }
                return;
            }
        }
        if (!value) return;
        if (!range) {
            if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
            lines.push_back("[" + std::string(group_name) + "]");
            range = std::pair{lines.size(), lines.size()};
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(range->second), std::string(key) + "=" + *value);
    }

    std::expected<void, std::string> save(const fs::path& file) const {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (auto written = ondrel::fs::write_file_atomically(file, text); !written) return std::unexpected(written.error().message());
        return {};
    }
};

// The first desktop id of a "a.desktop;b.desktop;" list.
std::string first_of_list(std::string_view value) {
    const std::size_t semi = value.find(';');
    return std::string(text::trim(value.substr(0, semi)));
}

// The program path of a command line "\"<path>\" \"%1\"".
std::optional<std::string> quoted_program(std::string_view command) {
    if (!command.starts_with('"')) return std::nullopt;
    const std::size_t end = command.find('"', 1);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(command.substr(1, end - 1));
}

}  // namespace

DesktopAssociationFolders current_desktop_association_folders() {
    std::string desktop;
    if (const char* current = std::getenv("XDG_CURRENT_DESKTOP")) {
        std::string_view names(current);
        desktop = text::ascii_lower(names.substr(0, names.find(':')));
    }
    return {xdg_data_home(), xdg_config_home(), desktop};
}

std::optional<std::string_view> mime_type_of_extension(std::string_view ext) {
    for (const auto& [e, mime] : kMimeTypes) {
        if (e == ext) return mime;
    }
    return std::nullopt;
}

std::string desktop_id_of_class(std::string_view prog_id) {
    std::string id = text::ascii_lower(prog_id);
    std::ranges::replace(id, '.', '-');
    return "ondrel-" + id + ".desktop";
}

DesktopAssociationRegistry::DesktopAssociationRegistry(fs::path hive_file, DesktopAssociationFolders folders,
                                                       std::vector<std::string> classes)
    : hive_(std::move(hive_file)), folders_(std::move(folders)), classes_(std::move(classes)) {}

std::optional<std::string> DesktopAssociationRegistry::our_class_of_desktop_id(std::string_view desktop_id,
                                                                               std::string_view mime) const {
    for (const std::string& c : classes_) {
        if (desktop_id_of_class(c) == desktop_id && mime_type_of_extension(class_extension(c)) == mime) return c;
    }
    return std::nullopt;
}

std::optional<std::string> DesktopAssociationRegistry::read_user_string(std::string_view key_text, std::string_view name) {
    const std::string key = text::ascii_lower(key_text);
    std::optional<std::string_view> list_ext;
    fs::path list_file;
    if (key.starts_with(std::string(kClasses) + ".") && name.empty()) {
        list_ext = std::string_view(key).substr(kClasses.size() + 1);
        list_file = folders_.config_home / "mimeapps.list";
    } else if (key.starts_with(kFileExts) && key.ends_with(kUserChoice) && name == "ProgId") {
        if (folders_.desktop.empty()) return std::nullopt;
        list_ext = std::string_view(key).substr(kFileExts.size(), key.size() - kFileExts.size() - kUserChoice.size());
        list_file = folders_.config_home / (folders_.desktop + "-mimeapps.list");
    }
    if (!list_ext) return hive_.read_user_string(key_text, name);

    const auto mime = mime_type_of_extension(*list_ext);
    if (!mime) return std::nullopt;
    const auto value = KeyFile::load(list_file).get(kDefaults, *mime);
    if (!value) return std::nullopt;
    const std::string id = first_of_list(*value);
    if (id.empty()) return std::nullopt;
    // One of our entries for this MIME type stands for this extension's class.
    if (our_class_of_desktop_id(id, *mime)) {
        for (const std::string& c : classes_) {
            if (class_extension(c) == *list_ext) return c;
        }
    }
    return id;
}

std::expected<void, std::string> DesktopAssociationRegistry::sync_class_entry(std::string_view prog_id) {
    const fs::path entry = folders_.data_home / "applications" / desktop_id_of_class(prog_id);
    const std::string key = "Software\\Classes\\" + std::string(prog_id);
    const auto description = hive_.read_user_string(key, "");
    const auto command = hive_.read_user_string(key + "\\shell\\open\\command", "");
    const auto program = command ? quoted_program(*command) : std::nullopt;
    const auto mime = mime_type_of_extension(class_extension(prog_id));
    if (!description || !program || !mime) {
        std::error_code ec;
        fs::remove(entry, ec);
        return {};
    }
    auto exec = exec_line({*program});
    if (!exec) return std::unexpected("caminho do programa com caractere de controle: " + *program);
    std::vector<std::pair<std::string, std::string>> keys = {
        {"Type", "Application"}, {"Name", *description}, {"Exec", *exec + " %f"}, {"MimeType", std::string(*mime) + ";"},
        {"NoDisplay", "true"},   {"Terminal", "false"},
    };
    if (auto icon = hive_.read_user_string(key + "\\DefaultIcon", ""); icon && quoted_program(*icon)) {
        keys.emplace_back("Icon", *quoted_program(*icon));
    }
    return write_desktop_entry(entry, {{"Desktop Entry", std::move(keys)}});
}

namespace {

std::string lower_key_of(const RegistryOp& op) {
    return text::ascii_lower(std::visit([](const auto& o) { return o.key; }, op));
}

// The default value of an extension key, which lives in mimeapps.list rather than in the hive.
bool is_extension_default(const RegistryOp& op) {
    const bool default_value = std::visit(
        [](const auto& o) {
            if constexpr (requires { o.name; }) {
                return o.name.empty();
            } else {
                return false;
            }
        },
        op);
    return lower_key_of(op).starts_with(std::string(kClasses) + ".") && default_value &&
           !std::holds_alternative<DeleteTree>(op);
}

bool touches_class(const RegistryOp& op, std::string_view prog_id) {
    const std::string key = lower_key_of(op);
    const std::string class_key = std::string(kClasses) + text::ascii_lower(prog_id);
    return key == class_key || key.starts_with(class_key + "\\") || class_key.starts_with(key + "\\");
}

}  // namespace

std::expected<void, std::string> DesktopAssociationRegistry::apply_extension_default(const RegistryOp& op) {
    const auto fail = [&](const std::string& why) {
        return std::unexpected("registro do usuário recusou " + describe_registry_op(op) + ": " + why);
    };
    const std::string key = lower_key_of(op);
    const auto mime = mime_type_of_extension(std::string_view(key).substr(kClasses.size() + 1));
    if (!mime) return fail("extensão sem tipo MIME");
    std::optional<std::string> id;
    if (const auto* set = std::get_if<SetString>(&op)) {
        id = set->data;
        for (const std::string& c : classes_) {
            if (text::equals_ignoring_ascii_case(c, set->data)) id = desktop_id_of_class(c);
        }
        if (has_control_character(*id)) return fail("nome com caractere de controle");
        *id += ";";
    }
    const fs::path list = folders_.config_home / "mimeapps.list";
    KeyFile kf = KeyFile::load(list);
    kf.set(kDefaults, *mime, id);
    if (auto saved = kf.save(list); !saved) return fail(saved.error());
    return {};
}

std::expected<void, std::string> DesktopAssociationRegistry::apply_registry_op(const RegistryOp& op) {
    return apply_registry_ops(std::span<const RegistryOp>(&op, 1));
}

// Each run of hive operations is one write of the hive, followed by one rewrite of each class
// entry it touched; an extension default is its own write of mimeapps.list.
std::expected<void, std::string> DesktopAssociationRegistry::apply_registry_ops(std::span<const RegistryOp> ops) {
    std::size_t at = 0;
    while (at < ops.size()) {
        if (is_extension_default(ops[at])) {
            if (auto applied = apply_extension_default(ops[at]); !applied) return applied;
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < ops.size() && !is_extension_default(ops[end])) ++end;
        const auto run = ops.subspan(at, end - at);
        if (auto applied = hive_.apply_registry_ops(run); !applied) return applied;
        for (const std::string& c : classes_) {
            const auto touching = std::ranges::find_if(run, [&](const RegistryOp& op) { return touches_class(op, c); });
            if (touching == run.end()) continue;
            if (auto synced = sync_class_entry(c); !synced) {
                return std::unexpected("registro do usuário recusou " + describe_registry_op(*touching) + ": " +
                                       synced.error());
            }
        }
        at = end;
    }
    return {};
}

void DesktopAssociationRegistry::tell_shell() const {
    const std::string folder = (folders_.data_home / "applications").string();
    std::string program = "update-desktop-database";
    char* argv[] = {program.data(), const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return;  // not installed
    int status = 0;
    ::waitpid(pid, &status, 0);
}

}  // namespace ondrel::platform
