#include "docs/markdown/imagens_importadas.hpp"

namespace ondrel::docs {

std::optional<RegisteredImage> register_imported_image(std::string_view document_key, std::string_view bytes,
                                                       std::string_view mime) {
    auto registered = register_docx_image(document_key, std::string(bytes), mime);
    if (!registered) return std::nullopt;
    return std::move(*registered);
}

}  // namespace ondrel::docs
