#pragma once
// Turning an .xlsx-family file on disk into a workbook: the full open, the progressive open (the
// sheet the user sees first read with its cells, the others as placeholders, the file's bytes
// handed back for the later full parse), one sheet on demand, and the pre-open checks (extension,
// size, password protection) that refuse a file before its body is parsed.
#include "core/result.hpp"
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ondrel::storage::sqlite {
class Connection;
}

namespace ondrel::sheets {

// Largest file opened: 500 MB of 1,048,576 bytes; a file of exactly this size opens.
inline constexpr std::uint64_t kMaxWorkbookFileBytes = 524'288'000;

using SourceBytes = std::shared_ptr<const std::string>;

struct ProgressiveOpen {
    Workbook workbook;  // the sheet at `aba` carries its cells, every other sheet is a placeholder
    std::size_t aba = 0;
    SourceBytes source;  // the complete file as read, shared with whoever reads the rest later
};

struct WorkbookSource {
    std::string bytes;
    SourceIdentity identity;
};

// The extension check every open starts with: xlsx, xltx and xlsm (any case) pass; a word
// processor or presentation extension is refused with "docx" or "pptx", any other with the
// file's own extension as written.
Result<void, SheetsError> check_workbook_extension(const std::filesystem::path& path);

// Size limit, then password protection, then the whole file; failures as SheetsError::Robustness.
Result<WorkbookSource, SheetsError> read_workbook_source(const std::filesystem::path& path);
// The identity of the file at path now, or none when it cannot be read.
std::optional<SourceIdentity> current_source_identity(const std::filesystem::path& path);

// read_workbook_source and a full read, with the file's identity; no extension check, source
// names left as the reader set them.
Result<Workbook, SheetsError> read_workbook_file(const std::filesystem::path& path);
// The extension check, read_workbook_file and the source names; no recent-documents entry.
Result<Workbook, SheetsError> open_workbook_path(const std::filesystem::path& path);
// A full read of package bytes already in memory (they passed the pre-open checks before).
Result<Workbook, SheetsError> read_workbook_bytes(SourceBytes bytes);
// The progressive read of the bytes for the sheet at aba.
Result<std::pair<Workbook, std::size_t>, SheetsError> read_workbook_progressive(SourceBytes bytes, std::size_t aba);

struct SingleSheet {
    Sheet sheet;
    std::vector<DataTable> data_tables;
};
// The sheet at index with its cells and the package's data tables; none when index is past the
// last sheet.
Result<std::optional<SingleSheet>, SheetsError> parse_single_sheet(SourceBytes bytes, std::size_t index);

// Whether the progressive-open preview leaves hidden names out: read from the environment on
// every call; only "false", "off" or "0" (trimmed, any case) turn it off.
bool preview_hides_hidden_names();

namespace api {

// The full open, registered as a recent document.
Result<Workbook, SheetsError> open_xlsx(const std::filesystem::path& path, storage::sqlite::Connection& db);
// The progressive open, registered as a recent document.
Result<ProgressiveOpen, SheetsError> open_xlsx_progressive(const std::filesystem::path& path,
                                                           storage::sqlite::Connection& db);

}  // namespace api

}  // namespace ondrel::sheets
