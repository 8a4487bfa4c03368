// The three document caches; see document_caches.hpp.
#include "docs/caches/document_caches.hpp"

#include <unordered_map>

#include "core/log/log.hpp"
#include "core/sync.hpp"
#include "core/text/utf8.hpp"

namespace ondrel::docs::caches {
namespace {

std::size_t value_bytes(const PreservedEntries& entries) {
    std::size_t total = 0;
    for (const auto& [name, bytes] : entries) total += name.size() + bytes.size();
    return total;
}
std::size_t value_bytes(const HeaderFooterSnapshot&) { return 0; }
std::size_t value_bytes(const std::vector<FidelityWarning>&) { return 0; }

template <class V>
class DocumentCache {
public:
    explicit DocumentCache(std::size_t byte_budget) : byte_budget_(byte_budget) {}

    // The caller holds the lock (inside with_lock).
    struct State {
        struct Entry {
            V value;
            std::string sha256;
            std::uint64_t used = 0;
            std::size_t bytes = 0;
        };
        std::unordered_map<std::string, Entry> map;
        std::uint64_t clock = 0;
        std::size_t bytes = 0;
    };

    void insert_capped(State& state, std::string_view key, V value, std::string sha256) const {
        const std::size_t bytes = value_bytes(value);
        if (auto found = state.map.find(std::string(key)); found != state.map.end()) {
            state.bytes -= found->second.bytes;
            state.map.erase(found);
        }
        while (!state.map.empty() && (state.map.size() >= kCacheCap || state.bytes + bytes > byte_budget_)) {
            auto oldest = state.map.begin();
            for (auto it = state.map.begin(); it != state.map.end(); ++it) {
                if (it->second.used < oldest->second.used) oldest = it;
            }
            state.bytes -= oldest->second.bytes;
            state.map.erase(oldest);
        }
        state.bytes += bytes;
        state.map.emplace(std::string(key), typename State::Entry{std::move(value), std::move(sha256), ++state.clock, bytes});
    }

    Mutex<State>& mutex() { return mutex_; }

    void insert(std::string_view key, V value, std::string sha256) {
        auto guard = mutex_.lock();
        if (!guard) return;
        insert_capped(**guard, key, std::move(value), std::move(sha256));
    }

    std::optional<V> lookup(std::string_view key) {
        auto guard = mutex_.lock();
        if (!guard) return std::nullopt;
        State& state = **guard;
        auto found = state.map.find(std::string(key));
        if (found == state.map.end()) return std::nullopt;
        found->second.used = ++state.clock;
        return found->second.value;
    }

    std::optional<std::string> sha256(std::string_view key) {
        auto guard = mutex_.lock();
        if (!guard) return std::nullopt;
        auto found = (*guard)->map.find(std::string(key));
        if (found == (*guard)->map.end()) return std::nullopt;
        return found->second.sha256;
    }

    void copy(std::string_view from, std::string_view to) {
        auto guard = mutex_.lock();
        if (!guard) return;
        State& state = **guard;
        auto found = state.map.find(std::string(from));
        if (found == state.map.end()) return;
        V value = found->second.value;
        std::string sha = found->second.sha256;
        insert_capped(state, to, std::move(value), std::move(sha));
    }

    void remove(std::string_view key) {
        auto guard = mutex_.lock();
        if (!guard) return;
        auto found = (*guard)->map.find(std::string(key));
        if (found == (*guard)->map.end()) return;
        (*guard)->bytes -= found->second.bytes;
        (*guard)->map.erase(found);
    }

    void clear() {
        auto guard = mutex_.lock_ignoring_poison();
        guard->map.clear();
        guard->bytes = 0;
    }

