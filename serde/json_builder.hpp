#pragma once
// Builds arrays and objects from a run of values that a parser has collected, moving them into one
// exactly sized block. Internal to the serialisation engine.
#include "serde/json.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ondrel::serde {

class JsonBuilder {
public:
    // A string of at most 14 bytes read from a buffer that has at least 14 readable bytes at
    // `data`: one fixed-size copy (the bytes past `size` are never looked at).
    static Json short_string(const char* data, std::size_t size) {
        Json v;
        __builtin_memcpy(v.raw_.bytes, data, Json::kShortMax);
        v.raw_.bytes[14] = static_cast<unsigned char>(size);
        v.set_tag(Json::Tag::ShortString);
        return v;
    }
    // Moves items[0..count) into a new array.
    static Json array(Json* items, std::size_t count);
    // An array stored as bytes (see Json::byte_array), taking the buffer over.
    static Json byte_array(std::vector<std::uint8_t>&& bytes);
    // keys_and_values holds key, value, key, value...; keys are string values. Unless the text
    // order is kept, the members are sorted by key and the last of repeated keys is kept.
    static Json object(Json* keys_and_values, std::size_t pairs, bool keep_text_order);
    // The members in ascending key order with the last of repeated keys: how an as-written object
    // reads as a set.
    static std::vector<const JsonMember*> canonical_members(std::span<const JsonMember> members);
};

}  // namespace ondrel::serde
