#pragma once
// The four templates built into the word processor (letter, résumé, report, academic paper),
// built in code as documents with Portuguese placeholders in brackets, written as template
// packages, and opened as new documents.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/errors.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs::api {

enum class BuiltinTemplate : std::uint8_t { Carta, Curriculo, Relatorio, Abnt };

std::string_view builtin_template_id(BuiltinTemplate which);
// A list block of bullets, one plain item per text at level 0.
Block bullet_list(const std::vector<std::string>& texts);
Document builtin_template_document(BuiltinTemplate which);
// The template package: the saved document with its main part declared as a template.
Result<std::string, DocsError> write_builtin_template(BuiltinTemplate which);
// The key under which a built-in template's document keeps its caches.
std::string builtin_template_key(std::string_view id);
// "docs-carta", "docs-curriculo", "docs-relatorio" or "docs-abnt" opened as a new document under
// the name "ondrel-modelo://{id}.dotx"; any other id fails with "modelo desconhecido: {id}".
Result<Document, DocsError> open_builtin_template(std::string_view id);

}  // namespace ondrel::docs::api
