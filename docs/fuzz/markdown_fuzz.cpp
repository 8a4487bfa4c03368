// Any text through the Markdown import (front matter, entities, lists, tables, code, pictures as
// data URIs; no folder, so no file is read) and the import's document back through the export.
// The "too complex" refusal is fine; crashes, hangs and unbounded memory are not.
#include <cstdint>
#include <string_view>

#include "docs/markdown/markdown_export.hpp"
#include "docs/markdown/markdown_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace md = ondrel::docs::markdown;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto imported = md::markdown_to_document(text, std::nullopt, "");
    if (imported) (void)md::document_to_markdown(imported->document, {.image_folder = "f_arquivos"}, nullptr);
    return 0;
}