    std::size_t size() {
        auto guard = mutex_.lock();
        return guard ? (*guard)->map.size() : 0;
    }

private:
    std::size_t byte_budget_;
    Mutex<State> mutex_;
};

DocumentCache<PreservedEntries>& preserved_cache() {
    static DocumentCache<PreservedEntries> cache(kPreservedByteBudget);
    return cache;
}
DocumentCache<HeaderFooterSnapshot>& header_footer_snapshot_cache() {
    static DocumentCache<HeaderFooterSnapshot> cache(SIZE_MAX);
    return cache;
}
DocumentCache<std::vector<FidelityWarning>>& open_warnings_cache() {
    static DocumentCache<std::vector<FidelityWarning>> cache(SIZE_MAX);
    return cache;
}

thread_local std::optional<VariantPartsWritten> t_variant_parts;

}  // namespace

std::string document_key(const std::filesystem::path& path) { return text::to_utf8_lossy(path.string()); }

void insert_preserved(std::string_view key, PreservedEntries entries, std::string sha256) {
    preserved_cache().insert(key, std::move(entries), std::move(sha256));
}
void insert_snapshot(std::string_view key, HeaderFooterSnapshot snapshot, std::string sha256) {
    header_footer_snapshot_cache().insert(key, std::move(snapshot), std::move(sha256));
}
void insert_open_warnings(std::string_view key, std::vector<FidelityWarning> warnings, std::string sha256) {
    open_warnings_cache().insert(key, std::move(warnings), std::move(sha256));
}

std::optional<PreservedEntries> lookup_preserved(std::string_view key) { return preserved_cache().lookup(key); }
std::optional<HeaderFooterSnapshot> lookup_snapshot(std::string_view key) {
    return header_footer_snapshot_cache().lookup(key);
}
std::optional<std::vector<FidelityWarning>> lookup_open_warnings(std::string_view key) {
    return open_warnings_cache().lookup(key);
}
std::optional<std::string> preserved_source_sha256(std::string_view key) { return preserved_cache().sha256(key); }

void move_document_caches(const std::filesystem::path& old_path, const std::filesystem::path& new_path) {
    const std::string from = document_key(old_path);
    const std::string to = document_key(new_path);
    preserved_cache().copy(from, to);
    header_footer_snapshot_cache().copy(from, to);
    open_warnings_cache().copy(from, to);
}

void store_open_warnings(const std::filesystem::path& path, bool opened, std::vector<FidelityWarning> warnings,
                         std::string sha256) {
    if (!opened) return;
    const std::string key = document_key(path);
    if (warnings.empty()) {
        open_warnings_cache().remove(key);
        return;
    }
    open_warnings_cache().insert(key, std::move(warnings), std::move(sha256));
}

void refresh_caches_after_save(const std::filesystem::path& path) {
    auto written = take_variant_parts_written();
    if (!written || written->parts.empty()) return;
    const std::string key = document_key(path);
    if (!lookup_snapshot(key)) return;
    bool had_entries = false;
    {
        auto guard = preserved_cache().mutex().lock();
        if (!guard) return;
        auto& state = **guard;
        auto found = state.map.find(key);
        if (found != state.map.end() && !found->second.value.empty()) {
            had_entries = true;
            PreservedEntries& entries = found->second.value;
            for (const VariantPartWritten& part : written->parts) {
                entries[part.part_name] = part.bytes;
                if (part.part_name.starts_with("word/")) {
                    const std::string rels_name = "word/_rels/" + part.part_name.substr(5) + ".rels";
                    if (part.rels) {
                        entries[rels_name] = *part.rels;
                    } else {
                        entries.erase(rels_name);
                    }
                }
                for (const auto& [name, bytes] : part.media) entries[name] = bytes;
            }
            state.bytes -= found->second.bytes;
            found->second.bytes = value_bytes(entries);
            state.bytes += found->second.bytes;
        }
    }
    if (!had_entries) return;
    auto guard = header_footer_snapshot_cache().mutex().lock();
    if (!guard) return;
    auto found = (*guard)->map.find(key);
    if (found == (*guard)->map.end()) return;
    HeaderFooterSnapshot& snapshot = found->second.value;
    for (const VariantPartWritten& part : written->parts) {
        HeaderFooterVariants& variants = part.is_header ? snapshot.header_variants : snapshot.footer_variants;
        (part.variant == "first" ? variants.first : variants.even) = part.blocks;
        std::erase_if(snapshot.parts, [&](const SnapshotPart& p) {
            return p.is_header == part.is_header && p.variant == part.variant;
        });
        snapshot.parts.push_back({part.part_name, part.bytes, part.variant, part.is_header});
    }
}

void clear_variant_parts_written() { t_variant_parts.reset(); }
void set_variant_parts_written(VariantPartsWritten written) { t_variant_parts = std::move(written); }
std::optional<VariantPartsWritten> take_variant_parts_written() { return std::exchange(t_variant_parts, std::nullopt); }

void clear_document_caches() {
    preserved_cache().clear();
    header_footer_snapshot_cache().clear();
    open_warnings_cache().clear();
}

std::size_t preserved_cache_size() { return preserved_cache().size(); }

}  // namespace ondrel::docs::caches
