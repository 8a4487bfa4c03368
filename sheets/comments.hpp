#pragma once
// A worksheet's legacy notes, read from the comments part its relationships name: cell, author
// (from the part's authors table, "Ondrel" when the note names no usable one), plain text, and
// the raw markup of the text when it carries run formatting, so that the save writes it back as
// it was. Threaded comments and the notes' VML drawing are read elsewhere. Nothing is kept
// between calls: sheet workers may read their sheets' notes at once over one package.
#include "core/result.hpp"
#include "core/zip/archive.hpp"
#include "sheets/errors.hpp"
#include "sheets/model/table_comment.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets {

// The notes of the sheet at `sheet_position`; an empty list when the sheet has no comments part.
Result<std::vector<CellComment>, SheetPartError> read_sheet_comments(
    const std::shared_ptr<const std::string>& package_bytes, std::size_t sheet_position);

// The same for a worksheet part of a package the caller has open (the open path knows the part).
Result<std::vector<CellComment>, SheetPartError> read_comments_of_sheet_part(const zip::Archive& package,
                                                                             std::string_view sheet_part);

// The notes of a comments part in document order; the pull reader's error text when it is
// malformed (no partial list).
Result<std::vector<CellComment>, std::string> parse_comments_part(std::string_view bytes);

// A comments relationship's Target as a package path: "/x" is "x"; relative targets resolve
// against xl/worksheets ("../comments1.xml" is "xl/comments1.xml").
std::string resolve_comments_target(std::string_view target);

}  // namespace ondrel::sheets
