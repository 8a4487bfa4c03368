#include "sheets/api/open.hpp"

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "sheets/reader/reader.hpp"
#include "storage/recent_documents.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ondrel::sheets {

namespace {

constexpr std::string_view kApiTarget = "ondrel_sheets::api";

std::unexpected<SheetsError> robustness(fs::FileRobustnessError error) {
    return std::unexpected(SheetsError{SheetsError::Robustness{std::move(error)}});
}

std::unexpected<SheetsError> parse_failure(const reader::SheetReadError& error) {
    using K = reader::SheetReadError::Kind;
    XlsxParseError cause{XlsxParseError::Reader{error.text}};
    if (error.kind == K::ReadFailure) cause = XlsxParseError{XlsxParseError::Sheet{error.sheet, error.message}};
    if (error.kind == K::FeatureLoss) {
        cause = XlsxParseError{XlsxParseError::UnreadablePart{error.feature, error.part, error.detail}};
    }
    return std::unexpected(SheetsError{SheetsError::Parse{std::move(cause)}});
}

// The extension as written after the file name's last dot; empty without one, when the only dot
// leads the name, when the name ends with a dot, or when the extension is not UTF-8.
std::string written_extension(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
    std::string extension = name.substr(dot + 1);
    return text::is_valid_utf8(extension) ? extension : std::string();
}

SourceIdentity identity_of(const struct stat& st) {
    return SourceIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                          static_cast<std::uint64_t>(st.st_size),
                          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

void set_source_names(Workbook& workbook) {
    for (Sheet& sheet : workbook.sheets) sheet.source_name = sheet.name;
}

}  // namespace

Result<void, SheetsError> check_workbook_extension(const std::filesystem::path& path) {
    const auto kind = storage::recent_document_kind(path);
    if (kind == storage::RecentDocumentKind::Xlsx) return {};
    std::string extension = kind ? std::string(storage::stored_text(*kind)) : written_extension(path);
    return std::unexpected(SheetsError{SheetsError::UnsupportedExtension{std::move(extension)}});
}

std::optional<SourceIdentity> current_source_identity(const std::filesystem::path& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return identity_of(st);
}

Result<WorkbookSource, SheetsError> read_workbook_source(const std::filesystem::path& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return robustness(fs::io_error_to_robustness_error(errno, path));
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > kMaxWorkbookFileBytes) {
        constexpr std::uint64_t mb = 1'048'576;
        return robustness(fs::FileRobustnessError::TooLarge{(size + mb / 2) / mb, kMaxWorkbookFileBytes / mb});
    }
    auto encrypted = fs::is_encrypted_ooxml(path);
    if (!encrypted) return robustness(std::move(encrypted.error()));
    if (*encrypted) return robustness(fs::FileRobustnessError::Encrypted{});

    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return robustness(fs::io_error_to_robustness_error(errno, path));
    // The identity comes from the descriptor the bytes are read through, so the two always match.
    if (::fstat(fd.get(), &st) != 0) return robustness(fs::io_error_to_robustness_error(errno, path));
    WorkbookSource source{std::string(), identity_of(st)};
    // Read straight into the string's storage: no pass that zeroes hundreds of megabytes first.
    // A file that grew since the stat is read to its end all the same.
    std::size_t filled = 0;
    int error = 0;
    bool at_end = false;
    for (std::size_t want = static_cast<std::size_t>(st.st_size); !at_end; want = filled + 65536) {
        source.bytes.resize_and_overwrite(want, [&](char* buffer, std::size_t room) {
            while (filled < room) {
                const ssize_t n = ::read(fd.get(), buffer + filled, room - filled);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) error = errno;
                if (n <= 0) {
                    at_end = true;
                    break;
                }
                filled += static_cast<std::size_t>(n);
            }
            return filled;
        });
    }
    if (error != 0) return robustness(fs::io_error_to_robustness_error(error, path));
    return source;
}

