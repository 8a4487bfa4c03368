// The file-level rules of the CSV features, kept here so that the commands stay thin: reading a
// CSV file as text in the encoding the front end names, reopening an autosaved CSV recovery copy,
// the delimiter a saved file's name asks for, and the refusal to save a sheet that is not whole.
#include "sheets/csv_import.hpp"

#include "core/os_error.hpp"
#include "core/text/utf8.hpp"
#include "sheets/detail/ascii.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>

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

std::expected<std::string, std::string> read_csv_file(const std::filesystem::path& path, CsvEncoding encoding) {
    auto bytes = read_data_file(path);
    if (!bytes) return bytes;
    return decode_csv_text(*bytes, encoding == CsvEncoding::windows_1252);
}

std::string autosave_sheet_name(std::string_view file_stem) {
    std::string kept;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < file_stem.size() && characters < 31;) {
        const std::size_t start = at;
        const char32_t c = text::next_code_point(file_stem, at);
        if (c == U'*' || c == U'/' || c == U':' || c == U'?' || c == U'[' || c == U']' || c == U'\\') continue;
        kept.append(file_stem.substr(start, at - start));
        ++characters;
    }
    return kept.empty() ? std::string("Plan1") : kept;
}

std::expected<Sheet, std::string> open_autosave_csv(const std::filesystem::path& path) {
    if (!detail::ascii_iequals(path.extension().string(), ".csv")) {
        return std::unexpected("não é uma cópia CSV de recuperação: " + path.string());
    }
    auto text = read_csv_file(path, CsvEncoding::utf_8);
    if (!text) return std::unexpected(text.error());
    CsvImportOptions options;
    options.delimiter = U',';
    options.decimal_separator = U'.';
    options.has_header = false;
    options.sheet_name = autosave_sheet_name(path.stem().string());
    auto sheet = import_csv(*text, options);
    if (!sheet) return std::unexpected(sheet.error().message());
    return std::move(*sheet);
}

char32_t csv_delimiter_for(const std::filesystem::path& out_path) {
    const std::string name = out_path.filename().string();
    const bool tsv = name.size() >= 4 && detail::ascii_iequals(std::string_view(name).substr(name.size() - 4), ".tsv");
    return tsv ? U'\t' : U',';
}

std::optional<std::string> partial_sheet_refusal(const Sheet& sheet) {
    if (sheet.rows_loaded) return std::nullopt;
    return "a planilha " + sheet.name + " não chegou inteira — nada foi gravado";
}

}  // namespace ondrel::sheets
