#include "src/conta/instalacao.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "src/file_read.hpp"

namespace ondrel::app::conta {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "ondrel_lib::conta";
constexpr std::string_view kFileName = "instalacao.id";
constexpr std::uint64_t kMaxFileBytes = 4096;  // an identifier with generous blanks around it

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

bool is_uuid_v4(std::string_view id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? id[i] != '-' : !is_hex(id[i])) return false;
    }
    return id[14] == '4';
}

std::error_code os_error() { return {errno, std::system_category()}; }

// Writes the identifier to a file of its own, flushed to the disk.
std::error_code write_temp(const fs::path& temp, std::string_view id) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return os_error();
    std::error_code ec;
    if (::write(fd, id.data(), id.size()) != static_cast<ssize_t>(id.size()) || ::fsync(fd) != 0) ec = os_error();
    if (::close(fd) != 0 && !ec) ec = os_error();
    return ec;
}

// An exclusive lock on a folder, held for the object's life; nothing when the folder cannot be
// opened (the writer then goes on without it).
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }

private:
    int fd_;
};

}  // namespace

std::string novo_uuid_v4() {
    std::array<unsigned char, 16> bytes{};
    for (std::size_t got = 0; got < bytes.size();) {
        const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
        id += kDigits[bytes[i] >> 4];
        id += kDigits[bytes[i] & 0x0F];
    }
    return id;
}

std::optional<std::string> ler_id_da_instalacao(const fs::path& file) {
    auto content = read_text_file(file, kMaxFileBytes);
    if (!content) return std::nullopt;
    const std::string id = text::ascii_lower(text::trim(*content));
    if (!is_uuid_v4(id)) return std::nullopt;
    return id;
}

std::string id_da_instalacao(const fs::path& data_dir) {
    const fs::path file = data_dir / kFileName;
    if (auto stored = ler_id_da_instalacao(file)) return *stored;

    const std::string id = novo_uuid_v4();
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    // Writers of the first identifier take turns on the data folder, so that a writer that found
    // no identifier cannot replace one that another process stored meanwhile.
    const FolderLock turn(data_dir);
    if (auto stored = ler_id_da_instalacao(file)) return *stored;
    struct stat st {};
    const bool existed = ::stat(file.c_str(), &st) == 0;
    const fs::path temp = data_dir / (std::string(kFileName) + "." + id + ".tmp");
    bool another_came_first = false;
    if (!ec) ec = write_temp(temp, id);
    if (!ec) {
        // A hard link never replaces a file; a file with a broken identifier is replaced.
        if (existed) {
            if (::rename(temp.c_str(), file.c_str()) != 0) ec = os_error();
        } else if (::link(temp.c_str(), file.c_str()) != 0) {
            if (errno == EEXIST) {
                another_came_first = true;
            } else if (::rename(temp.c_str(), file.c_str()) != 0) {
                ec = os_error();
            }
        }
    }
    ::unlink(temp.c_str());
    if (another_came_first) return ler_id_da_instalacao(file).value_or(id);
    if (ec) {
        log::warn(kLogTarget, "conta: não gravei " + file.string() + ": " + ec.message());
    }
    return id;
}

}  // namespace ondrel::app::conta
