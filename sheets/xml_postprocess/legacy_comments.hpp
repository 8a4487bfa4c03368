#pragma once
// The legacy notes of each sheet written as a comments part `xl/commentsN.xml`, linked from the
// sheet's relationships and declared in the content types. The note shapes that show them are the
// VML drawing's business (vml_comments.hpp).
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

// The notes to write for a sheet: its notes as they are (threads add fallback notes once their
// writer lands).
std::span<const CellComment> legacy_comments_for_save(const Workbook& workbook, std::size_t sheet);
// Whether a sheet's threaded comments, or the workbook's persons, differ from the opened file's:
// never yet, since the model does not edit them; their kept parts travel unchanged.
bool threaded_comments_changed(const Workbook& workbook, std::size_t sheet);
bool persons_changed(const Workbook& workbook);

// Whether some sheet has notes to write.
bool has_legacy_comments_to_write(const Workbook& workbook);

// The text of one comments part.
std::string comments_part_xml(std::span<const CellComment> comments);

// The number in "{prefix}{number}{suffix}" (ASCII digits, fitting 32 bits); none otherwise.
std::optional<std::uint32_t> part_number(std::string_view name, std::string_view prefix, std::string_view suffix);

std::string unique_comments_rid(writer::PackageEntries& entries, std::string_view rels_part);
void add_comments_relationship(writer::PackageEntries& entries, std::string_view rels_part, std::string_view id,
                               std::string_view target);

std::expected<void, PostProcessError> inject_comments(writer::PackageEntries& entries, const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess
