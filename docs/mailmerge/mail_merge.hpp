#pragma once
// One personalised .docx per data row of a CSV table, from one .docx template. The template is
// read once; its pictures go to the picture store under a key of this merge, so every row's
// package carries them. Each row is filled on its own copy of the template and handed to the
// caller as soon as it is built, so a large table is never held in memory as packages.
//
// Rows are built on a few threads at once (saving a package is mostly compression, and writing
// a file mostly waiting for the disk), so at most that many packages exist at a time.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/mailmerge/merge_csv.hpp"

namespace ondrel::docs::mailmerge {

// Receives each row's package (row from 0), possibly from several threads at once for different
// rows; false stops the merge: no row not yet started is built.
using MergedDocumentSink = std::function<bool(std::size_t row, const MergeRecord& record, std::string docx)>;

// The threads a merge builds rows on: four, or fewer on a smaller machine.
std::size_t merge_worker_count();

// Table errors come first, then the template's, then a writer failure (the first row's, in row
// order, when several fail at once); a stop asked by the sink is no error.
Result<void, MailMergeError> merge_documents_each(std::string_view template_docx, std::string_view csv,
                                                  const MergedDocumentSink& sink,
                                                  std::size_t workers = merge_worker_count());

// Every row's package, in row order.
Result<std::vector<std::string>, MailMergeError> merge_documents(std::string_view template_docx,
                                                                 std::string_view csv);

}  // namespace ondrel::docs::mailmerge
