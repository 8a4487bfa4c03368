#pragma once
// Reading and writing values whose types have a descriptor (serde/dsl.hpp):
//
//     std::string text = serde::to_json(sheet);                     // compact, keys in declaration order
//     std::string file = serde::to_json_pretty(marker);             // indented by two spaces
//     auto sheet = serde::from_json<Sheet>(args["sheet"]);         // from a parsed value (IPC argument)
//     auto entries = serde::from_json_text<std::vector<Termo>>(file_text);  // from text, with positions
//     std::vector<std::uint8_t> bytes = serde::to_msgpack(sheet);
//     auto back = serde::from_msgpack<Sheet>(bytes);
//
// Every reader returns the value or a serde::Error whose message() is the exact text of the failure.
#include "serde/dsl.hpp"
#include "serde/error.hpp"
#include "serde/json.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::serde {

// ---- reading and writing ----

// The engine's entry points, on type-erased values.
std::expected<void, Error> read_json_value(const Json& value, const Codec& codec, void* out);
std::expected<void, Error> read_json_text(std::string_view text, const Codec& codec, void* out);
std::expected<void, Error> read_msgpack(std::span<const std::uint8_t> bytes, const Codec& codec, void* out);
void write_json_text(std::string& out, const Codec& codec, const void* value);
// Indented: two spaces per level, ": " after keys, [] and {} when empty, no final line break.
void write_json_text_pretty(std::string& out, const Codec& codec, const void* value);
void write_msgpack(std::vector<std::uint8_t>& out, const Codec& codec, const void* value);

// Compact JSON text of a value, keys in declaration order.
template <class T>
std::string to_json(const T& value) {
    std::string out;
    write_json_text(out, codec_of<T>(), &value);
    return out;
}
template <class T>
void append_json(std::string& out, const T& value) {
    write_json_text(out, codec_of<T>(), &value);
}
// Indented JSON text, for the files the product writes for people to read.
template <class T>
std::string to_json_pretty(const T& value) {
    std::string out;
    write_json_text_pretty(out, codec_of<T>(), &value);
    return out;
}

// Reads a parsed JSON value (a command argument): object keys as the tree holds them.
template <class T>
std::expected<T, Error> from_json(const Json& value) {
    T out{};
    if (auto r = read_json_value(value, codec_of<T>(), &out); !r) return std::unexpected(std::move(r.error()));
    return out;
}

// Reads JSON text directly: keys in text order, repeated keys refused, messages with
// " at line L column C".
template <class T>
std::expected<T, Error> from_json_text(std::string_view text) {
    T out{};
    if (auto r = read_json_text(text, codec_of<T>(), &out); !r) return std::unexpected(std::move(r.error()));
    return out;
}

template <class T>
std::vector<std::uint8_t> to_msgpack(const T& value) {
    std::vector<std::uint8_t> out;
    write_msgpack(out, codec_of<T>(), &value);
    return out;
}

template <class T>
std::expected<T, Error> from_msgpack(std::span<const std::uint8_t> bytes) {
    T out{};
    if (auto r = read_msgpack(bytes, codec_of<T>(), &out); !r) return std::unexpected(std::move(r.error()));
    return out;
}

}  // namespace ondrel::serde
