#pragma once
// Part names compare without case in a package, but every reader here looks parts up by exact
// name. Some producers refer to worksheets/sheet1.xml and store xl/worksheets/Sheet1.xml; that
// part would be missing for every later reader. The open therefore first renames such entries
// (and their relationship parts, and the content-type overrides naming them) to the case in
// which the relationships refer to them. A package with two names equal but for case, or one that
// cannot be rewritten, is handed back as it came.
#include "core/zip/archive.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::reader {

// The package bytes with aligned names, or the given bytes when nothing changes or cannot.
std::shared_ptr<const std::string> align_part_name_case(std::shared_ptr<const std::string> package_bytes);

}  // namespace ondrel::sheets::reader
