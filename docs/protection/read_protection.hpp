#pragma once
// The document-protection record of a package's settings part, as the model keeps it: the edit
// restriction, whether it is enforced, and every other attribute raw so that a save writes the
// stored hash back unchanged.
#include <optional>
#include <string_view>

#include "docs/model/document.hpp"

namespace ondrel::docs::protection {

// From the start tag's attribute text of w:documentProtection.
DocumentProtection protection_from_attributes(std::string_view attributes);
// Absent when the package, word/settings.xml (strict UTF-8) or the element is missing.
std::optional<DocumentProtection> read_document_protection(std::string_view package);

}  // namespace ondrel::docs::protection
