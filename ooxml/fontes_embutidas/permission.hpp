#pragma once
// The embedding permission of a font: the fsType bits of its "OS/2" table.
#include <cstdint>
#include <optional>
#include <span>

namespace ondrel::ooxml {

// Ordered: callers compare, and values above PreviewAndPrint forbid embedding in a presentation.
enum class FontEmbeddingPermission : std::uint8_t {
    Installable = 0,
    Editable = 1,
    PreviewAndPrint = 2,
    Restricted = 3,
    BitmapOnly = 4,
};

// fsType of the first "OS/2" table of a plain font; none without a directory, the table, or its
// first 10 bytes.
std::optional<std::uint16_t> font_fs_type(std::span<const std::uint8_t> data);

// The first matching bit decides (0x0200, 0x0008, 0x0004, 0x0002); no fsType means Installable.
FontEmbeddingPermission font_embedding_permission(std::span<const std::uint8_t> data);

}  // namespace ondrel::ooxml
