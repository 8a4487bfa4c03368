#pragma once
// The mail merge as the word processor runs it on files: the template and the CSV read from
// disk, the output folder created, and one .docx written per data row as soon as it is built.
// A row with a "nome" (or else "name") column is named after that field, made safe for a file
// name; other rows are numbered after the template's name. Within one merge a name already
// written gets " (2)", " (3)", ... so no row replaces another; files of earlier runs are replaced.
// A failed write leaves the files written before it and answers only the error.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/mailmerge/merge_csv.hpp"

namespace ondrel::docs::mailmerge {

struct MailMergeRequest {
    std::string template_path;
    std::string csv_path;
    std::string output_dir;
    std::optional<std::string> template_name;
};

// The paths written, in row order, each once.
Result<std::vector<std::string>, std::string> run_mail_merge(const MailMergeRequest& request);

// The stem of the template's name (or of `template_name` when it is not blank), "template" when
// the path has no file name; "/" and "\" both separate folders.
std::string numbered_name_prefix(std::string_view template_path, const std::optional<std::string>& template_name);

// At most 64 characters of the value; letters and numbers (Unicode), space, "-" and "_" kept,
// every other character "_"; spaces trimmed; "row" when nothing is left.
std::string sanitized_file_stem(std::string_view value);

// The file name of the row at `position` (from 0), before any collision suffix.
std::string row_file_name(const MergeRecord& record, std::size_t position, std::string_view prefix);

// Names handed out within one merge: a name seen before gets " (2)", " (3)", ... before ".docx".
class MergeFileNames {
public:
    std::string claim(const std::string& file_name);

private:
    std::set<std::string> taken_;
};

}  // namespace ondrel::docs::mailmerge
