// The word processor's picture store; see image_cache.hpp.
#include "docs/image/image_cache.hpp"

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <utility>

#include "core/hash/sha256.hpp"
#include "core/sync.hpp"
#include "core/zip/package.hpp"
#include "ooxml/byte_capped_cache.hpp"
#include "ooxml/image_cache_common.hpp"

namespace ondrel::docs {
namespace {

using CacheKey = std::pair<std::string, std::string>;  // (document key, media name)

struct KeyHash {
    std::size_t operator()(const CacheKey& key) const {
        const std::size_t a = std::hash<std::string>{}(key.first);
        return a ^ (std::hash<std::string>{}(key.second) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};

struct Source {
    std::filesystem::path path;
    std::string file_sha256;
    std::string entry;
};

struct Store {
    std::unique_ptr<ooxml::ByteCappedCache<CacheKey, KeyHash>> cache;
    std::map<std::string, std::string, std::less<>> pinned;
    std::map<std::string, Source, std::less<>> sources;

    ooxml::ByteCappedCache<CacheKey, KeyHash>& lru() {
        if (!cache) cache = std::make_unique<ooxml::ByteCappedCache<CacheKey, KeyHash>>(ooxml::image_cache_budget_bytes());
        return *cache;
    }
};

Mutex<Store>& store() {
    static Mutex<Store> instance;
    return instance;
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return bytes;
}

// The picture read again from the file it was opened from, unless the file changed since.
std::optional<std::string> read_from_source(const Source& source) {
    auto file = read_file(source.path);
    if (!file || hash::sha256_hex(*file) != source.file_sha256) return std::nullopt;
    auto package = zip::open_package(std::make_shared<const std::string>(std::move(*file)));
    if (!package) return std::nullopt;
    auto bytes = zip::read_zip_entry(*package, source.entry);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace

std::string sha256_hex_prefix(std::string_view bytes) { return hash::sha256_hex(bytes).substr(0, 8); }

std::string docx_media_key(std::string_view stem, std::string_view bytes) {
    std::string key = "docx_";
    for (std::size_t i = 0; i < stem.size();) {
        const auto c = static_cast<unsigned char>(stem[i]);
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        key.push_back(alnum ? static_cast<char>(c) : '_');
        // One "_" per character: skip the continuation bytes of a multi-byte sequence.
        ++i;
        while (c >= 0xC0 && i < stem.size() && (static_cast<unsigned char>(stem[i]) & 0xC0) == 0x80) ++i;
    }
    return key + "_" + sha256_hex_prefix(bytes);
}

void image_cache_insert(std::string document_key, std::string media_name, std::string bytes) {
    auto guard = store().lock();
    if (!guard) return;
    (*guard)->lru().insert({std::move(document_key), std::move(media_name)}, std::move(bytes));
}

std::optional<std::string> image_cache_get(std::string_view document_key, std::string_view media_name) {
    auto guard = store().lock();
    if (!guard) return std::nullopt;
    const std::string* bytes = (*guard)->lru().get({std::string(document_key), std::string(media_name)});
    if (bytes == nullptr) return std::nullopt;
    return *bytes;
}

std::optional<std::string> image_cache_find_by_name(std::string_view media_name) {
    auto guard = store().lock();
    if (!guard) return std::nullopt;
    std::optional<std::string> found;
    (*guard)->lru().walk([&](const CacheKey& key, const std::string& value) {
        if (key.second != media_name) return false;
        found = value;
        return true;
    });
    return found;
}

void image_store_pin(std::string media_name, std::string bytes) {
    auto guard = store().lock();
    if (!guard) return;
    (*guard)->pinned.insert_or_assign(std::move(media_name), std::move(bytes));
}

void image_store_remember_source(std::string media_name, std::filesystem::path path, std::string file_sha256,
                                 std::string entry) {
    auto guard = store().lock();
    if (!guard) return;
    (*guard)->sources.insert_or_assign(std::move(media_name),
                                       Source{std::move(path), std::move(file_sha256), std::move(entry)});
}

std::optional<std::string> find_stored_image(std::string_view media_name) {
    std::optional<Source> source;
    {
        auto guard = store().lock();
        if (!guard) return std::nullopt;
        if (const auto it = (*guard)->pinned.find(media_name); it != (*guard)->pinned.end()) return it->second;
        if (const auto it = (*guard)->sources.find(media_name); it != (*guard)->sources.end()) source = it->second;
    }
    // The file is read outside the lock: other saves need not wait for this disk read.
    if (!source) return std::nullopt;
    return read_from_source(*source);
}

std::optional<std::string> find_image_bytes(std::string_view media_name) {
    if (auto cached = image_cache_find_by_name(media_name)) return cached;
    return find_stored_image(media_name);
}

std::optional<std::string> read_docx_image_bytes(std::string_view path, std::string_view image_id) {
    if (auto cached = image_cache_get(path, image_id)) return cached;
    if (path.empty()) return find_image_bytes(image_id);
    // An evicted picture is still the document's: its paste or its file holds it.
    return find_stored_image(image_id);
}

void image_cache_reset(std::uint64_t max_bytes) {
    auto guard = store().lock();
    if (!guard) return;
    (*guard)->cache = std::make_unique<ooxml::ByteCappedCache<CacheKey, KeyHash>>(max_bytes);
}

}  // namespace ondrel::docs
