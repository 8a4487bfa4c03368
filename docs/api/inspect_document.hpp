#pragma once
// The personal data a package carries in its core properties, read before the user shares the
// file. Reads only; works on any OOXML package, since only docProps/core.xml is looked at.
#include <filesystem>
#include <string>

#include "core/result.hpp"
#include "ooxml/core_properties.hpp"

namespace ondrel::docs::api {

struct CorePropertiesInspection {
    ooxml::CorePropertiesReport fields;
    // Any of the fields the scrubber can remove: authors, keywords and description, revision.
    bool has_pii = false;
};

// "falha ao abrir {path}: {cause}" when the file cannot be read (or is above the open size
// limit), "falha ao inspecionar {path}: {cause}" when it is no readable package.
Result<CorePropertiesInspection, std::string> inspect_document(const std::filesystem::path& path);

}  // namespace ondrel::docs::api
