#pragma once
// A package rebuilt from an open archive without recompressing anything: entries renamed where
// the map says, and "[Content_Types].xml" replaced when a new text is given. Used by the reader
// after it has aligned the letter case of part names.
#include <map>
#include <optional>
#include <string>

namespace ondrel::zip {
class Archive;
}

namespace ondrel::sheets::writer {

// None when anything fails; the caller then keeps the package it had.
std::optional<std::string> repack_with_renames(const zip::Archive& archive,
                                               const std::map<std::string, std::string>& renames,
                                               const std::optional<std::string>& content_types);

}  // namespace ondrel::sheets::writer
