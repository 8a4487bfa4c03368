// The JSON value itself: storage, copying, access and building. Parsing and writing are in
// json_parse.cpp and json_write.cpp.
//
// Heap blocks: a long string is a plain byte array (its length stays in the value); an array or
// object block starts with an 8-byte header {size, capacity} followed by the elements.
#include "serde/json.hpp"

#include "serde/json_builder.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace ondrel::serde {

// ---- blocks ----

namespace {

struct BlockHeader {
    std::uint32_t size;
    std::uint32_t capacity;
};
static_assert(sizeof(BlockHeader) == 8);

template <class T>
T* elements(BlockHeader* block) {
    return reinterpret_cast<T*>(block + 1);
}

template <class T>
BlockHeader* allocate_block(std::size_t capacity) {
    if (capacity > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("JSON: mais de 2^32 elementos num array ou objeto");
    }
    auto* block = static_cast<BlockHeader*>(::operator new(sizeof(BlockHeader) + capacity * sizeof(T)));
    block->size = 0;
    block->capacity = static_cast<std::uint32_t>(capacity);
    return block;
}

template <class T>
void free_block(BlockHeader* block) noexcept {
    if (block == nullptr) return;
    T* items = elements<T>(block);
    for (std::uint32_t i = 0; i < block->size; ++i) items[i].~T();
    ::operator delete(block);
}

// Makes room for at least `needed` elements, moving the existing ones into a new block.
template <class T>
BlockHeader* ensure_capacity(BlockHeader* block, std::size_t needed) {
    const std::size_t capacity = block == nullptr ? 0 : block->capacity;
    if (needed <= capacity) return block;
    const std::size_t grown = std::max<std::size_t>({needed, capacity * 2, 4});
    BlockHeader* fresh = allocate_block<T>(grown);
    if (block != nullptr) {
        T* from = elements<T>(block);
        T* to = elements<T>(fresh);
        for (std::uint32_t i = 0; i < block->size; ++i) {
            new (to + i) T(std::move(from[i]));
            from[i].~T();
        }
        fresh->size = block->size;
        ::operator delete(block);
    }
    return fresh;
}

// Inserts at `at`, shifting the tail one place to the right.
template <class T>
BlockHeader* insert_element(BlockHeader* block, std::size_t at, T&& value) {
    block = ensure_capacity<T>(block, (block == nullptr ? 0 : block->size) + std::size_t{1});
    T* items = elements<T>(block);
    const std::size_t size = block->size;
    if (at == size) {
        new (items + size) T(std::move(value));
    } else {
        new (items + size) T(std::move(items[size - 1]));
        for (std::size_t i = size - 1; i > at; --i) items[i] = std::move(items[i - 1]);
        items[at] = std::move(value);
    }
    ++block->size;
    return block;
}

// Byte order of keys; most keys are a few bytes long, where a plain loop beats a call to memcmp.
bool key_less(const JsonMember& a, const JsonMember& b) {
    const std::string_view x = a.key();
    const std::string_view y = b.key();
    const std::size_t n = x.size() < y.size() ? x.size() : y.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (x[i] != y[i]) return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[i]);
    }
    return x.size() < y.size();
}

// Sorts members by key (keeping text order among equal keys) and keeps the last of each run of
// equal keys.
void sort_and_dedupe(BlockHeader* block) {
    if (block == nullptr || block->size < 2) return;
    JsonMember* items = elements<JsonMember>(block);
    const std::size_t n = block->size;
    bool ordered = true;
    for (std::size_t i = 1; i < n && ordered; ++i) ordered = key_less(items[i - 1], items[i]);
    if (ordered) return;
    if (n <= 16) {
        for (std::size_t i = 1; i < n; ++i) {
            for (std::size_t j = i; j > 0 && key_less(items[j], items[j - 1]); --j) {
                std::swap(items[j], items[j - 1]);
            }
        }
    } else {
        std::stable_sort(items, items + n, key_less);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 1 < n && items[i].key() == items[i + 1].key()) continue;
        if (kept != i) items[kept] = std::move(items[i]);
        ++kept;
    }
    for (std::size_t i = kept; i < n; ++i) items[i].~JsonMember();
    block->size = static_cast<std::uint32_t>(kept);
}

}  // namespace

