#pragma once
// Filling "{{column}}" placeholders of a merge template with one data row. A placeholder must sit
// inside one run (one formatting); its name is trimmed of white space and matched exactly. A name
// the row does not hold, unbalanced braces and empty names leave the text as written.
#include <string>
#include <string_view>

#include "docs/mailmerge/merge_csv.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs::mailmerge {

std::string fill_placeholders(std::string_view text, const MergeRecord& record);

// Paragraphs, headings, list items and, to any depth, table cells; other blocks stay as read.
void fill_block_placeholders(Block& block, const MergeRecord& record);

// The body, then the default header and footer blocks.
void fill_document_placeholders(Document& document, const MergeRecord& record);

}  // namespace ondrel::docs::mailmerge
