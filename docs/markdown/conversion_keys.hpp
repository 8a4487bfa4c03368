#pragma once
// Small services the document conversions share: the picture a body block shows, the content key
// of image bytes, the key under which a file's conversion data is kept, the store of image links
// that a Markdown open records for its file, and the pixel size of a picture read from its header.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "docs/model/document.hpp"

namespace ondrel::docs::markdown {

// Content key of image bytes to the destination text the Markdown file wrote for them.
using KnownDestinations = std::map<std::string, std::string>;

// The picture of an Image block, or of an anchored raw picture that references its image (its alt
// text from the drawing's description); nothing for every other block.
std::optional<Image> block_as_image(const Block& block);

// The SHA-256 of the bytes as 64 lowercase hexadecimal digits.
std::string image_content_key(std::string_view bytes);

// The canonical absolute path of an existing file, or the text unchanged when it cannot be
// resolved (a file that does not exist yet), so that two spellings of one file share a key.
std::string path_key(std::string_view path);

// Replaces what the store holds for the file (an empty map replaces too). After a crash inside
// the store's lock the map is dropped and the store left as it was.
void record_markdown_destinations(std::string_view path, KnownDestinations destinations);
// A copy of what the store holds for the file, or nothing.
std::optional<KnownDestinations> markdown_record_for_path(std::string_view path);

// Width and height in pixels from the header of a PNG, JPEG, GIF or WebP picture, without
// decoding its pixels; nothing when the format is not recognised or the header is cut or damaged.
std::optional<std::pair<std::uint32_t, std::uint32_t>> image_pixel_size(std::string_view bytes);

}  // namespace ondrel::docs::markdown
