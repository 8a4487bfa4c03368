#pragma once
// The module that opens a document, chosen by extension from the table of supported extensions
// (shared by the file associations and the documents named on the command line).
#include <span>
#include <string_view>

namespace ondrel::app {

enum class DocumentModule { Docs, Sheets, Slides, Welcome };

std::string_view document_module_name(DocumentModule module);

struct SupportedExtension {
    std::string_view extension;  // lower case, without the dot
    DocumentModule module;
};
// The 20 supported extensions, in their fixed order.
std::span<const SupportedExtension> supported_extensions();

// The module of a path: its last component's extension (after the last dot; a name whose only dot
// leads it has none), lower-cased and looked up; anything else is "welcome".
DocumentModule module_for_path(std::string_view path);

}  // namespace ondrel::app
