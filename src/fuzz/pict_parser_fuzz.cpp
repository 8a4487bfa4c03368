// Any bytes as a QuickDraw picture: the parse either refuses them or gives a frame of positive size
// and items; nothing may crash, overrun or read past the bytes.
#include "src/metafile/pict_picture.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto pict = ondrel::app::metafile::parse_pict(std::span<const std::uint8_t>(data, size));
    if (!pict) return 0;
    if (pict->width < 1 || pict->height < 1) std::abort();
    for (const auto& item : pict->items) {
        if (const auto* text = std::get_if<ondrel::app::metafile::pict::Text>(&item)) {
            (void)ondrel::app::metafile::decode_mac_roman(
                {reinterpret_cast<const std::uint8_t*>(text->bytes.data()), text->bytes.size()});
        }
    }
    return 0;
}
