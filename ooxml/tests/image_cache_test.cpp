#include "ooxml/byte_capped_cache.hpp"
#include "ooxml/image_cache_common.hpp"

#include "core/log/init.hpp"
#include "core/log/log.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ondrel::ooxml {
namespace {

using Cache = ByteCappedCache<std::pair<std::string, std::string>, struct PairHash>;

struct PairHash {
    std::size_t operator()(const std::pair<std::string, std::string>& k) const {
        return std::hash<std::string>{}(k.first) * 31 + std::hash<std::string>{}(k.second);
    }
};

constexpr std::uint64_t kMiB = 1 << 20;

std::vector<std::string> keys_by_recency(const ByteCappedCache<std::string>& cache) {
    std::vector<std::string> out;
    cache.walk([&](const std::string& key, const std::string&) {
        out.push_back(key);
        return false;
    });
    return out;
}

TEST(ImageCacheBudget, ReadsMegabytesOrFallsBackToTheDefault) {
    const std::uint64_t max = UINT64_MAX;
    const std::pair<std::optional<std::string>, std::uint64_t> cases[] = {
        {std::nullopt, 104857600},
        {"", 104857600},
        {"0", 104857600},
        {"50", 52428800},
        {"+50", 52428800},
        {"0050", 52428800},
        {"1", 1048576},
        {"+7", 7340032},
        {" 50", 104857600},
        {"50 ", 104857600},
        {"-5", 104857600},
        {"1.5", 104857600},
        {"50MB", 104857600},
        {"12MB", 104857600},
        {"+", 104857600},
        {"17592186044415", 18446744073708503040ull},
        {"17592186044416", max},
        {"18446744073709551615", max},
        {"18446744073709551616", 104857600},
    };
    for (const auto& [value, budget] : cases) {
        SCOPED_TRACE(value.value_or("(unset)"));
        EXPECT_EQ(image_cache_budget_from(value), budget);
    }
    // Read once: later changes to the environment change nothing.
    const std::uint64_t first = image_cache_budget_bytes();
    ::setenv("ONDREL_IMAGE_CACHE_MB", first == kMiB ? "2" : "1", 1);
    EXPECT_EQ(image_cache_budget_bytes(), first);
}

TEST(ByteCappedCache, EvictsLeastRecentlyUsedToFit) {
    ByteCappedCache<std::string> cache(kMiB);
    cache.insert("a", std::string(600'000, 'a'));
    cache.insert("b", std::string(600'000, 'b'));
    EXPECT_EQ(keys_by_recency(cache), std::vector<std::string>{"b"});
    EXPECT_EQ(cache.bytes_used(), 600'000u);

    // A get makes an entry survive the eviction that would have taken it.
    cache.insert("c", std::string(200'000, 'c'));
    ASSERT_NE(cache.get("b"), nullptr);
    cache.insert("d", std::string(300'000, 'd'));
    EXPECT_EQ(keys_by_recency(cache), (std::vector<std::string>{"b", "d"}));

    // Replacing a key with a smaller value lowers the total by the difference.
    cache.insert("b", std::string(100'000, 'B'));
    EXPECT_EQ(cache.bytes_used(), 400'000u);
    EXPECT_EQ(*cache.get("b"), std::string(100'000, 'B'));
    EXPECT_EQ(cache.get("a"), nullptr);
}

TEST(ByteCappedCache, KeepsAValueLargerThanTheCapAlone) {
    ByteCappedCache<std::string> cache(kMiB);
    for (const char* k : {"x", "y", "z"}) cache.insert(k, std::string(1000, *k));
    cache.insert("big", std::string(2'000'000, 'g'));
    EXPECT_EQ(keys_by_recency(cache), std::vector<std::string>{"big"});
    EXPECT_EQ(cache.bytes_used(), 2'000'000u);
    cache.insert("small", "s");
    EXPECT_EQ(keys_by_recency(cache), std::vector<std::string>{"small"});
    EXPECT_EQ(cache.bytes_used(), 1u);

    // A value exactly as large as the cap evicts the others but is not "larger than the cap".
    cache.insert("exact", std::string(kMiB, 'e'));
    EXPECT_EQ(keys_by_recency(cache), std::vector<std::string>{"exact"});

    Cache by_document(kMiB);
    by_document.insert({"/a.docx", "docx_img_1"}, "png");
    EXPECT_EQ(*by_document.get({"/a.docx", "docx_img_1"}), "png");
    EXPECT_EQ(by_document.get({"/b.docx", "docx_img_1"}), nullptr);
}

TEST(ByteCappedCache, LogsEvictions) {
    const auto dir = std::filesystem::temp_directory_path() / ("ondrel-cache-log-" + std::to_string(::getpid()));
    ::setenv("ONDREL_LOG", "warn", 1);
    {
        auto guard = log::init_logging(dir);
        ASSERT_TRUE(guard.has_value()) << guard.error().message();
        ByteCappedCache<std::string> cache(kMiB);
        cache.insert("a", std::string(600'000, 'a'));
        cache.insert("b", std::string(600'000, 'b'));
        cache.insert("c", "1");
        cache.insert("d", "2");
        cache.insert("big", std::string(2'000'000, 'g'));
        ASSERT_TRUE(log::flush(std::chrono::seconds(5)));
    }
    std::string lines;
    for (const auto& file : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(file.path());
        std::stringstream s;
        s << in.rdbuf();
        lines += s.str();
    }
    std::filesystem::remove_all(dir);
    EXPECT_NE(lines.find("WARN ondrel_ooxml::image_cache_common: ByteCappedCache: evicting LRU entry to fit new insert "
                         "evicted_len=600000 bytes_used=0 max_bytes=1048576"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("ByteCappedCache: nova imagem maior que cap — evicting all existing entries new_len=2000000 "
                         "max_bytes=1048576 cleared_entries=3"),
              std::string::npos)
        << lines;
}

}  // namespace
}  // namespace ondrel::ooxml