std::vector<const JsonMember*> JsonBuilder::canonical_members(std::span<const JsonMember> members) {
    std::vector<const JsonMember*> out;
    out.reserve(members.size());
    for (const JsonMember& m : members) out.push_back(&m);
    std::stable_sort(out.begin(), out.end(),
                     [](const JsonMember* a, const JsonMember* b) { return a->key() < b->key(); });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i + 1 < out.size() && out[i]->key() == out[i + 1]->key()) continue;
        out[kept++] = out[i];
    }
    out.resize(kept);
    return out;
}

// A byte array: the bytes, and the element nodes once something has asked for them.
// (The element block is kept untyped: its header type is private to this file.)
struct Json::ByteBlock {
    explicit ByteBlock(std::vector<std::uint8_t>&& data) : bytes(std::move(data)) {}
    ~ByteBlock() { free_block<Json>(static_cast<BlockHeader*>(expanded)); }

    BlockHeader* expand() {
        std::call_once(expanded_once, [this] {
            BlockHeader* block = bytes.empty() ? nullptr : allocate_block<Json>(bytes.size());
            for (const std::uint8_t b : bytes) {
                new (elements<Json>(block) + block->size) Json(b);
                ++block->size;
            }
            expanded = block;
        });
        return static_cast<BlockHeader*>(expanded);
    }

    std::vector<std::uint8_t> bytes;
    std::once_flag expanded_once;
    void* expanded = nullptr;
};

// ---- construction ----

Json::Json(double value) noexcept {
    store(0, value);
    set_tag(Tag::Float);
}

void Json::assign_string(const char* data, std::size_t size) {
    if (size <= kShortMax) {
        __builtin_memcpy(raw_.bytes, data, size);
        raw_.bytes[14] = static_cast<unsigned char>(size);
        set_tag(Tag::ShortString);
        return;
    }
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("JSON: texto com mais de 4 GiB");
    }
    char* heap = new char[size];
    __builtin_memcpy(heap, data, size);
    store(0, heap);
    store(8, static_cast<std::uint32_t>(size));
    set_tag(Tag::LongString);
}

Json Json::array() {
    Json v;
    v.store<BlockHeader*>(0, nullptr);
    v.set_tag(Tag::Array);
    return v;
}

