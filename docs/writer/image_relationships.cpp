// Picture registration and placeholders of the base writer.
#include "docs/writer/image_relationships.hpp"

#include <algorithm>
#include <array>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "docs/fidelity_catalogue.hpp"
#include "docs/image/picture.hpp"
#include "docs/writer/writer_state.hpp"

namespace ondrel::docs::writer {
namespace {

constexpr std::array<std::string_view, 11> kOwnMediaExtensions = {
    "png", "jpg", "gif", "bmp", "tif", "emf", "wmf", "svg", "jpeg", "tiff", "webp"};

// The picture's name in its own package when the later media stage may restore it.
std::optional<std::string> own_media_name(const Image& image, std::string_view bytes) {
    const std::string_view path = text::trim(image.source_path_in_zip);
    constexpr std::string_view kMedia = "word/media/";
    if (!path.starts_with(kMedia) || path.size() == kMedia.size()) return std::nullopt;
    const std::string_view rest = path.substr(kMedia.size());
    if (rest.find_first_of("/\\") != std::string_view::npos) return std::nullopt;
    const auto dot = rest.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == rest.size()) return std::nullopt;
    const std::string extension = text::ascii_lower(rest.substr(dot + 1));
    if (std::find(kOwnMediaExtensions.begin(), kOwnMediaExtensions.end(), extension) == kOwnMediaExtensions.end()) {
        return std::nullopt;
    }
    const auto sniffed = sniff_image_extension(bytes);
    if (sniffed && !extensions_match(*sniffed, extension)) return std::nullopt;
    return std::string(path);
}

std::string_view canonical_extension(std::string_view e) {
    if (e == "jpg") return "jpeg";
    if (e == "tif") return "tiff";
    return e;
}

}  // namespace

bool extensions_match(std::string_view a, std::string_view b) {
    return canonical_extension(a) == canonical_extension(b);
}

wml::Drawing register_image_relationship(const Image& image, std::string_view bytes) {
    const std::string rel_id = "rIdImage" + std::to_string(next_image_number());
    std::uint64_t width = image.width_emu;
    std::uint64_t height = image.height_emu;
    // A picture without a size (a paste the front end did not measure) would be invisible; it
    // takes its pixel size instead.
    const bool sized = width != 0 && height != 0;
    if (auto own = own_media_name(image, bytes)) {
        record_image_media({rel_id, std::move(*own)});
        add_written_picture(rel_id, std::string(bytes));
        if (!sized) {
            const auto picture = picture_from_image_bytes(bytes);
            width = picture.width_emu;
            height = picture.height_emu;
        }
    } else {
        auto picture = picture_from_image_bytes(bytes);
        if (!sized) {
            width = picture.width_emu;
            height = picture.height_emu;
        }
        add_written_picture(rel_id, std::move(picture.bytes));
    }
    if (image.crop && *image.crop != ImageCrop{}) record_image_crop({rel_id, *image.crop});
    const bool has_alt = image.alt && !text::trim(*image.alt).empty();
    if (has_alt || image.decorative) {
        record_image_alt_text({rel_id, has_alt ? image.alt : std::nullopt, image.decorative});
    }
    return wml::Drawing{.picture_rel_id = rel_id, .width_emu = width, .height_emu = height};
}

std::string image_placeholder_warning(const Image& image, std::string_view location) {
    log::warn(kLogTarget, "bytes não encontrados no image_cache; usando placeholder textual",
              {{"image_id", image.image_id}, {"regiao", location}});
    const std::string& name = image.alt ? *image.alt : image.source_path_in_zip;
    fidelity::image_without_bytes(name, location);
    return "[imagem: " + name + "]";
}

}  // namespace ondrel::docs::writer
