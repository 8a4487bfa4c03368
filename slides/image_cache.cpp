#include "slides/image_cache.hpp"

#include <functional>
#include <vector>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "ooxml/image_cache_common.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view log_target = "ondrel_slides::api";

}  // namespace

std::size_t ImageKeyHash::operator()(const ImageKey& key) const {
    const std::size_t h = std::hash<std::string>{}(key.presentation);
    return h ^ (std::hash<std::string>{}(key.id) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}

std::string presentation_key(const std::filesystem::path& path) {
    return text::to_utf8_lossy(path.native());
}

void ImageStores::populate(std::string_view presentation, ImageMap images) {
    auto cache = cache_.lock();
    if (!cache) {
        log::warn(log_target, "pptx_image_cache mutex poisoned; pulando populate",
                  {{"error", cache.error().message()}, {"path", presentation}});
        return;
    }
    std::vector<ImageKey> stale;
    (*cache)->walk([&](const ImageKey& key, const std::string&) {
        if (key.presentation == presentation) stale.push_back(key);
        return false;
    });
    for (const ImageKey& key : stale) (*cache)->erase(key);
    for (auto& [id, bytes] : images) {
        (*cache)->insert(ImageKey{std::string(presentation), id}, std::move(bytes));
    }
}

std::optional<std::string> ImageStores::get_cached(std::string_view presentation,
                                                   std::string_view id) {
    {
        auto cache = cache_.lock();
        if (!cache) {
            log::warn(log_target, "pptx_image_cache mutex poisoned; retornando None",
                      {{"error", cache.error().message()}});
        } else if (const std::string* bytes =
                       (*cache)->get(ImageKey{std::string(presentation), std::string(id)})) {
            return *bytes;
        }
    }  // the cache's lock is released before the pinned store is consulted
    return get_pinned(presentation, id);
}

std::optional<std::string> ImageStores::get_pinned(std::string_view presentation,
                                                   std::string_view id) {
    auto pinned = pinned_.lock();
    if (!pinned) return std::nullopt;
    auto it = (*pinned)->find(ImageKey{std::string(presentation), std::string(id)});
    if (it == (*pinned)->end()) it = (*pinned)->find(ImageKey{"", std::string(id)});
    if (it == (*pinned)->end()) return std::nullopt;
    return *it->second;
}

bool ImageStores::pin_and_cache(ImageKey key, std::string bytes) {
    auto shared = std::make_shared<const std::string>(std::move(bytes));
    {
        auto pinned = pinned_.lock();
        if (!pinned) return false;
        (*pinned)->insert_or_assign(key, shared);
    }
    auto cache = cache_.lock();
    if (!cache) return false;  // the pinned entry stays
    (*cache)->insert(std::move(key), *shared);
    return true;
}

ImageStores& pptx_image_stores() {
    static ImageStores stores(ooxml::image_cache_budget_bytes());
    return stores;
}

void populate_pptx_image_cache(const std::filesystem::path& path, ImageMap images) {
    pptx_image_stores().populate(presentation_key(path), std::move(images));
}

std::optional<std::string> get_cached_pptx_image(const std::filesystem::path& path,
                                                 std::string_view image_id) {
    return pptx_image_stores().get_cached(presentation_key(path), image_id);
}

std::optional<std::string> get_pinned_bytes(const std::filesystem::path& path, std::string_view id) {
    return pptx_image_stores().get_pinned(presentation_key(path), id);
}

bool pin_and_cache_pptx_bytes(ImageKey key, std::string bytes) {
    return pptx_image_stores().pin_and_cache(std::move(key), std::move(bytes));
}

}  // namespace ondrel::slides
