// Any bytes as a slide render request: parsed into a JSON tree and read as the whole request.
// Whatever reads must write back and read again to the same value; nothing may crash, overrun,
// exhaust the stack or leak.
#include "render/input/slide_serde.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto tree = serde::parse_json(text);
    if (!tree) return 0;
    const auto request = render::read_slides_engine_input(*tree);
    if (!request) return 0;
    const std::string written = serde::to_json(*request);
    const auto again = serde::parse_json(written);
    if (!again) std::abort();
    const auto reread = render::read_slides_engine_input(*again);
    if (!reread || !(*reread == *request)) std::abort();
    return 0;
}
