#pragma once
// What a save puts back from the opened package: the entries the model cannot hold are taken at
// open (extract_preserved_entries), and after the base build stage "07 merge_preserved" adds
// them to the written package and links again the parts whose relationships the writer
// regenerated; stages "08 numbering merge" and "09 settings merge" bring back the opened
// numbering definitions and settings.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "core/zip/zip_error.hpp"
#include "docs/caches/document_caches.hpp"

namespace ondrel::docs::preservation {

inline constexpr std::string_view kPreservationLogTarget = "ondrel_docs::xml_preservation";

// "falha de zip writer: " and the ZIP error's text: how the preservation stages report a package
// they could not read or write.
std::string zip_writer_failure(const zip::ZipError& error);
// The name without every leading "word/" (a relationship target relative to word/).
std::string strip_leading_word(std::string_view name);

// The text with each element (from an occurrence of `start` through the next ">") replaced by what
// `edit` gives, or left out when it gives nothing; the text between elements is kept, and an
// element without ">" ends the walk with the rest kept as it is.
std::string edit_elements(std::string_view text, std::string_view start,
                          const std::function<std::optional<std::string>(std::string_view element)>& edit);

// word/header{D}.xml, word/footer{D}.xml and their word/_rels/ parts, D zero or more digits.
bool is_header_footer_part(std::string_view name);
// Exact key first, then the first key equal ignoring ASCII case.
const std::string* find_entry_ignore_case(const caches::PreservedEntries& entries, std::string_view name);
// Removes every word/fonts/ entry (ASCII case ignored) that `keep` does not name.
void drop_font_entries_except(caches::PreservedEntries& entries, const std::vector<std::string>& keep);

// The entries of the package that the model does not own; fails only when the bytes are no
// archive. The embedded fonts stay only with a font table that reaches every one of them; until
// the font table can be read for its embeddings, no font entry and no font table is kept, and
// the writer builds its own.
Result<caches::PreservedEntries, zip::ZipError> extract_preserved_entries(std::string_view package);

using NamedTexts = std::vector<std::pair<std::string, std::string>>;

// The `.rels` names among `names` that `preserved` holds, decoded (invalid UTF-8 replaced).
NamedTexts preserved_rels_texts(const std::vector<std::string>& names, const caches::PreservedEntries& preserved);

// The element inserted before the last </Relationships> (a self-closing root is opened first);
// nothing for a text without a recognisable root.
std::optional<std::string> insert_relationship_xml(std::string_view rels_text, std::string_view element);

// Every preserved part present in `entries` that no relationship reaches gets back the edge of
// the opened package's relationships (under its old Id when free, else a fresh "rIdPreserved"
// Id, with the source part's citations renamed), and every preserved part gets the content type
// the opened package declared. Returns whether an entry changed.
bool relink_preserved_parts(NamedTexts& entries, const caches::PreservedEntries& preserved,
                            const NamedTexts& opened_rels, const std::optional<std::string>& opened_content_types);

// Stage 07: preserved versions of the document properties, notes and font table win over the
// writer's, emptied header/footer relationships come back, every other preserved entry the
// writer did not write is added, then the added parts are linked again.
Result<std::string, std::string> merge_preserved(std::string_view package, const caches::PreservedEntries& preserved);

// Stage 08: the opened numbering definitions win over regenerated ones with the same id.
std::string merge_numbering_xml(std::string_view current, std::string_view opened);
Result<std::string, std::string> merge_numbering(std::string_view package, std::string_view opened_numbering);

// Stage 09: the package's word/settings.xml becomes the opened one, byte for byte.
Result<std::string, std::string> reinject_preserved_settings(std::string_view package, std::string_view settings);

}  // namespace ondrel::docs::preservation