Json Json::byte_array(std::span<const std::uint8_t> bytes) {
    return JsonBuilder::byte_array(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Turns a byte array into a plain array of the same integers, in place.
void Json::expand_bytes() {
    auto* block = load<ByteBlock*>(0);
    BlockHeader* items = block->expand();
    block->expanded = nullptr;
    delete block;
    store(0, items);
    set_tag(Tag::Array);
}

Json Json::array(std::initializer_list<Json> items) {
    Json v = array();
    v.reserve(items.size());
    for (const Json& item : items) v.push_back(item);
    return v;
}

Json Json::object() {
    Json v;
    v.store<BlockHeader*>(0, nullptr);
    v.set_tag(Tag::SortedObject);
    return v;
}

Json Json::object(std::initializer_list<std::pair<std::string_view, Json>> members) {
    Json v = object();
    for (const auto& [key, value] : members) v.set(key, value);
    return v;
}

Json Json::object_as_written() {
    Json v = object();
    v.set_tag(Tag::WrittenObject);
    return v;
}

Json::Json(const Json& other) {
    set_tag(Tag::Null);
    copy_from(other);
}

Json& Json::operator=(const Json& other) {
    if (this != &other) {
        Json copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void Json::copy_from(const Json& other) {
    switch (other.tag()) {
        case Tag::LongString: {
            const std::string_view text = other.as_string();
            assign_string(text.data(), text.size());
            return;
        }
        case Tag::Bytes: {
            const auto bytes = *other.stored_bytes();
            *this = byte_array(bytes);
            return;
        }
        case Tag::Array: {
            const auto source = other.items();
            Json copy = array();
            copy.reserve(source.size());
            for (const Json& item : source) copy.push_back(item);
            *this = std::move(copy);
            return;
        }
        case Tag::SortedObject:
        case Tag::WrittenObject: {
            const auto source = other.members();
            BlockHeader* block = source.empty() ? nullptr : allocate_block<JsonMember>(source.size());
            Json copy;
            copy.store(0, block);
            copy.set_tag(other.tag());
            for (const JsonMember& m : source) {
                new (elements<JsonMember>(block) + block->size) JsonMember(m);
                ++block->size;
            }
            *this = std::move(copy);
            return;
        }
        default:
            raw_ = other.raw_;
            return;
    }
}

void Json::release() noexcept {
    switch (tag()) {
        case Tag::LongString:
            delete[] load<char*>(0);
            break;
        case Tag::Array:
            free_block<Json>(load<BlockHeader*>(0));
            break;
        case Tag::SortedObject:
        case Tag::WrittenObject:
            free_block<JsonMember>(load<BlockHeader*>(0));
            break;
        case Tag::Bytes:
            delete load<ByteBlock*>(0);
            break;
        default:
            break;
    }
    set_tag(Tag::Null);
}

// ---- access ----

JsonKind Json::kind() const noexcept {
    switch (tag()) {
        case Tag::Null: return JsonKind::Null;
        case Tag::False:
        case Tag::True: return JsonKind::Bool;
        case Tag::UInt: return JsonKind::UInt;
        case Tag::NegInt: return JsonKind::NegInt;
        case Tag::Float: return JsonKind::Float;
        case Tag::ShortString:
        case Tag::LongString: return JsonKind::String;
        case Tag::Array:
        case Tag::Bytes: return JsonKind::Array;
        case Tag::SortedObject:
        case Tag::WrittenObject: return JsonKind::Object;
    }
    return JsonKind::Null;
}

double Json::as_f64() const noexcept {
    switch (tag()) {
        case Tag::UInt: return static_cast<double>(as_u64());
        case Tag::NegInt: return static_cast<double>(as_i64());
        case Tag::Float: return load<double>(0);
        default: return 0;
    }
}

std::optional<bool> Json::get_bool() const noexcept {
    if (!is_bool()) return std::nullopt;
    return as_bool();
}

std::optional<std::uint64_t> Json::get_u64() const noexcept {
    if (tag() != Tag::UInt) return std::nullopt;
    return as_u64();
}

std::optional<std::int64_t> Json::get_i64() const noexcept {
    if (tag() == Tag::NegInt) return as_i64();
    if (tag() == Tag::UInt && as_u64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(as_u64());
    }
    return std::nullopt;
}

std::optional<double> Json::get_f64() const noexcept {
    if (!is_number()) return std::nullopt;
    return as_f64();
}

std::optional<std::string_view> Json::get_string() const noexcept {
    if (!is_string()) return std::nullopt;
    return as_string();
}

std::size_t Json::size() const noexcept {
    if (tag() < Tag::Array) return 0;
    if (tag() == Tag::Bytes) return load<ByteBlock*>(0)->bytes.size();
    const auto* block = load<BlockHeader*>(0);
    return block == nullptr ? 0 : block->size;
}

std::span<const Json> Json::items() const {
    assert(is_array());
    auto* block = tag() == Tag::Bytes ? load<ByteBlock*>(0)->expand() : load<BlockHeader*>(0);
    if (block == nullptr) return {};
    return {elements<Json>(block), block->size};
}

std::span<Json> Json::items() {
    assert(is_array());
    if (tag() == Tag::Bytes) expand_bytes();
    auto* block = load<BlockHeader*>(0);
    if (block == nullptr) return {};
    return {elements<Json>(block), block->size};
}

std::optional<std::span<const std::uint8_t>> Json::stored_bytes() const noexcept {
    if (tag() != Tag::Bytes) return std::nullopt;
    return std::span<const std::uint8_t>(load<ByteBlock*>(0)->bytes);
}

void Json::push_back(Json value) {
    assert(is_array());
    if (tag() == Tag::Bytes) expand_bytes();
    auto* block = load<BlockHeader*>(0);
    block = insert_element<Json>(block, block == nullptr ? 0 : block->size, std::move(value));
    store(0, block);
}

void Json::reserve(std::size_t count) {
    assert(is_array() || is_object());
    if (tag() == Tag::Bytes) expand_bytes();
    auto* block = load<BlockHeader*>(0);
    store(0, is_array() ? ensure_capacity<Json>(block, count) : ensure_capacity<JsonMember>(block, count));
}

std::span<const JsonMember> Json::members() const noexcept {
    assert(is_object());
    auto* block = load<BlockHeader*>(0);
    if (block == nullptr) return {};
    return {elements<JsonMember>(block), block->size};
}

std::span<JsonMember> Json::members() noexcept {
    assert(is_object());
    auto* block = load<BlockHeader*>(0);
    if (block == nullptr) return {};
    return {elements<JsonMember>(block), block->size};
}

const Json* Json::find(std::string_view key) const noexcept {
    if (!is_object()) return nullptr;
    const auto list = members();
    if (keys_sorted()) {
        const auto it = std::lower_bound(list.begin(), list.end(), key,
                                         [](const JsonMember& m, std::string_view k) { return m.key() < k; });
        return it != list.end() && it->key() == key ? &it->value : nullptr;
    }
    for (std::size_t i = list.size(); i > 0; --i) {
        if (list[i - 1].key() == key) return &list[i - 1].value;
    }
    return nullptr;
}

Json* Json::find(std::string_view key) noexcept {
    return const_cast<Json*>(static_cast<const Json*>(this)->find(key));
}

const Json& Json::operator[](std::string_view key) const noexcept {
    static const Json null;
    const Json* found = find(key);
    return found != nullptr ? *found : null;
}

Json& Json::set(std::string_view key, Json value) {
    assert(is_object());
    if (Json* existing = find(key)) {
        *existing = std::move(value);
        return *existing;
    }
    auto* block = load<BlockHeader*>(0);
    std::size_t at = block == nullptr ? 0 : block->size;
    if (keys_sorted()) {
        const auto list = members();
        at = static_cast<std::size_t>(
            std::lower_bound(list.begin(), list.end(), key,
                             [](const JsonMember& m, std::string_view k) { return m.key() < k; }) -
            list.begin());
    }
    block = insert_element<JsonMember>(block, at, JsonMember(key, std::move(value)));
    store(0, block);
    return elements<JsonMember>(block)[at].value;
}

void Json::push_member(std::string_view key, Json value) {
    assert(tag() == Tag::WrittenObject);
    auto* block = load<BlockHeader*>(0);
    block = insert_element<JsonMember>(block, block == nullptr ? 0 : block->size, JsonMember(key, std::move(value)));
    store(0, block);
}

bool Json::erase(std::string_view key) {
    if (!is_object()) return false;
    auto* block = load<BlockHeader*>(0);
    if (block == nullptr) return false;
    JsonMember* items = elements<JsonMember>(block);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < block->size; ++i) {
        if (items[i].key() == key) continue;
        if (kept != i) items[kept] = std::move(items[i]);
        ++kept;
    }
    const bool removed = kept != block->size;
    for (std::size_t i = kept; i < block->size; ++i) items[i].~JsonMember();
    block->size = static_cast<std::uint32_t>(kept);
    return removed;
}

void Json::sort_keys() {
    if (tag() == Tag::Bytes) return;  // integers only
    if (is_array()) {
        for (Json& item : items()) item.sort_keys();
        return;
    }
    if (!is_object()) return;
    for (JsonMember& m : members()) m.value.sort_keys();
    if (tag() == Tag::WrittenObject) {
        sort_and_dedupe(load<BlockHeader*>(0));
        set_tag(Tag::SortedObject);
    }
}

bool operator==(const Json& a, const Json& b) noexcept {
    const JsonKind kind = a.kind();
    if (kind != b.kind()) return false;
    switch (kind) {
        case JsonKind::Null: return true;
        case JsonKind::Bool: return a.as_bool() == b.as_bool();
        case JsonKind::UInt: return a.as_u64() == b.as_u64();
        case JsonKind::NegInt: return a.as_i64() == b.as_i64();
        case JsonKind::Float: return a.as_f64() == b.as_f64();
        case JsonKind::String: return a.as_string() == b.as_string();
        case JsonKind::Array: {
            const auto x = a.stored_bytes();
            const auto y = b.stored_bytes();
            if (x && y) return std::ranges::equal(*x, *y);
            return std::ranges::equal(a.items(), b.items());
        }
        case JsonKind::Object: {
            if (a.keys_sorted() && b.keys_sorted()) {
                return std::ranges::equal(a.members(), b.members(), [](const JsonMember& x, const JsonMember& y) {
                    return x.key() == y.key() && x.value == y.value;
                });
            }
            const auto x = JsonBuilder::canonical_members(a.members());
            const auto y = JsonBuilder::canonical_members(b.members());
            return std::ranges::equal(x, y, [](const JsonMember* p, const JsonMember* q) {
                return p->key() == q->key() && p->value == q->value;
            });
        }
    }
    return false;
}

// ---- building from a parser's scratch ----

Json JsonBuilder::byte_array(std::vector<std::uint8_t>&& bytes) {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("JSON: mais de 2^32 elementos num array ou objeto");
    }
    Json v;
    v.store(0, new Json::ByteBlock(std::move(bytes)));
    v.set_tag(Json::Tag::Bytes);
    return v;
}

Json JsonBuilder::array(Json* items, std::size_t count) {
    Json v = Json::array();
    if (count == 0) return v;
    BlockHeader* block = allocate_block<Json>(count);
    Json* to = elements<Json>(block);
    for (std::size_t i = 0; i < count; ++i) new (to + i) Json(std::move(items[i]));
    block->size = static_cast<std::uint32_t>(count);
    v.store(0, block);
    return v;
}

namespace {

// Byte order of two keys as -1, 0, 1; most keys are a few bytes, where a loop beats memcmp.
int compare_keys(std::string_view x, std::string_view y) {
    const std::size_t n = x.size() < y.size() ? x.size() : y.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (x[i] != y[i]) return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[i]) ? -1 : 1;
    }
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

}  // namespace

Json JsonBuilder::object(Json* keys_and_values, std::size_t pairs, bool keep_text_order) {
    Json v = keep_text_order ? Json::object_as_written() : Json::object();
    if (pairs == 0) return v;
    const auto key = [&](std::uint32_t i) { return keys_and_values[2 * i].as_string(); };
    // Order the pair indexes (stably, so that equal keys keep their text order), then move each
    // pair once into place, the last of equal keys winning. Insertion sort compares every pair
    // that ends up side by side, so it also tells whether any keys are equal.
    constexpr std::size_t kInline = 32;
    std::uint32_t inline_order[kInline];
    std::vector<std::uint32_t> heap_order;
    std::uint32_t* order = inline_order;
    if (pairs > kInline) {
        heap_order.resize(pairs);
        order = heap_order.data();
    }
    for (std::uint32_t i = 0; i < pairs; ++i) order[i] = i;
    bool repeated = false;
    if (!keep_text_order) {
        if (pairs <= kInline) {
            for (std::size_t i = 1; i < pairs; ++i) {
                const std::uint32_t moving = order[i];
                const std::string_view moving_key = key(moving);
                std::size_t j = i;
                for (; j > 0; --j) {
                    const int c = compare_keys(moving_key, key(order[j - 1]));
                    if (c > 0) break;
                    if (c == 0) {
                        repeated = true;
                        break;
                    }
                    order[j] = order[j - 1];
                }
                order[j] = moving;
            }
        } else {
            std::stable_sort(order, order + pairs, [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
            repeated = true;  // not tracked here: the loop below checks
        }
    }
    BlockHeader* block = allocate_block<JsonMember>(pairs);
    JsonMember* to = elements<JsonMember>(block);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        if (repeated && i + 1 < pairs && key(order[i]) == key(order[i + 1])) continue;
        new (to + kept) JsonMember(std::move(keys_and_values[2 * order[i]]), std::move(keys_and_values[2 * order[i] + 1]));
        ++kept;
    }
    block->size = static_cast<std::uint32_t>(kept);
    v.store(0, block);
    return v;
}

}  // namespace ondrel::serde
