#pragma once
// Entry names as stored become UTF-8: the UTF-8 flag says so; otherwise Info-ZIP's Unicode path
// field (0x7075) holds the UTF-8 form when its CRC-32 matches the stored name; otherwise a name
// written on a DOS-family system (FAT, HPFS, NTFS, VFAT) is CP437, and one written elsewhere is
// taken as UTF-8 when it is valid UTF-8 (Info-ZIP `zip` on Linux stores the file system's UTF-8
// names without the flag, and `unzip` reads them back unconverted), CP437 when it is not.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::zip::detail {

// None when the name claims UTF-8 and is not.
std::optional<std::string> decode_entry_name(std::string_view stored, std::uint16_t flags,
                                             std::uint16_t version_made_by, std::string_view extra);
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace ondrel::zip::detail
