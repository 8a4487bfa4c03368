#pragma once
// The images a conversion brings into a new document: registered in the document's image store
// under the key of the file being imported, as a pasted picture would be.
#include <optional>
#include <string>
#include <string_view>

#include "docs/image/image_registration.hpp"

namespace ondrel::docs {

// The image callback of one imported document: `document_key` is the path of the file being
// imported. Empty bytes or a type other than PNG, JPEG, GIF and WebP give nothing.
std::optional<RegisteredImage> register_imported_image(std::string_view document_key, std::string_view bytes,
                                                       std::string_view mime);

}  // namespace ondrel::docs
