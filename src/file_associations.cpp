#include "src/file_associations.hpp"

#include <sys/stat.h>

#include <array>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"

namespace ondrel::app {

namespace fs = std::filesystem;
using platform::DeleteTree;
using platform::DeleteValue;
using platform::RegistryOp;
using platform::SetString;
using platform::UserRegistry;

namespace {

constexpr std::string_view kClasses = "Software\\Classes\\";
constexpr std::string_view kFileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.";

struct ModuleTexts {
    std::string_view app_name, slug, icon_file;
    // pt, en, es: description and verb label
    std::array<std::pair<std::string_view, std::string_view>, 3> languages;
};

constexpr std::array<ModuleTexts, 3> kModuleTexts = {{
    {"Lumaro", "lumaro", "lumaro-documento.ico",
     {{{"Documento do Lumaro", "Abrir com o Lumaro"}, {"Lumaro Document", "Open with Lumaro"},
       {"Documento de Lumaro", "Abrir con Lumaro"}}}},
    {"Tabrix", "tabrix", "tabrix-documento.ico",
     {{{"Planilha do Tabrix", "Abrir com o Tabrix"}, {"Tabrix Spreadsheet", "Open with Tabrix"},
       {"Hoja de cálculo de Tabrix", "Abrir con Tabrix"}}}},
    {"Sornel", "sornel", "sornel-documento.ico",
     {{{"Apresentação do Sornel", "Abrir com o Sornel"}, {"Sornel Presentation", "Open with Sornel"},
       {"Presentación de Sornel", "Abrir con Sornel"}}}},
}};

std::size_t language_index(std::string_view language) {
    const std::string prefix = text::ascii_lower(language.substr(0, std::min<std::size_t>(2, language.size())));
    if (prefix == "en") return 1;
    if (prefix == "es") return 2;
    return 0;
}

std::string ext_key(std::string_view ext) {
    std::string key(kClasses);
    key += '.';
    key += ext;
    return key;
}
std::string class_key(std::string_view prog_id) { return std::string(kClasses) + std::string(prog_id); }

bool regular_file_not_link(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::optional<AssociationTexts> association_texts(DocumentModule module, std::string_view language) {
    const auto index = static_cast<std::size_t>(module);
    if (index >= kModuleTexts.size()) return std::nullopt;
    const ModuleTexts& m = kModuleTexts[index];
    const auto& [description, verb] = m.languages[language_index(language)];
    return AssociationTexts{m.app_name, m.slug, m.icon_file, description, verb};
}

std::string prog_id_for(DocumentModule module, std::string_view ext) {
    const auto texts = association_texts(module, "");
    return texts ? std::string(texts->app_name) + "." + text::ascii_lower(ext) : std::string();
}

std::vector<std::string> association_classes() {
    std::vector<std::string> classes;
    for (const SupportedExtension& row : supported_extensions()) classes.push_back(prog_id_for(row.module, row.extension));
    return classes;
}

serde::Json file_association_json(const FileAssociationEntry& entry) {
    serde::Json json = serde::Json::object_as_written();
    json.push_member("ext", entry.ext);
    json.push_member("module", std::string(document_module_name(entry.module)));
    json.push_member("prog_id", entry.prog_id);
    json.push_member("associated", entry.associated);
    json.push_member("overridden_by_user_choice", entry.overridden_by_user_choice);
    return json;
}

bool is_associated(UserRegistry& registry, std::string_view ext, std::string_view prog_id) {
    const auto current = registry.read_user_string(ext_key(ext), "");
    return current && text::equals_ignoring_ascii_case(*current, prog_id);
}

bool is_overridden_by_user_choice(UserRegistry& registry, std::string_view ext, std::string_view prog_id,
                                  std::string_view slug) {
    const auto choice = registry.read_user_string(std::string(kFileExts) + std::string(ext) + "\\UserChoice", "ProgId");
    if (!choice) return false;
    const std::string lower = text::ascii_lower(*choice);
    return lower != text::ascii_lower(prog_id) && lower != "applications\\" + std::string(slug) + ".exe";
}

std::vector<FileAssociationEntry> file_association_entries(UserRegistry& registry) {
    std::vector<FileAssociationEntry> entries;
    for (const SupportedExtension& row : supported_extensions()) {
        FileAssociationEntry entry{std::string(row.extension), row.module, prog_id_for(row.module, row.extension)};
        entry.associated = is_associated(registry, entry.ext, entry.prog_id);
        const auto texts = association_texts(row.module, "");
        entry.overridden_by_user_choice = texts && is_overridden_by_user_choice(registry, entry.ext, entry.prog_id, texts->slug);
        entries.push_back(std::move(entry));
    }
    return entries;
}

serde::Json list_file_associations(bool supported, UserRegistry& registry) {
    serde::Json entries = serde::Json::array();
    for (const FileAssociationEntry& entry : file_association_entries(registry)) entries.push_back(file_association_json(entry));
    serde::Json json = serde::Json::object_as_written();
    json.push_member("supported", supported);
    json.push_member("entries", std::move(entries));
    return json;
}

fs::path registration_executable(const fs::path& running, std::string_view slug) {
    if (running.has_parent_path()) {
        const fs::path launcher = running.parent_path() / (std::string(slug) + ".exe");
        if (regular_file_not_link(launcher)) return launcher;
    }
    return running;
}

std::string registration_icon(const fs::path& executable, std::string_view icon_file) {
    if (executable.has_parent_path()) {
        const fs::path icon = executable.parent_path() / "icons" / std::string(icon_file);
        if (regular_file_not_link(icon)) return "\"" + icon.string() + "\",0";
    }
    return "\"" + executable.string() + "\",0";
}

std::vector<RegistryOp> plan_association(UserRegistry& registry, std::string_view ext, std::string_view prog_id,
                                         const AssociationTexts& texts, const fs::path& executable, std::string_view icon) {
    const std::string ekey = ext_key(ext);
    const std::string pkey = class_key(prog_id);
    std::vector<RegistryOp> ops;
    if (auto previous = registry.read_user_string(ekey, "");
        previous && !previous->empty() && !text::equals_ignoring_ascii_case(*previous, prog_id)) {
        ops.push_back(SetString{ekey, std::string(prog_id) + "_backup", *previous});
    }
    ops.push_back(SetString{ekey, "", std::string(prog_id)});
    ops.push_back(SetString{pkey, "", std::string(texts.description)});
    ops.push_back(SetString{pkey + "\\DefaultIcon", "", std::string(icon)});
    ops.push_back(SetString{pkey + "\\shell", "", "open"});
    ops.push_back(SetString{pkey + "\\shell\\open", "", std::string(texts.verb_label)});
    ops.push_back(SetString{pkey + "\\shell\\open\\command", "", "\"" + executable.string() + "\" \"%1\""});
    return ops;
}

std::vector<RegistryOp> plan_dissociation(UserRegistry& registry, std::string_view ext, std::string_view prog_id) {
    const std::string ekey = ext_key(ext);
    const std::string backup_name = std::string(prog_id) + "_backup";
    std::vector<RegistryOp> ops;
    if (is_associated(registry, ext, prog_id)) {
        if (auto backup = registry.read_user_string(ekey, backup_name);
            backup && !backup->empty() && !text::equals_ignoring_ascii_case(*backup, prog_id)) {
            ops.push_back(SetString{ekey, "", *backup});  // the previous owner gets the extension back
        } else {
            ops.push_back(DeleteValue{ekey, ""});
        }
    }
    // When another program took the extension meanwhile, its default is left alone.
    ops.push_back(DeleteValue{ekey, backup_name});
    ops.push_back(DeleteTree{class_key(prog_id)});
    return ops;
}

std::expected<FileAssociationEntry, std::string> set_file_associations(
    UserRegistry& registry, const std::expected<fs::path, std::string>& running, std::string_view ext_text,
    std::string_view prog_id, std::optional<std::string_view> language, bool enabled) {
    if (!running) return std::unexpected("caminho do programa: " + running.error());
    while (!ext_text.empty() && ext_text.front() == '.') ext_text.remove_prefix(1);
    const std::string ext = text::ascii_lower(ext_text);
    const auto rows = supported_extensions();
    const auto row = std::ranges::find(rows, std::string_view(ext), &SupportedExtension::extension);
    if (row == rows.end()) return std::unexpected("." + ext + " não é uma extensão que o Ondrel abre");
    const auto texts = association_texts(row->module, language.value_or(""));
    if (!texts) return std::unexpected("." + ext + " sem módulo");
    const std::string computed = prog_id_for(row->module, ext);
    if (!text::equals_ignoring_ascii_case(computed, prog_id)) {
        return std::unexpected("." + ext + " usa a classe " + computed + ", não " + std::string(prog_id));
    }

    std::vector<RegistryOp> ops;
    if (enabled) {
        const fs::path executable = registration_executable(*running, texts->slug);
        ops = plan_association(registry, ext, computed, *texts, executable, registration_icon(executable, texts->icon_file));
    } else {
        ops = plan_dissociation(registry, ext, computed);
    }
    if (auto applied = registry.apply_registry_ops(ops); !applied) return std::unexpected(applied.error());
    log::info("ondrel_lib::file_associations", enabled ? "associação registrada" : "associação desfeita",
              {{"ext", ext}, {"prog_id", computed}});

    FileAssociationEntry entry{ext, row->module, computed};
    entry.associated = is_associated(registry, ext, computed);
    entry.overridden_by_user_choice = is_overridden_by_user_choice(registry, ext, computed, texts->slug);
    return entry;
}

}  // namespace ondrel::app
