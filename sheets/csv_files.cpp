// The file-level rules of the CSV features, kept here so that the commands stay thin: reading a
// CSV file as text in the encoding the front end names, reopening an autosaved CSV recovery copy,
// the delimiter a saved file's name asks for, and the refusal to save a sheet that is not whole.
#include "sheets/csv_import.hpp"

#include "core/os_error.hpp"
#include "core/text/utf8.hpp"
#include "sheets/detail/ascii.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <limits>

namespace ondrel::sheets {

std::expected<std::string, std::string> read_data_file(const std::filesystem::path& path) {
    const auto failure = [&] { return std::unexpected("falha ao ler o arquivo " + path.string() + ": " + os_error_text(errno)); };
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return failure();
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return failure();
    return bytes;
}

namespace {

std::unexpected<std::string> csv_read_failure(const std::filesystem::path& path, int errnum) {
    return std::unexpected("falha ao ler o CSV " + path.string() + ": " + os_error_text(errnum));
}

// Up to `limit` bytes from the start of an open descriptor; an interrupted read is repeated.
std::expected<std::string, int> read_up_to(int fd, std::uint64_t limit) {
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, 1 << 20)));
    std::size_t filled = 0;
    while (filled < limit) {
        if (filled == bytes.size()) bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, bytes.size() * 2)));
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::unexpected(errno);
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::expected<std::string, std::string> read_csv_file(const std::filesystem::path& path, CsvEncoding encoding) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return csv_read_failure(path, ec.value());
    if (size > kMaiorCsvInteiro) {
        return std::unexpected(fmt::format("o CSV {} tem {} bytes — acima do limite de {} para importar", path.string(), size,
                                           kMaiorCsvInteiro));
    }
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return csv_read_failure(path, errno);
    // The limit again: a file that grew since its size was taken is not read past it.
    auto bytes = read_up_to(file.fd, kMaiorCsvInteiro);
    if (!bytes) return csv_read_failure(path, bytes.error());
    return decode_csv_text(*bytes, encoding == CsvEncoding::windows_1252);
}

std::expected<std::string, std::string> read_csv_head(const std::filesystem::path& path, CsvEncoding encoding,
                                                      std::uint64_t max_bytes) {
    const std::uint64_t limit = std::min(max_bytes, kMaiorCsvInteiro);
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return csv_read_failure(path, errno);
    auto bytes = read_up_to(file.fd, limit);
    if (!bytes) return csv_read_failure(path, bytes.error());
    // A full read may end inside a line: keep whole lines only, unless there is no line break.
    if (bytes->size() == limit) {
        const std::size_t last_lf = bytes->rfind('\n');
        if (last_lf != std::string::npos) bytes->resize(last_lf + 1);
    }
    return decode_csv_text(*bytes, encoding == CsvEncoding::windows_1252);
}

std::string autosave_sheet_name(std::string_view document_name) {
    std::string kept;
    std::size_t characters = 0;
    bool only_white_space = true;
    for (std::size_t at = 0; at < document_name.size() && characters < 31;) {
        const std::size_t start = at;
        const char32_t c = text::next_code_point(document_name, at);
        if (c == U'*' || c == U'/' || c == U':' || c == U'?' || c == U'[' || c == U']' || c == U'\\') continue;
        kept.append(document_name.substr(start, at - start));
        only_white_space = only_white_space && text::is_white_space(c);
        ++characters;
    }
    return only_white_space ? std::string("Plan1") : kept;
}

std::expected<Sheet, std::string> open_autosave_csv(const std::filesystem::path& path, std::string sheet_name) {
    if (!detail::ascii_iequals(path.extension().string(), ".csv")) {
        return std::unexpected("não é uma cópia CSV de recuperação: " + path.string());
    }
    const auto failure = [&](int errnum) { return std::unexpected("falha ao ler '" + path.string() + "': " + os_error_text(errnum)); };
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return failure(errno);
    auto bytes = read_up_to(file.fd, std::numeric_limits<std::uint64_t>::max());
    if (!bytes) return failure(bytes.error());
    CsvImportOptions options;
    options.delimiter = U',';
    options.decimal_separator = U'.';
    options.has_header = false;
    options.sheet_name = std::move(sheet_name);
    auto sheet = import_csv(decode_csv_text(*bytes, false), options);
    if (!sheet) return std::unexpected(sheet.error().message());
    return std::move(*sheet);
}

char32_t csv_delimiter_for(const std::filesystem::path& out_path) {
    // path::extension() gives nothing for ".tsv" and "..": their only dot leads the name.
    return detail::ascii_iequals(out_path.filename().extension().string(), ".tsv") ? U'\t' : U',';
}

std::optional<std::string> partial_sheet_refusal(const Sheet& sheet) {
    if (sheet.rows_loaded) return std::nullopt;
    return "a planilha " + quoted_text(sheet.name) + " não chegou inteira — nada foi gravado";
}

}  // namespace ondrel::sheets