Result<Workbook, SheetsError> read_workbook_file(const std::filesystem::path& path) {
    auto source = read_workbook_source(path);
    if (!source) return std::unexpected(std::move(source.error()));
    auto bytes = std::make_shared<const std::string>(std::move(source->bytes));
    auto workbook = reader::read_workbook(std::move(bytes), std::nullopt);
    if (!workbook) return parse_failure(workbook.error());
    workbook->source_identity = source->identity;
    return std::move(*workbook);
}

Result<Workbook, SheetsError> open_workbook_path(const std::filesystem::path& path) {
    if (auto ok = check_workbook_extension(path); !ok) return std::unexpected(std::move(ok.error()));
    auto workbook = read_workbook_file(path);
    if (workbook) set_source_names(*workbook);
    return workbook;
}

Result<Workbook, SheetsError> read_workbook_bytes(SourceBytes bytes) {
    auto workbook = reader::read_workbook(std::move(bytes), std::nullopt);
    if (!workbook) return parse_failure(workbook.error());
    set_source_names(*workbook);
    return std::move(*workbook);
}

Result<std::pair<Workbook, std::size_t>, SheetsError> read_workbook_progressive(SourceBytes bytes, std::size_t aba) {
    auto workbook = reader::read_workbook(std::move(bytes), aba);
    if (!workbook) return parse_failure(workbook.error());
    set_source_names(*workbook);
    return std::pair{std::move(*workbook), aba};
}

Result<std::optional<SingleSheet>, SheetsError> parse_single_sheet(SourceBytes bytes, std::size_t index) {
    auto workbook = reader::read_workbook(std::move(bytes), index);
    if (!workbook) return parse_failure(workbook.error());
    if (index >= workbook->sheets.size()) return std::optional<SingleSheet>();
    SingleSheet single{std::move(workbook->sheets[index]), std::move(workbook->data_tables)};
    single.sheet.source_name = single.sheet.name;
    return std::optional<SingleSheet>(std::move(single));
}

bool preview_hides_hidden_names() {
    const char* raw = std::getenv("ONDREL_XLSX_PREVIA_SEM_NOMES_OCULTOS");
    if (raw == nullptr || !text::is_valid_utf8(raw)) return true;
    std::string value(text::trim(raw));
    for (char& c : value) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return !(value == "false" || value == "off" || value == "0");
}

namespace api {

Result<Workbook, SheetsError> open_xlsx(const std::filesystem::path& path, storage::sqlite::Connection& db) {
    auto workbook = open_workbook_path(path);
    if (!workbook) return workbook;
    storage::register_recent_document(db, path, storage::RecentDocumentKind::Xlsx);
    log::info(kApiTarget, "open_xlsx OK", {{"path", fs::display_path(path)}, {"sheets", workbook->sheets.size()}});
    return workbook;
}

Result<ProgressiveOpen, SheetsError> open_xlsx_progressive(const std::filesystem::path& path,
                                                           storage::sqlite::Connection& db) {
    if (auto ok = check_workbook_extension(path); !ok) return std::unexpected(std::move(ok.error()));
    auto source = read_workbook_source(path);
    if (!source) return std::unexpected(std::move(source.error()));
    auto bytes = std::make_shared<const std::string>(std::move(source->bytes));
    const std::size_t aba = reader::initial_sheet_index(bytes);
    auto read = read_workbook_progressive(bytes, aba);
    if (!read) return std::unexpected(std::move(read.error()));
    read->first.source_identity = source->identity;
    storage::register_recent_document(db, path, storage::RecentDocumentKind::Xlsx);
    log::info(kApiTarget, "open_xlsx_progressive OK (ADR-071)",
              {{"path", fs::display_path(path)}, {"sheets", read->first.sheets.size()}, {"aba", aba}});
    return ProgressiveOpen{std::move(read->first), aba, std::move(bytes)};
}

}  // namespace api

}  // namespace ondrel::sheets
