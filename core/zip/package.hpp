#pragma once
// Package access for the OOXML readers: open a package, test for a part, read a part whole under
// the 1 GiB ceiling, or read only its first bytes, with the error texts every editor shows.
//
//   auto pkg = zip::open_package(bytes);                      // Zip {"abrir zip"} on failure
//   if (zip::zip_entry_exists(*pkg, "docProps/app.xml")) ...
//   auto xml = zip::read_zip_entry(*pkg, "xl/workbook.xml");  // EntryTooLarge past the ceiling
//   auto head = zip::read_zip_entry_limited(*pkg, "xl/workbook.xml", 256 << 10);
//
// Part names are matched byte for byte (case-sensitive, no leading "/"). The handle is an
// Archive: it may be copied and shared across threads; copies share its decompression budget.
#include "core/result.hpp"
#include "core/zip/archive.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace ondrel::zip {

inline constexpr std::uint64_t kEntryCeiling = 1ull << 30;

struct PackageReadError {
    enum class Kind { OpenFile, Zip, EntryNotFound, EntryIo, EntryTooLarge };

    Kind kind;
    std::string subject;  // path (OpenFile), context (Zip) or entry name (the others)
    std::string source;   // the inner error's text (OpenFile, Zip, EntryIo)
    std::uint64_t limit = 0;  // EntryTooLarge

    // "falha ao abrir arquivo "{path}": {source}", "falha ao ler zip ({context}): {source}",
    // "entry "{name}" não encontrada no pacote", "erro de I/O lendo entry "{name}": {source}",
    // "entry "{name}" excede o teto de descompressão ({limit} bytes) — possível ZIP bomb".
    std::string message() const;
    bool operator==(const PackageReadError&) const = default;
};

Result<Archive, PackageReadError> open_package(std::shared_ptr<const std::string> bytes);
// OpenFile when the file cannot be opened; a ZIP failure carries the path as its context.
Result<Archive, PackageReadError> open_package_file(const std::filesystem::path& path);

// True when the part can be opened for reading; never fails.
bool zip_entry_exists(const Archive& package, std::string_view name);

// The whole part, at most kEntryCeiling bytes.
Result<std::string, PackageReadError> read_zip_entry(const Archive& package, std::string_view name);

// The first bytes of a part (at most cap) and whether they are the whole part.
Result<Prefix, PackageReadError> read_zip_entry_limited(const Archive& package, std::string_view name,
                                                        std::uint64_t cap);

}  // namespace ondrel::zip
