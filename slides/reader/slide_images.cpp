#include "slides/reader/slide_images.hpp"

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/zip/package.hpp"
#include "slides/reader/image_header.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view images_log_target = "ondrel_slides::reader";

}  // namespace

std::string normalize_target_path(std::string_view target_in) {
    std::string target(target_in);
    for (char& c : target) {
        if (c == '\\') c = '/';
    }
    if (target.starts_with('/')) return target.substr(1);
    std::string_view rest = target;
    while (rest.starts_with("./")) rest.remove_prefix(2);
    if (rest.starts_with("../")) return "ppt/" + std::string(rest.substr(3));
    return "ppt/slides/" + std::string(rest);
}

std::string media_content_type_for_name(std::string_view name) {
    const std::string lower = text::ascii_lower(name);
    if (lower.size() < 4) return "application/octet-stream";
    static constexpr std::pair<std::string_view, std::string_view> endings[] = {
        {".mp4", "video/mp4"},       {".mov", "video/quicktime"}, {".avi", "video/x-msvideo"},
        {".wmv", "video/x-ms-wmv"},  {".webm", "video/webm"},     {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},       {".m4a", "audio/mp4"},       {".ogg", "audio/ogg"},
    };
    for (const auto& [ending, type] : endings) {
        if (std::string_view(lower).ends_with(ending)) return std::string(type);
    }
    return "application/octet-stream";
}

ResolvedImages read_slide_image(const zip::Archive& archive, const RelationshipMap& rels, ImageMap& image_bytes) {
    ResolvedImages resolved;
    for (const auto& [rid, entry] : rels.items()) {
        if (!rel_type_is(entry.rel_type, "image")) continue;
        // The external flag is not consulted: an external picture is not in the package and
        // fails the lookup below like any other missing part.
        std::string path = normalize_target_path(entry.target);
        auto bytes = zip::read_zip_entry(archive, path);
        if (!bytes) {
            log::warn(images_log_target, "falha ao ler bytes de imagem do slide",
                      {{"rid", rid}, {"target", entry.target}, {"path", path}, {"error", bytes.error().message()}});
            continue;
        }
        ResolvedImage image;
        image.image_id = short_sha256_hex(*bytes);
        image.mime_type = image_content_type_for_name(path);
        if (const auto pixels = image_pixel_size(*bytes)) {
            image.size_emu = std::pair{static_cast<std::int64_t>(pixels->first) * emu_per_pixel,
                                       static_cast<std::int64_t>(pixels->second) * emu_per_pixel};
        }
        image.path = std::move(path);
        image_bytes.try_emplace(image.image_id, std::move(*bytes));
        resolved.insert_or_assign(rid, std::move(image));
    }
    return resolved;
}

}  // namespace ondrel::slides
