#pragma once
// The data table of a mail merge: CSV text into one record per data row, column name to field.
// The dialect is deliberately small: lines end at line feeds (trailing carriage returns dropped),
// blank lines are skipped and never counted, the first line names the columns, fields are split
// at commas outside quotes and never trimmed, a quote switches quoting on and off and is dropped
// (a doubled quote inside quotes is one quote), and a field cannot span lines. One leading
// byte-order mark is dropped, since spreadsheet programs start their UTF-8 CSV files with one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/errors.hpp"

namespace ondrel::docs::mailmerge {

// Column name to field; of two columns with one name, the later one's field.
using MergeRecord = std::map<std::string, std::string, std::less<>>;

using docs::MailMergeError;

// The next line that holds anything but white space, without its trailing carriage returns;
// none at the end of the text. `cursor` is a byte offset into `text`.
std::optional<std::string_view> next_nonblank_line(std::string_view text, std::size_t& cursor);

std::vector<std::string> split_csv_line(std::string_view line);

Result<std::vector<MergeRecord>, MailMergeError> parse_merge_csv(std::string_view csv);

}  // namespace ondrel::docs::mailmerge
