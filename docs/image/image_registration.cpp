// Registration of pasted pictures; see image_registration.hpp.
#include "docs/image/image_registration.hpp"

#include <algorithm>
#include <array>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "docs/image/image_cache.hpp"

namespace ondrel::docs {
namespace {

constexpr std::array<std::string_view, 4> kAccepted = {"image/png", "image/jpeg", "image/gif", "image/webp"};

}  // namespace

Result<RegisteredImage, TextError> register_docx_image(std::string_view path, std::string bytes,
                                                       std::string_view mime) {
    if (bytes.empty()) return fail("register_docx_image: bytes vazios (paste/drop sem payload?)");
    const std::string normalised = text::ascii_lower(text::trim(mime));
    if (std::find(kAccepted.begin(), kAccepted.end(), normalised) == kAccepted.end()) {
        return fail("register_docx_image: mime '" + std::string(mime) +
                    "' não suportado (aceitos: [\"image/png\", \"image/jpeg\", \"image/gif\", \"image/webp\"])");
    }
    std::string id = docx_media_key("insert", bytes);
    image_store_pin(id, bytes);
    image_cache_insert(std::string(path), id, std::move(bytes));
    return RegisteredImage{std::move(id), normalised};
}

}  // namespace ondrel::docs
