#pragma once
// File-system failures as errors a user can act on, and the checks every editor runs on a file
// before parsing it. Failures are classified by errno: a full disk or quota (ENOSPC, EDQUOT) is
// DiskFull; a file in use or access refused (EACCES, EPERM, EBUSY, ETXTBSY, EAGAIN) is Locked;
// anything else is Io with the path and the system's text.
#include "core/result.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>

namespace ondrel::fs {

class FileRobustnessError {
public:
    struct TooLarge {
        std::uint64_t actual_mb;  // megabytes of 1,048,576 bytes, rounded half up
        std::uint64_t max_mb;
        bool operator==(const TooLarge&) const = default;
    };
    struct Corrupted {
        std::string reason;
        bool operator==(const Corrupted&) const = default;
    };
    struct Locked {
        bool operator==(const Locked&) const = default;
    };
    struct DiskFull {
        bool operator==(const DiskFull&) const = default;
    };
    struct Encrypted {
        bool operator==(const Encrypted&) const = default;
    };
    struct Io {
        std::string path;
        std::string message;
        bool operator==(const Io&) const = default;
    };
    using Value = std::variant<TooLarge, Corrupted, Locked, DiskFull, Encrypted, Io>;

    template <class V>
    FileRobustnessError(V value) : value_(std::move(value)) {}

    const Value& value() const { return value_; }
    template <class V>
    bool is() const {
        return std::holds_alternative<V>(value_);
    }

    std::string message() const;  // the Portuguese text shown to the user
    std::string debug() const;     // variant name and fields, for logs and test output
    bool operator==(const FileRobustnessError&) const = default;

private:
    Value value_;
};

// The errno of a failed operation on path, classified.
FileRobustnessError io_error_to_robustness_error(int errnum, const std::filesystem::path& path);
FileRobustnessError io_error_to_robustness_error(const std::error_code& error,
                                                 const std::filesystem::path& path);

// The same, ready to return from a function that answers Result<T, FileRobustnessError>.
std::unexpected<FileRobustnessError> io_failure(int errnum, const std::filesystem::path& path);

// The file's size (links followed) when it is at most max_bytes, else TooLarge.
Result<std::uint64_t, FileRobustnessError> check_file_size_limit(const std::filesystem::path& path,
                                                                 std::uint64_t max_bytes);

// True when the file starts with the compound-file signature: a password-protected OOXML
// package. A file that cannot be opened answers false (the caller's own read reports it).
Result<bool, FileRobustnessError> is_encrypted_ooxml(const std::filesystem::path& path);

// The path as text for messages (invalid UTF-8 replaced).
std::string display_path(const std::filesystem::path& path);

}  // namespace ondrel::fs
