#include "docs/mailmerge/merge_output.hpp"

#include <unicode/uchar.h>

#include <cerrno>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "core/fs/atomic_write.hpp"
#include "core/text/utf8.hpp"
#include "docs/mailmerge/mail_merge.hpp"

namespace ondrel::docs::mailmerge {
namespace {

constexpr std::size_t kMaxNameCharacters = 64;

std::string system_text(int error) { return std::error_code(error, std::generic_category()).message(); }

Result<std::string, std::string> read_whole_file(const std::string& path) {
    errno = 0;
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) return std::unexpected(system_text(errno != 0 ? errno : ENOENT));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::unexpected(system_text(errno != 0 ? errno : EIO));
    return bytes;
}

bool keeps_in_file_name(char32_t c) {
    if (c == U' ' || c == U'-' || c == U'_') return true;
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Trailing separators name the folder itself: "modelos/" is "modelos".
std::string_view last_path_component(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string numbered_name_prefix(std::string_view template_path, const std::optional<std::string>& template_name) {
    const std::string_view source =
        template_name && !text::trim(*template_name).empty() ? std::string_view(*template_name) : template_path;
    const std::string_view name = last_path_component(source);
    if (name.empty() || name == "." || name == ".." || !text::is_valid_utf8(name)) return "template";
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(name);
    return std::string(name.substr(0, dot));
}

std::string sanitized_file_stem(std::string_view value) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t count = 0; at < value.size() && count < kMaxNameCharacters; ++count) {
        const char32_t c = text::next_code_point(value, at);
        if (keeps_in_file_name(c)) {
            text::append_utf8(out, c);
        } else {
            out += '_';
        }
    }
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return "row";
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string row_file_name(const MergeRecord& record, std::size_t position, std::string_view prefix) {
    auto named = record.find("nome");
    if (named == record.end()) named = record.find("name");
    if (named != record.end()) return sanitized_file_stem(named->second) + ".docx";
    return fmt::format("{}_{}.docx", prefix, position + 1);
}

std::string MergeFileNames::claim(const std::string& file_name) {
    if (taken_.insert(file_name).second) return file_name;
    const std::string stem = file_name.substr(0, file_name.size() - std::string_view(".docx").size());
    for (std::size_t n = 2;; ++n) {
        std::string candidate = fmt::format("{} ({}).docx", stem, n);
        if (taken_.insert(candidate).second) return candidate;
    }
}

Result<std::vector<std::string>, std::string> run_mail_merge(const MailMergeRequest& request) {
    auto template_bytes = read_whole_file(request.template_path);
    if (!template_bytes) {
        return std::unexpected(fmt::format("ler template '{}': {}", request.template_path, template_bytes.error()));
    }
    auto csv = read_whole_file(request.csv_path);
    if (csv && !text::is_valid_utf8(*csv)) csv = std::unexpected(std::string("o arquivo não é UTF-8 válido"));
    if (!csv) return std::unexpected(fmt::format("ler CSV '{}': {}", request.csv_path, csv.error()));
    std::error_code created;
    std::filesystem::create_directories(std::filesystem::path(request.output_dir), created);
    if (created) {
        return std::unexpected(fmt::format("criar output_dir '{}': {}", request.output_dir, created.message()));
    }

    // Names are given in row order before any row is built, so repeats number the same way
    // whichever row's file is written first.
    auto records = parse_merge_csv(*csv);
    if (!records) return std::unexpected(records.error().message());
    const std::string prefix = numbered_name_prefix(request.template_path, request.template_name);
    MergeFileNames names;
    std::vector<std::filesystem::path> paths;
    for (std::size_t row = 0; row < records->size(); ++row) {
        paths.push_back(std::filesystem::path(request.output_dir) / names.claim(row_file_name((*records)[row], row, prefix)));
    }

    std::mutex mutex;
    std::optional<std::pair<std::size_t, std::string>> write_error;
    auto merged = merge_documents_each(*template_bytes, *csv, [&](std::size_t row, const MergeRecord&, std::string docx) {
        if (auto done = ondrel::fs::write_file_atomically(paths[row], docx); !done) {
            const std::lock_guard lock(mutex);
            if (!write_error || row < write_error->first) {
                write_error.emplace(row, fmt::format("escrever '{}': {}", text::to_utf8_lossy(paths[row].string()),
                                                     done.error().message()));
            }
            return false;
        }
        return true;
    });
    if (!merged) return std::unexpected(merged.error().message());
    if (write_error) return std::unexpected(std::move(write_error->second));
    std::vector<std::string> written;
    written.reserve(paths.size());
    for (const auto& path : paths) written.push_back(text::to_utf8_lossy(path.string()));
    return written;
}

}  // namespace ondrel::docs::mailmerge
