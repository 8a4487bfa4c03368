// Every reading routine of the embedded fonts over arbitrary bytes: fonts, collections, EOT files
// and obfuscated parts. The sanitizers catch any read outside the input.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ooxml/fontes_embutidas/eot.hpp"
#include "ooxml/fontes_embutidas/permission.hpp"
#include "ooxml/fontes_embutidas/sfnt.hpp"
#include "ooxml/fontes_embutidas/subset.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ondrel::ooxml;
    const std::span<const std::uint8_t> bytes(data, size);

    if (const auto directory = parse_table_directory(bytes, 0)) {
        for (const auto tag : {font_tag("cmap"), font_tag("name"), font_tag("head")}) {
            (void)find_font_table(bytes, *directory, tag);
        }
        if (const auto cmap = find_font_table(bytes, *directory, font_tag("cmap"))) {
            (void)cmap_glyphs_for_chars(*cmap, {U'a', U'\u00E7', U'\u0645', U'\U0001F600'});
        }
    }
    // The face index comes from the data, so that faces past the first are reached too.
    const std::uint32_t index = size > 0 ? data[size - 1] % 4 : 0;
    (void)extract_font_face(bytes, index);
    (void)font_embedding_permission(bytes);
    (void)read_name_table(bytes);
    (void)build_eot(bytes);
    std::array<std::uint8_t, 16> key{};
    for (std::size_t i = 0; i < key.size() && i < size; ++i) key[i] = data[i] ^ 0x5A;
    (void)decode_embedded_font(bytes, std::nullopt);
    (void)decode_embedded_font(bytes, key);
    (void)subset_font(bytes, {U' ', U'a', U'f', U'i'});
    return 0;
}
