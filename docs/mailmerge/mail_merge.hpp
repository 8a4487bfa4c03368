#pragma once
// One personalised .docx per data row of a CSV table, from one .docx template. The template is
// read once; its pictures go to the picture store under a key of this merge, so every row's
// package carries them. Each row is filled on its own copy of the template and handed to the
// caller as soon as it is built, so a large table is never held in memory as packages.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/mailmerge/merge_csv.hpp"

namespace ondrel::docs::mailmerge {

// Receives each row's package in row order (row from 0); false stops the merge.
using MergedDocumentSink = std::function<bool(std::size_t row, const MergeRecord& record, std::string docx)>;

// Table errors come first, then the template's, then a writer failure at the row it happens; a
// stop asked by the sink is no error.
Result<void, MailMergeError> merge_documents_each(std::string_view template_docx, std::string_view csv,
                                                  const MergedDocumentSink& sink);

// Every row's package, in row order.
Result<std::vector<std::string>, MailMergeError> merge_documents(std::string_view template_docx,
                                                                 std::string_view csv);

}  // namespace ondrel::docs::mailmerge
