#pragma once
// The one rewrite of the base package right after the builder packed it, when the model needs
// it: note reference runs put into the body, the w:id of tracked insertions and deletions
// numbered afresh from 0 in text order, and the hyperlink relationships of the main part put in
// the order of their ids (rId2 before rId10, rId10 before rIdImage1). Everything else keeps its
// bytes; entries keep their names and order.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.hpp"
#include "core/zip/zip_error.hpp"
#include "docs/notes/footnotes_writer.hpp"

namespace ondrel::docs::writer {

Result<std::string, zip::ZipError> fixup_base_package(std::string_view package, const notes::NoteAnchors& footnotes,
                                                      const notes::NoteAnchors& endnotes);

// The text prefix of an element's Id and the number of its trailing digits (0 when none or too large).
std::pair<std::string, std::uint64_t> rel_id_number(std::string_view element);
std::string renumber_revision_ids(std::string_view document);
std::string order_hyperlink_relationships(std::string_view rels);

}  // namespace ondrel::docs::writer
