#pragma once
// The text wrapping of floating pictures: the k-th <wp:anchor of word/document.xml gets the k-th
// wrap code (square, tight, through, top and bottom, behind or in front of the text), as its
// wrap element and, behind or in front, its behindDoc flag. Plain text search, no parsing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "docs/errors.hpp"
#include "docs/model/image.hpp"

namespace ondrel::docs::passes {

enum WrapCode : std::uint8_t {
    kWrapNone = 0, kWrapSquare = 1, kWrapTight = 2, kWrapThrough = 3, kWrapTopAndBottom = 4,
    kWrapBehind = 5, kWrapFront = 6,
};

// The code of a model wrap mode; none for inline or absent.
std::optional<std::uint8_t> wrap_code(std::optional<ImageWrap> wrap);

Result<std::string, SavePassError> image_wrap_pass(std::string_view package, const std::vector<std::uint8_t>& codes);
std::string apply_anchor_wraps(std::string_view document, const std::vector<std::uint8_t>& codes);
std::optional<std::string> rewrite_anchor_wrap(std::string_view anchor, std::uint8_t code);
std::string wrap_element_xml(std::uint8_t code, std::string_view anchor,
                             std::optional<std::pair<std::size_t, std::size_t>> existing);

}  // namespace ondrel::docs::passes
