#pragma once
// The file-association registry of the Windows shell, as the freedesktop desktops keep it. The
// hive (FileUserRegistry) holds every value; on top of it:
// - a document class Software\Classes\<Class> of ours becomes a hidden desktop entry
//   "ondrel-<class in lower case, '.' as '-'>.desktop" in $XDG_DATA_HOME/applications;
// - the default value of Software\Classes\.<ext> is the [Default Applications] entry of the
//   extension's MIME type in $XDG_CONFIG_HOME/mimeapps.list, read back as our class when it names
//   one of our entries (extensions sharing a MIME type share that default);
// - the shell's own per-user choice is that entry in the desktop's own list
//   ("<desktop>-mimeapps.list"), which desktops read before mimeapps.list.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user_registry.hpp"

namespace ondrel::platform {

struct DesktopAssociationFolders {
    std::filesystem::path data_home;    // $XDG_DATA_HOME
    std::filesystem::path config_home;  // $XDG_CONFIG_HOME
    std::string desktop;                // the first name of $XDG_CURRENT_DESKTOP, lower case; may be empty
};

DesktopAssociationFolders current_desktop_association_folders();

// The MIME type of a supported extension (lower case, no dot), or none.
std::optional<std::string_view> mime_type_of_extension(std::string_view ext);

// "ondrel-lumaro-docx.desktop" for "Lumaro.docx".
std::string desktop_id_of_class(std::string_view prog_id);

class DesktopAssociationRegistry final : public UserRegistry {
public:
    // `classes` are the document classes that are ours ("Lumaro.docx", ...).
    DesktopAssociationRegistry(std::filesystem::path hive_file, DesktopAssociationFolders folders,
                               std::vector<std::string> classes);
    std::optional<std::string> read_user_string(std::string_view key, std::string_view name) override;
    std::expected<void, std::string> apply_registry_op(const RegistryOp& op) override;
    std::expected<void, std::string> apply_registry_ops(std::span<const RegistryOp> ops) override;

    // Runs update-desktop-database on the applications folder when it is installed (no shell).
    void tell_shell() const;

private:
    std::optional<std::string> our_class_of_desktop_id(std::string_view desktop_id, std::string_view mime) const;
    std::expected<void, std::string> sync_class_entry(std::string_view prog_id);
    std::expected<void, std::string> apply_extension_default(const RegistryOp& op);

    FileUserRegistry hive_;
    DesktopAssociationFolders folders_;
    std::vector<std::string> classes_;
};

}  // namespace ondrel::platform
