#pragma once
// Making the suite the default program of the document types it opens, type by type, in the
// current user's registry (Software\Classes), undoing it, and the view that tells the front end,
// per extension, whether the registration is in place and whether the shell's own per-user choice
// overrides it. The planners only compute operations; applying them is a separate step.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user_registry.hpp"
#include "serde/json.hpp"
#include "src/document_module.hpp"

namespace ondrel::app {

struct AssociationTexts {
    std::string_view app_name;  // "Lumaro"
    std::string_view slug;      // "lumaro"
    std::string_view icon_file;  // "lumaro-documento.ico"
    std::string_view description;
    std::string_view verb_label;
};

// The texts of a module in the language ("pt", "en" or "es" by its first two letters; anything
// else is Portuguese); none for the home screen, which owns no document type.
std::optional<AssociationTexts> association_texts(DocumentModule module, std::string_view language);

// The classes of all supported extensions, in table order.
std::vector<std::string> association_classes();

// "Lumaro.docx": the module's app name, a dot and the extension in lower case.
std::string prog_id_for(DocumentModule module, std::string_view ext);

struct FileAssociationEntry {
    std::string ext;
    DocumentModule module = DocumentModule::Docs;
    std::string prog_id;
    bool associated = false;
    bool overridden_by_user_choice = false;

    bool operator==(const FileAssociationEntry&) const = default;
};

serde::Json file_association_json(const FileAssociationEntry& entry);

bool is_associated(platform::UserRegistry& registry, std::string_view ext, std::string_view prog_id);
bool is_overridden_by_user_choice(platform::UserRegistry& registry, std::string_view ext, std::string_view prog_id,
                                  std::string_view slug);

std::vector<FileAssociationEntry> file_association_entries(platform::UserRegistry& registry);
// {"supported": ..., "entries": [...]} in table order.
serde::Json list_file_associations(bool supported, platform::UserRegistry& registry);

// The launcher beside the running program named after the module ("tabrix.exe") when it is a
// regular file, else the running program itself.
std::filesystem::path registration_executable(const std::filesystem::path& running, std::string_view slug);
// "\"<icons folder>\\<icon file>\",0" when the icon lies in the folder "icons" beside the
// registered program, else the program's own first icon.
std::string registration_icon(const std::filesystem::path& executable, std::string_view icon_file);

std::vector<platform::RegistryOp> plan_association(platform::UserRegistry& registry, std::string_view ext,
                                                   std::string_view prog_id, const AssociationTexts& texts,
                                                   const std::filesystem::path& executable, std::string_view icon);
std::vector<platform::RegistryOp> plan_dissociation(platform::UserRegistry& registry, std::string_view ext,
                                                    std::string_view prog_id);

// Registers (or undoes) one extension for the running program and answers its entry as read back.
// `running` is the running program's path or the reason it is unknown. The first failing write
// ends the change; the writes before it stay.
std::expected<FileAssociationEntry, std::string> set_file_associations(
    platform::UserRegistry& registry, const std::expected<std::filesystem::path, std::string>& running,
    std::string_view ext, std::string_view prog_id, std::optional<std::string_view> language, bool enabled);

}  // namespace ondrel::app
