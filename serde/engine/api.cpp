// The engine's entry points: a value read from or written to one of the formats.
#include "serde/serde.hpp"
#include "serde/engine/json_text_source.hpp"
#include "serde/engine/json_tree_source.hpp"
#include "serde/engine/msgpack_source.hpp"
#include "serde/engine/sinks.hpp"

namespace ondrel::serde {

std::expected<void, Error> read_json_value(const Json& value, const Codec& codec, void* out) {
    engine::JsonTreeSource source(value);
    if (!read_value(source, codec, out)) return std::unexpected(Error(source.error()));
    return {};
}

std::expected<void, Error> read_json_text(std::string_view text, const Codec& codec, void* out) {
    engine::JsonTextSource source(text);
    if (!read_value(source, codec, out) || !source.finish()) return std::unexpected(Error(source.error()));
    return {};
}

std::expected<void, Error> read_msgpack(std::span<const std::uint8_t> bytes, const Codec& codec, void* out) {
    engine::MsgpackSource source(bytes);
    if (!read_value(source, codec, out)) return std::unexpected(Error(source.error()));
    return {};
}

void write_json_text(std::string& out, const Codec& codec, const void* value) {
    engine::JsonTextSink sink(out);
    write_value(sink, codec, value);
}

void write_json_text_pretty(std::string& out, const Codec& codec, const void* value) {
    engine::JsonTextSink sink(out, true);
    write_value(sink, codec, value);
}

void write_msgpack(std::vector<std::uint8_t>& out, const Codec& codec, const void* value) {
    engine::MsgpackSink sink(out);
    write_value(sink, codec, value);
}

}  // namespace ondrel::serde
