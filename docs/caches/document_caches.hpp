#pragma once
// What the document model cannot carry between open and save stays here, in three process-wide
// caches keyed by the document key (the display text of the document's path, compared byte for
// byte): the package entries the model does not own, a copy of the header and footer side as
// opened, and the losses found while opening. Each entry also records the SHA-256 of the file it
// came from.
//
// Each cache holds at most 32 documents, and the preserved entries at most 512 MiB in all
// (macro projects and embedded objects can be large); past either limit the least recently used
// document goes. An evicted document is a miss, and the save falls back to the application
// database. Each cache has its own lock, never held together with another one, never across a
// package pass: values are cloned out. A poisoned lock makes that cache a miss for the call.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fidelity.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs::caches {

inline constexpr std::size_t kCacheCap = 32;
inline constexpr std::size_t kPreservedByteBudget = std::size_t{512} << 20;

// Package entry name to bytes.
using PreservedEntries = std::map<std::string, std::string>;

struct SnapshotPart {
    std::string part_name;
    std::string bytes;
    std::string variant;  // "first" or "even"
    bool is_header = false;
    bool operator==(const SnapshotPart&) const = default;
};

struct HeaderFooterSnapshot {
    std::vector<Block> headers;
    std::vector<Block> footers;
    HeaderFooterVariants header_variants;
    HeaderFooterVariants footer_variants;
    std::vector<SnapshotPart> parts;
    std::optional<std::string> watermark;
    std::optional<std::string> header_part;
    std::optional<std::string> footer_part;
    std::optional<WatermarkStyle> watermark_style;
    bool operator==(const HeaderFooterSnapshot&) const = default;
};

// A first-page or even-page header or footer part that a save wrote.
struct VariantPartWritten {
    std::vector<Block> blocks;
    std::string part_name;
    std::string bytes;
    std::optional<std::string> rels;
    std::vector<std::pair<std::string, std::string>> media;  // entry name, bytes
    std::string variant;
    bool is_header = false;
};

struct VariantPartsWritten {
    std::string source_path;
    std::vector<VariantPartWritten> parts;
};

std::string document_key(const std::filesystem::path& path);

// Inserts or replaces; a new key past a limit evicts the least recently used others.
void insert_preserved(std::string_view key, PreservedEntries entries, std::string sha256);
void insert_snapshot(std::string_view key, HeaderFooterSnapshot snapshot, std::string sha256);
void insert_open_warnings(std::string_view key, std::vector<FidelityWarning> warnings, std::string sha256);

// Clones under the lock; absent on a miss or a poisoned lock.
std::optional<PreservedEntries> lookup_preserved(std::string_view key);
std::optional<HeaderFooterSnapshot> lookup_snapshot(std::string_view key);
std::optional<std::vector<FidelityWarning>> lookup_open_warnings(std::string_view key);
std::optional<std::string> preserved_source_sha256(std::string_view key);

// Copies each cache's entry of the old path to the new one; the old entries stay.
void move_document_caches(const std::filesystem::path& old_path, const std::filesystem::path& new_path);
// Called at the end of every open: a failed open leaves the cache alone, an open without losses
// forgets the path's old warnings.
void store_open_warnings(const std::filesystem::path& path, bool opened, std::vector<FidelityWarning> warnings,
                         std::string sha256 = {});
// Puts the variant parts that this thread's save wrote into the target's entries, so a second
// save starts from them.
void refresh_caches_after_save(const std::filesystem::path& path);

// The calling thread's slot of variant parts written by the running save.
void clear_variant_parts_written();
void set_variant_parts_written(VariantPartsWritten written);
std::optional<VariantPartsWritten> take_variant_parts_written();

// For tests: every cache emptied.
void clear_document_caches();
std::size_t preserved_cache_size();

}  // namespace ondrel::docs::caches
