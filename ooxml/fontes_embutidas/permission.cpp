// Embedding permission. Bitmap-only is tested first: a font that allows only its bitmaps must not
// have its outlines embedded whatever else its bits allow.
#include "ooxml/fontes_embutidas/permission.hpp"

#include <array>
#include <utility>

#include "ooxml/fontes_embutidas/font_bytes.hpp"
#include "ooxml/fontes_embutidas/sfnt.hpp"

namespace ondrel::ooxml {

std::optional<std::uint16_t> font_fs_type(std::span<const std::uint8_t> data) {
    const auto directory = parse_table_directory(data, 0);
    if (!directory) return std::nullopt;
    const auto os2 = find_font_table(data, *directory, font_tag("OS/2"));
    if (!os2 || os2->size() < 10) return std::nullopt;
    return detail::be16_at(*os2, 8);
}

FontEmbeddingPermission font_embedding_permission(std::span<const std::uint8_t> data) {
    using enum FontEmbeddingPermission;
    const auto fs_type = font_fs_type(data);
    if (!fs_type) return Installable;
    constexpr std::array<std::pair<std::uint16_t, FontEmbeddingPermission>, 4> order{
        {{0x0200, BitmapOnly}, {0x0008, Editable}, {0x0004, PreviewAndPrint}, {0x0002, Restricted}}};
    for (const auto& [bit, permission] : order) {
        if (*fs_type & bit) return permission;
    }
    return Installable;
}

}  // namespace ondrel::ooxml
