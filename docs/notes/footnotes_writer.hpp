#pragma once
// The footnotes of the model written as word/footnotes.xml (the two separators, then one note per
// footnote), linked from the main part and declared in the content types, and the reference runs
// put at the end of the body paragraphs that cite them. All of it works on part text.
//
// Anchors are (paragraph ordinal, note id): the ordinal counts body paragraphs outside tables in
// text order, as collect_footnote_refs counts the model's paragraphs, headings and list items.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "docs/errors.hpp"
#include "docs/model/run.hpp"

namespace ondrel::docs::notes {

using NoteAnchors = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

enum class NoteKind : std::uint8_t { Footnote, Endnote };

// The package with word/footnotes.xml rebuilt; the input itself for an empty list.
Result<std::string, SavePassError> write_footnotes_part(std::string_view package,
                                                        const std::vector<Footnote>& footnotes,
                                                        const NoteAnchors& anchors);
std::string footnotes_xml(const std::vector<Footnote>& footnotes);
// Reference runs at the end of each cited paragraph, skipping one the paragraph already holds.
std::string inject_note_references(std::string_view document, const NoteAnchors& anchors, NoteKind kind);
inline std::string inject_footnote_references(std::string_view document, const NoteAnchors& anchors) {
    return inject_note_references(document, anchors, NoteKind::Footnote);
}
inline std::string inject_endnote_references(std::string_view document, const NoteAnchors& anchors) {
    return inject_note_references(document, anchors, NoteKind::Endnote);
}
// The relationship to footnotes.xml, unless one exists: Id "rId910" when no relationship of the
// part holds it, else the first free "rIdHF" number (a duplicate id makes the file unreadable).
std::string ensure_footnotes_relationship(const std::string* rels);
std::string ensure_footnotes_content_type(std::string_view content_types);

// "&", "<" and ">" escaped; quotes and everything else as they are.
std::string escape_note_text(std::string_view text);

}  // namespace ondrel::docs::notes
