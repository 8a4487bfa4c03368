#pragma once
// The two process-wide stores of presentation image bytes. The model never carries bytes, only
// content ids; the front end asks for bytes on demand and the writer reads them at save time.
//
// - The image cache: a byte-capped LRU cache of the images of the presentations opened or built
//   in this process, keyed by the presentation's path and the image id.
// - The pinned store: without cap or eviction, the bytes that cannot be read again from a file
//   (pasted, dropped, replaced, SVG, ink, media and posters); every cache miss falls through to it.
//
// Each store has its own mutex. A poisoned lock is never cleared: lookups fall through to the
// next store, insertions report false, populating stores nothing. Where both locks are held
// together (media insertion), the cache's is taken first.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/sync.hpp"
#include "ooxml/byte_capped_cache.hpp"

namespace ondrel::slides {

// (presentation key, image id). The presentation key is the path as text; the empty key holds
// the images of presentations built from a built-in theme and bytes pinned without a path.
struct ImageKey {
    std::string presentation;
    std::string id;

    bool operator==(const ImageKey&) const = default;
};

struct ImageKeyHash {
    std::size_t operator()(const ImageKey& key) const;
};

// The images of a package as the reader returns them: content id to bytes.
using ImageMap = std::map<std::string, std::string>;

using PptxImageCache = ooxml::ByteCappedCache<ImageKey, ImageKeyHash>;
using PinnedBytes = std::unordered_map<ImageKey, std::shared_ptr<const std::string>, ImageKeyHash>;

// The text a path is keyed by: its bytes as UTF-8, ill-formed sequences replaced by U+FFFD.
std::string presentation_key(const std::filesystem::path& path);

// Both stores. The process has one (pptx_image_stores); tests build their own.
class ImageStores {
public:
    explicit ImageStores(std::uint64_t max_bytes) : cache_(PptxImageCache(max_bytes)) {}

    // Replaces every entry of the presentation with the images given, in the map's order.
    void populate(std::string_view presentation, ImageMap images);
    // A copy of the cached bytes (made the most recently used), else of the pinned ones.
    std::optional<std::string> get_cached(std::string_view presentation, std::string_view id);
    // A copy of the bytes pinned under the presentation, else under the empty key.
    std::optional<std::string> get_pinned(std::string_view presentation, std::string_view id);
    // Stores the bytes in both stores; false unless they are in both.
    bool pin_and_cache(ImageKey key, std::string bytes);

    // For the insertions that run under the locks themselves (re-keying after a save under a
    // new name, media insertion).
    Mutex<PptxImageCache>& cache() { return cache_; }
    Mutex<PinnedBytes>& pinned() { return pinned_; }

private:
    Mutex<PptxImageCache> cache_;
    Mutex<PinnedBytes> pinned_;
};

// The process-wide stores, created on first use with the image cache budget.
ImageStores& pptx_image_stores();

void populate_pptx_image_cache(const std::filesystem::path& path, ImageMap images);
std::optional<std::string> get_cached_pptx_image(const std::filesystem::path& path,
                                                 std::string_view image_id);
std::optional<std::string> get_pinned_bytes(const std::filesystem::path& path, std::string_view id);
bool pin_and_cache_pptx_bytes(ImageKey key, std::string bytes);

}  // namespace ondrel::slides
