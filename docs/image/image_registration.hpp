#pragma once
// Registering a pasted or dropped picture: its media type checked, its bytes stored under a key
// made from their content (the same bytes pasted twice are one picture), for the model to name.
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace ondrel::docs {

struct RegisteredImage {
    std::string image_id;   // docx_insert_ + 8 hex digits of the bytes' SHA-256
    std::string mime_type;  // normalised: trimmed, ASCII lower case
    bool operator==(const RegisteredImage&) const = default;
};

// Accepts image/png, image/jpeg, image/gif and image/webp. The bytes are not decoded. The picture
// goes into the cache under the document's key and into the pinned store, so that eviction can
// never lose a picture that exists nowhere else.
Result<RegisteredImage, TextError> register_docx_image(std::string_view path, std::string bytes,
                                                       std::string_view mime);

}  // namespace ondrel::docs
