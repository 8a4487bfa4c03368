// Maps the ZIP reader's failures onto the package read errors: a missing name is EntryNotFound,
// a refusal to open the entry is Zip with the operation as context, a failure while
// decompressing is EntryIo, and a part past the ceiling is EntryTooLarge.
#include "core/zip/package.hpp"

#include "core/text/quoted.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

namespace ondrel::zip {

std::string PackageReadError::message() const {
    switch (kind) {
    case Kind::OpenFile: return fmt::format("falha ao abrir arquivo {}: {}", text::quoted(subject), source);
    case Kind::Zip: return fmt::format("falha ao ler zip ({}): {}", subject, source);
    case Kind::EntryNotFound: return fmt::format("entry {} não encontrada no pacote", text::quoted(subject));
    case Kind::EntryIo: return fmt::format("erro de I/O lendo entry {}: {}", text::quoted(subject), source);
    case Kind::EntryTooLarge:
        return fmt::format("entry {} excede o teto de descompressão ({} bytes) — possível ZIP bomb",
                           text::quoted(subject), limit);
    }
    return {};
}

namespace {

PackageReadError zip_error(std::string context, const ZipError& e) {
    return {PackageReadError::Kind::Zip, std::move(context), e.message()};
}

// Failures that only show once bytes are decompressed are read errors of the entry; those
// found before (method, encryption, local header, span) are the ZIP reader refusing it.
bool is_read_failure(const ZipError& e) {
    switch (e.kind) {
    case ZipError::Kind::CorruptData:
    case ZipError::Kind::SizeMismatch:
    case ZipError::Kind::BadCrc:
    case ZipError::Kind::BudgetExceeded:
    case ZipError::Kind::Io: return true;
    default: return false;
    }
}

Result<Prefix, PackageReadError> read_part(const Archive& package, std::string_view name,
                                           std::uint64_t cap, std::string context) {
    const auto index = package.find(name);
    if (!index) return std::unexpected(PackageReadError{PackageReadError::Kind::EntryNotFound, std::string(name), {}});
    auto read = package.read_up_to(*index, cap);
    if (read) return std::move(*read);
    if (is_read_failure(read.error())) {
        return std::unexpected(PackageReadError{PackageReadError::Kind::EntryIo, std::string(name), read.error().message()});
    }
    return std::unexpected(zip_error(std::move(context), read.error()));
}

}  // namespace

Result<Archive, PackageReadError> open_package(std::shared_ptr<const std::string> bytes) {
    auto archive = Archive::open(std::move(bytes));
    if (!archive) return std::unexpected(zip_error("abrir zip", archive.error()));
    return std::move(*archive);
}

Result<Archive, PackageReadError> open_package_file(const std::filesystem::path& path) {
    // Opened once here to tell "cannot open the file" from "not a ZIP".
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected(PackageReadError{PackageReadError::Kind::OpenFile, path.string(), std::strerror(errno)});
    }
    ::close(fd);
    auto archive = Archive::open_file(path);
    if (!archive) return std::unexpected(zip_error(path.string(), archive.error()));
    return std::move(*archive);
}

bool zip_entry_exists(const Archive& package, std::string_view name) {
    const auto index = package.find(name);
    return index && package.open_entry(*index).has_value();
}

Result<std::string, PackageReadError> read_zip_entry(const Archive& package, std::string_view name) {
    // An entry that says it is larger than the ceiling is refused before a byte is inflated; one
    // that lies about its size is still stopped at the ceiling below.
    if (const auto index = package.find(name); index && package.entries()[*index].uncompressed_size > kEntryCeiling) {
        return std::unexpected(PackageReadError{PackageReadError::Kind::EntryTooLarge, std::string(name), {}, kEntryCeiling});
    }
    auto part = read_part(package, name, kEntryCeiling, fmt::format("ler entry {}", name));
    if (!part) return std::unexpected(part.error());
    if (!part->complete) {
        return std::unexpected(PackageReadError{PackageReadError::Kind::EntryTooLarge, std::string(name), {}, kEntryCeiling});
    }
    return std::move(part->bytes);
}

Result<Prefix, PackageReadError> read_zip_entry_limited(const Archive& package, std::string_view name,
                                                        std::uint64_t cap) {
    return read_part(package, name, cap, fmt::format("ler prefixo da entry {}", name));
}

}  // namespace ondrel::zip
