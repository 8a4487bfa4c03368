#include "core/fs/file_robustness.hpp"

#include "core/os_error.hpp"
#include "core/text/utf8.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ondrel::fs {
namespace {

constexpr std::uint64_t kMegabyte = 1'048'576;

std::uint64_t rounded_mb(std::uint64_t bytes) {
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(bytes) + kMegabyte / 2) / kMegabyte);
}

std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

}  // namespace

std::string FileRobustnessError::message() const {
    struct Text {
        std::string operator()(const TooLarge& e) const {
            return fmt::format("arquivo excede o tamanho máximo ({} MB > {} MB)", e.actual_mb, e.max_mb);
        }
        std::string operator()(const Corrupted& e) const {
            return "arquivo parece corrompido: " + e.reason;
        }
        std::string operator()(const Locked&) const {
            return "arquivo está aberto em outro programa — feche-o e tente novamente";
        }
        std::string operator()(const DiskFull&) const {
            return "disco cheio durante gravação — libere espaço e tente novamente";
        }
        std::string operator()(const Encrypted&) const {
            return "OOXML_ENCRYPTED: arquivo está protegido por senha — abra no Office e remova a "
                   "proteção antes de abrir aqui";
        }
        std::string operator()(const Io& e) const {
            return "falha de I/O em " + e.path + ": " + e.message;
        }
    };
    return std::visit(Text{}, value_);
}

std::string FileRobustnessError::debug() const {
    struct Text {
        std::string operator()(const TooLarge& e) const {
            return fmt::format("TooLarge {{ actual_mb: {}, max_mb: {} }}", e.actual_mb, e.max_mb);
        }
        std::string operator()(const Corrupted& e) const {
            return "Corrupted { reason: " + debug_quoted(e.reason) + " }";
        }
        std::string operator()(const Locked&) const { return "Locked"; }
        std::string operator()(const DiskFull&) const { return "DiskFull"; }
        std::string operator()(const Encrypted&) const { return "Encrypted"; }
        std::string operator()(const Io& e) const {
            return "Io { path: " + debug_quoted(e.path) + ", message: " + debug_quoted(e.message) + " }";
        }
    };
    return std::visit(Text{}, value_);
}

std::string display_path(const std::filesystem::path& path) {
    return text::to_utf8_lossy(path.native());
}

FileRobustnessError io_error_to_robustness_error(int errnum, const std::filesystem::path& path) {
    switch (errnum) {
        case ENOSPC:
        case EDQUOT:
            return FileRobustnessError::DiskFull{};
        case EACCES:
        case EPERM:
        case EBUSY:
        case ETXTBSY:
        case EAGAIN:
            return FileRobustnessError::Locked{};
        default:
            return FileRobustnessError::Io{display_path(path), os_error_text(errnum)};
    }
}

FileRobustnessError io_error_to_robustness_error(const std::error_code& error,
                                                 const std::filesystem::path& path) {
    return io_error_to_robustness_error(error.value(), path);
}

std::unexpected<FileRobustnessError> io_failure(int errnum, const std::filesystem::path& path) {
    return std::unexpected(io_error_to_robustness_error(errnum, path));
}

Result<std::uint64_t, FileRobustnessError> check_file_size_limit(const std::filesystem::path& path,
                                                                 std::uint64_t max_bytes) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return io_failure(errno, path);
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size <= max_bytes) return size;
    return std::unexpected(FileRobustnessError::TooLarge{rounded_mb(size), rounded_mb(max_bytes)});
}

Result<bool, FileRobustnessError> is_encrypted_ooxml(const std::filesystem::path& path) {
    static constexpr unsigned char kCompoundFile[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char head[8];
    ssize_t n = 0;
    do {
        n = ::read(fd, head, sizeof head);
    } while (n < 0 && errno == EINTR);
    const int err = errno;
    ::close(fd);
    if (n < 0 && err == EPIPE) n = 0;
    if (n < 0) return io_failure(err, path);
    return n == 8 && std::equal(head, head + 8, kCompoundFile);
}

}  // namespace ondrel::fs
