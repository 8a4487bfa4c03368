#pragma once
// The word processor's picture store. The model holds only a key per picture (Image::image_id);
// the bytes live here, process-wide:
// - the cache: one ByteCappedCache keyed by (document key, media name), least recently used
//   entries evicted past the budget (ONDREL_IMAGE_CACHE_MB, 100 MiB by default);
// - the pinned store: pictures pasted or dropped by the user, which exist nowhere else and are
//   therefore never evicted;
// - the sources: for pictures read from a file, where they can be read again (the file and its
//   entry) as long as the file's SHA-256 is the one it had when opened.
// find_image_bytes looks in that order, so eviction costs time, never a picture.
//
// Every operation takes one process-wide lock; after a crash inside it (a poisoned lock) inserts
// drop their bytes and lookups find nothing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::docs {

// The first 4 bytes of the SHA-256 digest as 8 lowercase hex digits.
std::string sha256_hex_prefix(std::string_view bytes);
// "docx_" + the stem with each character other than an ASCII letter or digit as one "_" + "_" +
// sha256_hex_prefix(bytes).
std::string docx_media_key(std::string_view stem, std::string_view bytes);

void image_cache_insert(std::string document_key, std::string media_name, std::string bytes);
std::optional<std::string> image_cache_get(std::string_view document_key, std::string_view media_name);
// The least recently used entry of that media name in any document; recency is not changed.
std::optional<std::string> image_cache_find_by_name(std::string_view media_name);

// A picture that exists only in memory (a paste): kept until the process ends.
void image_store_pin(std::string media_name, std::string bytes);
// Where a picture read from a file can be found again: `entry` of the package at `path`, valid
// while the file's SHA-256 (hex) stays `file_sha256`.
void image_store_remember_source(std::string media_name, std::filesystem::path path, std::string file_sha256,
                                 std::string entry);

// The bytes of a picture by media name: the cache, then the pinned store, then its source.
std::optional<std::string> find_image_bytes(std::string_view media_name);
// The pinned store, then the source, without the cache.
std::optional<std::string> find_stored_image(std::string_view media_name);

// For the read_docx_image command: the picture of that document (path text as its key); an
// empty key takes the picture of that media name from any document.
std::optional<std::string> read_docx_image_bytes(std::string_view path, std::string_view image_id);

// Empties the cache and gives it a new budget (the pinned store and the sources stay).
void image_cache_reset(std::uint64_t max_bytes);

}  // namespace ondrel::docs
