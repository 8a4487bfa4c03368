// Byte sources behind an archive. The file source keeps the descriptor open and uses pread, so
// that many readers can share it without a common file position.
#include "core/zip/detail/source.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ondrel::zip::detail {
namespace {

class MemorySource final : public Source {
public:
    MemorySource(std::shared_ptr<const std::string> owner, std::string_view bytes)
        : owner_(std::move(owner)), bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    Result<std::string_view, ZipError> view(std::uint64_t offset, std::size_t length,
                                            std::string&) const override {
        return bytes_.substr(static_cast<std::size_t>(offset), length);
    }
    bool in_memory() const override { return true; }

private:
    std::shared_ptr<const std::string> owner_;
    std::string_view bytes_;
};

ZipError io_error(int err) {
    return {ZipError::Kind::Io, std::string("falha de leitura do arquivo ZIP: ") + std::strerror(err)};
}

class FileSource final : public Source {
public:
    FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t size() const override { return size_; }
    Result<std::string_view, ZipError> view(std::uint64_t offset, std::size_t length,
                                            std::string& scratch) const override {
        scratch.resize(length);
        std::size_t done = 0;
        while (done < length) {
            const ssize_t n = ::pread(fd_, scratch.data() + done, length - done,
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return std::unexpected(io_error(errno));
            // The file shrank after it was opened.
            if (n == 0) return std::unexpected(io_error(EIO));
            done += static_cast<std::size_t>(n);
        }
        return std::string_view(scratch);
    }
    bool in_memory() const override { return false; }

private:
    int fd_;
    std::uint64_t size_;
};

}  // namespace

std::shared_ptr<const Source> memory_source(std::shared_ptr<const std::string> bytes) {
    std::string_view view(*bytes);
    return std::make_shared<MemorySource>(std::move(bytes), view);
}

std::shared_ptr<const Source> borrowed_source(std::string_view bytes) {
    return std::make_shared<MemorySource>(nullptr, bytes);
}

Result<std::shared_ptr<const Source>, ZipError> file_source(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(io_error(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return std::unexpected(io_error(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::unexpected(io_error(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
    }
    return std::make_shared<FileSource>(fd, static_cast<std::uint64_t>(st.st_size));
}

}  // namespace ondrel::zip::detail
