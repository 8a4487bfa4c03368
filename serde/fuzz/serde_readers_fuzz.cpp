// Any bytes through every reader of the serialisation engine: the JSON parser in both key orders,
// the record readers on JSON text, on the parsed tree and on MessagePack. Whatever reads must
// write back and read again to the same value; nothing may crash, overrun or leak.
#include "serde/serde.hpp"
#include "serde/tests/toys.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

using namespace ondrel;
using namespace ondrel::serde::toys;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

template <class T>
void through_every_reader(std::string_view text, std::span<const std::uint8_t> bytes) {
    if (auto value = serde::from_json_text<T>(text)) {
        const std::string written = serde::to_json(*value);
        const auto again = serde::from_json_text<T>(written);
        check(again.has_value() && serde::to_json(*again) == written);
        const auto packed = serde::to_msgpack(*value);
        const auto unpacked = serde::from_msgpack<T>(packed);
        check(unpacked.has_value() && serde::to_json(*unpacked) == written);
    }
    if (const auto tree = serde::parse_json(text)) (void)serde::from_json<T>(*tree);
    (void)serde::from_msgpack<T>(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::span<const std::uint8_t> bytes(data, size);
    for (const bool keep_text_order : {false, true}) {
        if (const auto tree = serde::parse_json(text, {.keep_text_order = keep_text_order, .max_depth = 256})) {
            const std::string written = serde::to_json_text(*tree);
            const auto again = serde::parse_json(written, {.keep_text_order = keep_text_order, .max_depth = 256});
            check(again.has_value() && *again == *tree && serde::to_json_text(*again) == written);
        }
    }
    through_every_reader<Sheet>(text, bytes);
    through_every_reader<Rule>(text, bytes);
    through_every_reader<Cell>(text, bytes);
    through_every_reader<Kinds>(text, bytes);
    through_every_reader<Node>(text, bytes);
    through_every_reader<Coord>(text, bytes);
    through_every_reader<Shape>(text, bytes);
    return 0;
}
