#include "docs/mailmerge/merge_csv.hpp"

#include "core/text/utf8.hpp"

namespace ondrel::docs::mailmerge {
namespace {

constexpr std::string_view kMergeCsvByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::optional<std::string_view> next_nonblank_line(std::string_view text, std::size_t& cursor) {
    while (cursor < text.size()) {
        const std::size_t end = std::min(text.find('\n', cursor), text.size());
        std::string_view line = text.substr(cursor, end - cursor);
        cursor = end < text.size() ? end + 1 : end;
        while (line.ends_with('\r')) line.remove_suffix(1);
        if (!text::trim(line).empty()) return line;
    }
    return std::nullopt;
}

std::vector<std::string> split_csv_line(std::string_view line) {
    std::vector<std::string> fields;
    std::string field;
    bool in_quotes = false;
    for (std::size_t k = 0; k < line.size(); ++k) {
        const char c = line[k];
        if (c == '"') {
            if (in_quotes && k + 1 < line.size() && line[k + 1] == '"') {
                field += '"';
                ++k;
            } else {
                in_quotes = !in_quotes;
            }
        } else if (c == ',' && !in_quotes) {
            fields.push_back(std::exchange(field, {}));
        } else {
            field += c;
        }
    }
    fields.push_back(std::move(field));
    return fields;
}

Result<std::vector<MergeRecord>, MailMergeError> parse_merge_csv(std::string_view csv) {
    if (csv.starts_with(kMergeCsvByteOrderMark)) csv.remove_prefix(kMergeCsvByteOrderMark.size());
    std::size_t cursor = 0;
    const auto header_line = next_nonblank_line(csv, cursor);
    if (!header_line) return std::unexpected(MailMergeError(MailMergeError::EmptyCsv{}));
    const auto header = split_csv_line(*header_line);
    std::vector<MergeRecord> records;
    for (std::size_t row = 1;; ++row) {
        const auto line = next_nonblank_line(csv, cursor);
        if (!line) break;
        auto fields = split_csv_line(*line);
        if (fields.size() != header.size()) {
            return std::unexpected(MailMergeError(MailMergeError::RowFieldCount{.row = row, .header_fields = header.size(), .row_fields = fields.size()}));
        }
        MergeRecord record;
        for (std::size_t column = 0; column < header.size(); ++column) {
            record.insert_or_assign(header[column], std::move(fields[column]));
        }
        records.push_back(std::move(record));
    }
    if (records.empty()) return std::unexpected(MailMergeError(MailMergeError::EmptyCsv{}));
    return records;
}

}  // namespace ondrel::docs::mailmerge
