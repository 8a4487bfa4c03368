#pragma once
// The byte budget of the image caches (the word processor's and the presentation editor's, each
// a ByteCappedCache): one process-wide value from ONDREL_IMAGE_CACHE_MB, read once.
#include <cstdint>
#include <optional>
#include <string_view>

namespace ondrel::ooxml {

inline constexpr std::uint64_t kDefaultImageCacheBudget = 100ull << 20;

// The budget in bytes; the first call reads the environment, later calls return the same value.
std::uint64_t image_cache_budget_bytes();

// The budget for a value of ONDREL_IMAGE_CACHE_MB (none: not set or not valid text). A value
// other than an optional "+" and decimal digits, 0, or above 64 bits gives the default; a product
// beyond 64 bits gives the largest 64-bit value.
std::uint64_t image_cache_budget_from(std::optional<std::string_view> megabytes);

namespace detail {
// The two warnings of ByteCappedCache, logged under ondrel_ooxml::image_cache_common.
void log_lru_eviction(std::uint64_t evicted_len, std::uint64_t bytes_used, std::uint64_t max_bytes);
void log_cache_cleared(std::uint64_t new_len, std::uint64_t max_bytes, std::uint64_t cleared_entries);
}  // namespace detail

}  // namespace ondrel::ooxml
