#pragma once
// Reading files of the data folder that anyone could have replaced: a name that is a folder, a
// pipe or a device must not block the reading thread or feed it without end, so a file is opened
// without waiting and read only when it is a regular file, and whole-file reads have a ceiling.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace ondrel::app {

class RegularFile {
public:
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&&) = delete;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    std::uint64_t size() const { return size_; }
    // Exactly `length` bytes at `offset`; false on an error or an early end.
    bool read_at(char* out, std::uint64_t length, std::uint64_t offset) const;
    // Up to `length` bytes from the current position; 0 at the end.
    std::optional<std::size_t> read_some(char* out, std::size_t length) const;

private:
    friend Result<RegularFile, std::string> open_regular_file(const std::filesystem::path& path);
    RegularFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_;
    std::uint64_t size_;
};

// Opens the file for reading (links followed). The error is the system's text, or
// "não é um arquivo comum" for a folder, pipe, device or socket.
Result<RegularFile, std::string> open_regular_file(const std::filesystem::path& path);

// The whole file as UTF-8 text, refused when it is larger than max_bytes. The error is the cause
// alone (the system's text, "não é um arquivo comum", "o arquivo passa de N bytes" or "o arquivo
// não é texto UTF-8 válido").
Result<std::string, std::string> read_text_file(const std::filesystem::path& path, std::uint64_t max_bytes);

}  // namespace ondrel::app
