#include "src/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "core/text/utf8.hpp"

namespace ondrel::app {

RegularFile::RegularFile(RegularFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool RegularFile::read_at(char* out, std::uint64_t length, std::uint64_t offset) const {
    while (length > 0) {
        const ssize_t n = ::pread(fd_, out, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        length -= static_cast<std::uint64_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

std::optional<std::size_t> RegularFile::read_some(char* out, std::size_t length) const {
    for (;;) {
        const ssize_t n = ::read(fd_, out, length);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return std::nullopt;
    }
}

Result<RegularFile, std::string> open_regular_file(const std::filesystem::path& path) {
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused just below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::unexpected(std::system_category().message(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::unexpected("não é um arquivo comum");
    }
    return RegularFile(fd, static_cast<std::uint64_t>(st.st_size));
}

Result<std::string, std::string> read_text_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    auto file = open_regular_file(path);
    if (!file) return std::unexpected(file.error());
    if (file->size() > max_bytes) return std::unexpected("o arquivo passa de " + std::to_string(max_bytes) + " bytes");
    std::string text;
    char block[64 * 1024];
    for (;;) {
        auto got = file->read_some(block, sizeof block);
        if (!got) return std::unexpected(std::system_category().message(errno));
        if (*got == 0) break;
        // The file may have grown since it was measured.
        if (text.size() + *got > max_bytes) return std::unexpected("o arquivo passa de " + std::to_string(max_bytes) + " bytes");
        text.append(block, *got);
    }
    if (!text::is_valid_utf8(text)) return std::unexpected("o arquivo não é texto UTF-8 válido");
    return text;
}

}  // namespace ondrel::app
