#include "ooxml/image_cache_common.hpp"

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace ondrel::ooxml {

namespace {
constexpr std::string_view kTarget = "ondrel_ooxml::image_cache_common";
}

std::uint64_t image_cache_budget_from(std::optional<std::string_view> megabytes) {
    if (!megabytes) return kDefaultImageCacheBudget;
    std::string_view s = *megabytes;
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return kDefaultImageCacheBudget;
    std::uint64_t mb = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), mb);
    if (ec != std::errc() || end != s.data() + s.size() || mb == 0) return kDefaultImageCacheBudget;
    constexpr std::uint64_t kMiB = 1ull << 20;
    if (mb > std::numeric_limits<std::uint64_t>::max() / kMiB) return std::numeric_limits<std::uint64_t>::max();
    return mb * kMiB;
}

std::uint64_t image_cache_budget_bytes() {
    // A function-local static: computed once, other threads wait for the first.
    static const std::uint64_t budget = [] {
        const char* value = std::getenv("ONDREL_IMAGE_CACHE_MB");
        if (value == nullptr || !text::is_valid_utf8(value)) return image_cache_budget_from(std::nullopt);
        return image_cache_budget_from(std::string_view(value));
    }();
    return budget;
}

namespace detail {

void log_lru_eviction(std::uint64_t evicted_len, std::uint64_t bytes_used, std::uint64_t max_bytes) {
    log::warn(kTarget, "ByteCappedCache: evicting LRU entry to fit new insert",
              {{"evicted_len", evicted_len}, {"bytes_used", bytes_used}, {"max_bytes", max_bytes}});
}

void log_cache_cleared(std::uint64_t new_len, std::uint64_t max_bytes, std::uint64_t cleared_entries) {
    log::warn(kTarget, "ByteCappedCache: nova imagem maior que cap — evicting all existing entries",
              {{"new_len", new_len}, {"max_bytes", max_bytes}, {"cleared_entries", cleared_entries}});
}

}  // namespace detail
}  // namespace ondrel::ooxml
