#pragma once
// Template packages (.dotx, .dotm): checking that a package is a word-processor package, and
// turning a template into a document package so that opening it creates a new, unsaved document.
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "docs/errors.hpp"

namespace ondrel::docs {

inline constexpr std::string_view kTemplateMainType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
inline constexpr std::string_view kMacroTemplateMainType =
    "application/vnd.ms-word.template.macroEnabledTemplate.main+xml";
inline constexpr std::string_view kDocumentMainType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr std::string_view kMacroDocumentMainType =
    "application/vnd.ms-word.document.macroEnabled.main+xml";

// Whether the package's main part is declared as a template (true) or a document (false), by a
// plain search of [Content_Types].xml. Fails with MissingContentTypes when that part cannot be
// read (also when the bytes are no ZIP archive) and NotAWordPackage when it names neither.
Result<bool, TemplateError> detect_main_part_kind(std::string_view package);

// A copy of the package whose [Content_Types].xml declares the document types in place of the
// template types (macro-enabled stays macro-enabled); every other entry keeps its bytes. Fails
// with Zip or Io.
Result<std::string, TemplateError> template_package_to_document(std::string_view package);

}  // namespace ondrel::docs
