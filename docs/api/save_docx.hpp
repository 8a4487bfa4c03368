#pragma once
// Saving a document model as a file: the target's extension is checked first (.docx or .docm;
// a .doc gets its own message), the save pipeline builds the package against the source
// document's caches, the file is written through a temporary file and a rename (so the old file
// stays whole when anything fails), the caches follow a save under a new name and take what this
// save regenerated, and the file joins the recent documents. The answer is the fidelity report:
// the losses of the source's open, then those of this save.
#include <filesystem>
#include <optional>
#include <vector>

#include "core/fidelity.hpp"
#include "core/result.hpp"
#include "docs/errors.hpp"
#include "docs/model/document.hpp"
#include "serde/fwd.hpp"

namespace ondrel::storage::sqlite {
class Connection;
}

namespace ondrel::docs::api {

// The font-embedding option of a save: embed the document's fonts, and only the used glyphs.
// Read as {"ligado", "soUsados"} (both required) or as an array of the two booleans.
struct EmbedFonts {
    bool ligado = false;
    bool so_usados = false;
    bool operator==(const EmbedFonts&) const = default;
};
const serde::Codec& serde_codec(const EmbedFonts*);

Result<std::vector<FidelityWarning>, DocsError> save_docx(const std::filesystem::path& path,
                                                         const std::optional<std::filesystem::path>& source,
                                                         const Document& document, storage::sqlite::Connection* db,
                                                         std::optional<EmbedFonts> embed_fonts);

// The package of the document for an autosave copy, through the whole pipeline; writes no file
// and touches no cache.
Result<std::string, DocsError> serialize_docx_for_autosave(const Document& document,
                                                           std::optional<std::string_view> source_path,
                                                           storage::sqlite::Connection* db);

}  // namespace ondrel::docs::api
