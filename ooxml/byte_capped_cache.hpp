#pragma once
// ByteCappedCache: a least-recently-used cache of byte values whose limit is a number of bytes.
// Inserting evicts the least recently used entries until the new value fits; a value larger than
// the limit evicts everything and is then kept alone (bytes_used exceeds the limit until later
// inserts evict it). Evictions are logged as warnings under ondrel_ooxml::image_cache_common.
//
// Not synchronised: each instance lives behind its owner's mutex (the word processor's and the
// presentation editor's image caches). Only the values' lengths count against the limit.
#include "ooxml/image_cache_common.hpp"

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace ondrel::ooxml {

template <class Key, class Hash = std::hash<Key>>
class ByteCappedCache {
public:
    explicit ByteCappedCache(std::uint64_t max_bytes) : max_bytes_(max_bytes) {}

    void insert(Key key, std::string value) {
        if (const auto it = index_.find(key); it != index_.end()) remove(it->second);
        const std::uint64_t n = value.size();
        if (n > max_bytes_) {
            if (!recency_.empty()) detail::log_cache_cleared(n, max_bytes_, recency_.size());
            recency_.clear();
            index_.clear();
            bytes_used_ = 0;
        } else {
            while (!recency_.empty() && add_saturating(bytes_used_, n) > max_bytes_) {
                const std::uint64_t evicted = recency_.front().second.size();
                remove(recency_.begin());
                detail::log_lru_eviction(evicted, bytes_used_, max_bytes_);
            }
        }
        bytes_used_ = add_saturating(bytes_used_, n);
        recency_.emplace_back(key, std::move(value));
        index_.emplace(std::move(key), std::prev(recency_.end()));
    }

    // The value, made the most recently used; null when absent. Valid until the next insert.
    const std::string* get(const Key& key) {
        const auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        recency_.splice(recency_.end(), recency_, it->second);
        return &it->second->second;
    }

    // Removes the entry of key, when there is one (a presentation's entries are dropped before
    // it is populated again).
    bool erase(const Key& key) {
        const auto it = index_.find(key);
        if (it == index_.end()) return false;
        remove(it->second);
        return true;
    }

    // Calls f(key, value) from the least recently used entry on; recency does not change. Stops
    // when f returns true.
    template <class F>
    void walk(F&& f) const {
        for (const auto& [key, value] : recency_) {
            if (f(key, value)) return;
        }
    }

    std::uint64_t bytes_used() const { return bytes_used_; }
    std::uint64_t max_bytes() const { return max_bytes_; }
    std::size_t size() const { return recency_.size(); }

private:
    using Entries = std::list<std::pair<Key, std::string>>;

    static std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

    void remove(typename Entries::iterator it) {
        const std::uint64_t n = it->second.size();
        bytes_used_ = bytes_used_ > n ? bytes_used_ - n : 0;
        index_.erase(it->first);
        recency_.erase(it);
    }

    std::uint64_t max_bytes_;
    std::uint64_t bytes_used_ = 0;
    Entries recency_;  // least recently used first
    std::unordered_map<Key, typename Entries::iterator, Hash> index_;
};

}  // namespace ondrel::ooxml
