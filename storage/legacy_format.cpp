#include "storage/legacy_format.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "storage/path_text.hpp"

namespace ondrel::storage {

namespace {
constexpr std::array<unsigned char, 8> kCompoundFileSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
}

std::string_view legacy_format_text(LegacyOfficeFormat format) {
    switch (format) {
    case LegacyOfficeFormat::Doc: return "doc";
    case LegacyOfficeFormat::Xls: return "xls";
    case LegacyOfficeFormat::Ppt: return "ppt";
    case LegacyOfficeFormat::Unknown: return "unknown";
    }
    return "unknown";
}

Result<std::optional<LegacyOfficeFormat>, std::error_code> detect_legacy_office_format(
    const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::optional<LegacyOfficeFormat>();
    std::array<unsigned char, 8> head{};
    // One read, as the check is specified: a short read (a pipe, a tiny file) is simply "not a
    // compound file".
    ssize_t n = ::read(fd, head.data(), head.size());
    while (n < 0 && errno == EINTR) n = ::read(fd, head.data(), head.size());
    const int read_errno = errno;
    ::close(fd);
    if (n < 0) {
        if (read_errno == EPIPE) return std::optional<LegacyOfficeFormat>();
        return std::unexpected(std::error_code(read_errno, std::generic_category()));
    }
    if (static_cast<std::size_t>(n) < head.size() || head != kCompoundFileSignature) {
        return std::optional<LegacyOfficeFormat>();
    }
    const auto extension = lower_extension(path);
    if (extension == "doc") return LegacyOfficeFormat::Doc;
    if (extension == "xls") return LegacyOfficeFormat::Xls;
    if (extension == "ppt") return LegacyOfficeFormat::Ppt;
    return LegacyOfficeFormat::Unknown;
}

}  // namespace ondrel::storage
