#include "slides/api/insertion.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "core/log/log.hpp"
#include "core/time/clock.hpp"
#include "slides/api/template_layouts.hpp"
#include "slides/reader/image_header.hpp"
#include "slides/reader/relationships.hpp"
#include "slides/theme/builtin_themes.hpp"
#include "slides/writer/pptx_writer.hpp"

namespace ondrel::slides::api {
namespace {

constexpr std::string_view api_log_target = "ondrel_slides::api";
constexpr std::string_view media_action = "ppaction://media";

Result<void, SlidesError> check_slide_index(const Presentation& presentation, std::size_t slide_idx) {
    if (slide_idx < presentation.slides.size()) return {};
    return std::unexpected(SlidesError(SlidesError::SlideIndexOutOfRange{slide_idx, presentation.slides.size()}));
}

std::int64_t scaled_height(std::uint64_t pixel_w, std::uint64_t pixel_h) {
    return static_cast<std::int64_t>(pixel_h * static_cast<std::uint64_t>(inserted_picture_width_emu) / std::max<std::uint64_t>(pixel_w, 1));
}

Shape::Image new_picture(std::int64_t x_emu, std::int64_t y_emu, std::int64_t width, std::int64_t height,
                         std::string source_path, std::string image_id, std::string mime_type) {
    Shape::Image picture;
    picture.position.x_emu = x_emu;
    picture.position.y_emu = y_emu;
    picture.position.width_emu = width;
    picture.position.height_emu = height;
    picture.source_path_in_zip = std::move(source_path);
    picture.image_id = std::move(image_id);
    picture.mime_type = std::move(mime_type);
    return picture;
}

std::string new_media_name(const Presentation& presentation, std::string_view mime_type) {
    return fmt::format("../media/image{}.{}", next_media_image_number(presentation.slides), image_extension_for_mime(mime_type));
}

SlidesError not_cached(std::string id, std::string_view path) {
    return SlidesError(SlidesError::ImageNotCached{std::move(id), std::string(path)});
}

Result<std::string, SlidesError> read_file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(SlidesError(SlidesError::ReadFile{path.string(), "arquivo não pôde ser aberto"}));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::unexpected(SlidesError(SlidesError::ReadFile{path.string(), "falha de leitura"}));
    return bytes;
}

bool is_safe_prefix(std::string_view prefix) {
    return !prefix.empty() && std::ranges::all_of(prefix, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

Presentation new_presentation(ImageStores& stores, const time::Clock& clock) {
    auto themed = build_themed_presentation(default_builtin_theme_id, std::nullopt, "pt-BR", stores, clock);
    if (themed) {
        log::info(api_log_target, "new_presentation OK (GAP-674: tema Ondrel Padrão, 1 slide de título)");
        return std::move(*themed);
    }
    log::warn(api_log_target, "new_presentation: tema padrão indisponível — slide vazio", {{"error", themed.error().message()}});
    return empty_slide_presentation();
}

Presentation empty_slide_presentation() {
    Presentation fallback;
    fallback.slides.emplace_back();
    return fallback;
}

Presentation new_presentation() { return new_presentation(pptx_image_stores(), time::system_clock()); }

Result<std::size_t, SlidesError> add_pptx_slide(Presentation& presentation, std::string_view layout_id) {
    const bool offered = std::ranges::any_of(presentation.available_layouts,
                                             [&](const AvailableLayout& layout) { return layout.id == layout_id; });
    if (!offered) return std::unexpected(SlidesError(SlidesError::LayoutNotFound{std::string(layout_id)}));
    Slide slide;
    slide.layout_id = std::string(layout_id);
    const auto layout = std::ranges::find_if(presentation.layouts, [&](const SlideLayout& l) { return l.id == layout_id; });
    if (layout != presentation.layouts.end()) slide.shapes = layout_placeholder_shapes(layout->shapes);
    const std::size_t index = presentation.slides.size();
    const std::size_t shapes = slide.shapes.size();
    presentation.slides.push_back(std::move(slide));
    log::info(api_log_target, "add_pptx_slide OK (D18: placeholders materializados a partir do layout)",
              {{"new_index", index}, {"layout_id", layout_id}, {"shapes", shapes}});
    return index;
}

std::uint32_t next_media_image_number(const std::vector<Slide>& slides) {
    std::uint64_t max = 0;
    for (const Slide& slide : slides) {
        for (const Shape& shape : slide.shapes) {
            const auto* picture = std::get_if<Shape::Image>(&shape.value);
            if (!picture) continue;
            std::string_view name = picture->source_path_in_zip;
            if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
            if (name.size() < 6 || !name.starts_with("image")) continue;
            std::uint64_t number = 0;
            std::size_t digits = 0;
            for (std::size_t at = 5; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at, ++digits) {
                number = number * 10 + static_cast<std::uint64_t>(name[at] - '0');
                if (number > 0xFFFFFFFFULL) break;
            }
            if (digits == 0 || number > 0xFFFFFFFFULL) continue;
            max = std::max(max, number);
        }
    }
    return static_cast<std::uint32_t>(max + 1);
}

Result<InsertedImageResult, SlidesError> insert_pptx_image(Presentation& presentation, std::string_view presentation_path,
                                                           std::size_t slide_idx, const std::filesystem::path& file_path,
                                                           std::int64_t x_emu, std::int64_t y_emu, ImageStores& stores) {
    if (auto checked = check_slide_index(presentation, slide_idx); !checked) return std::unexpected(std::move(checked.error()));
    auto image = read_validated_image_file(file_path);
    if (!image) return std::unexpected(SlidesError(std::move(image.error())));
    const auto size = image_pixel_size(image->bytes);
    if (!size) {
        return std::unexpected(SlidesError(SlidesError::ImageDimensions{file_path.string(), "dimensões zeradas ou cabeçalho ilegível (imagem corrompida?)"}));
    }
    const auto [pixel_w, pixel_h] = *size;
    const std::int64_t height = scaled_height(pixel_w, pixel_h);
    std::string id = short_sha256_hex(image->bytes);
    if (!stores.pin_and_cache(ImageKey{std::string(presentation_path), id}, std::move(image->bytes))) {
        log::warn(api_log_target, "pptx_image_cache mutex poisoned em insert_pptx_image");
        return std::unexpected(not_cached(std::move(id), presentation_path));
    }
    std::vector<Shape>& shapes = presentation.slides[slide_idx].shapes;
    Shape::Image picture = new_picture(x_emu, y_emu, inserted_picture_width_emu, height,
                                       new_media_name(presentation, image->mime_type), id, image->mime_type);
    const InsertedImageResult result{shapes.size(), id, image->mime_type, picture.position, std::nullopt};
    shapes.push_back(Shape{std::move(picture)});
    log::info(api_log_target, "insert_pptx_image OK (D18: nova imagem inserida no slide)",
              {{"slide_idx", slide_idx}, {"shape_idx", result.shape_idx}, {"pixel_w", pixel_w}, {"pixel_h", pixel_h},
               {"width_emu", inserted_picture_width_emu}, {"height_emu", height}});
    return result;
}

Result<InsertedImageResult, SlidesError> insert_pptx_image_bytes(Presentation& presentation, std::string_view presentation_path,
                                                                 std::size_t slide_idx, std::string bytes, std::int64_t x_emu,
                                                                 std::int64_t y_emu, ImageStores& stores) {
    if (auto checked = check_slide_index(presentation, slide_idx); !checked) return std::unexpected(std::move(checked.error()));
    const auto refused = [](std::string reason) {
        return std::unexpected(SlidesError(SlidesError::ImageDimensions{std::string(clipboard_file_name), std::move(reason)}));
    };
    if (bytes.size() > max_image_bytes) return refused(fmt::format("imagem excede 10MB ({} bytes)", bytes.size()));
    auto mime = sniff_image_mime(bytes);
    if (!mime) return refused(mime.error().message());
    const auto size = image_pixel_size(bytes);
    if (!size) return refused("dimensões zeradas ou cabeçalho ilegível (imagem corrompida?)");
    const auto [pixel_w, pixel_h] = *size;
    std::string id = short_sha256_hex(bytes);
    std::vector<Shape>& shapes = presentation.slides[slide_idx].shapes;
    Shape::Image picture = new_picture(x_emu, y_emu, inserted_picture_width_emu, scaled_height(pixel_w, pixel_h),
                                       new_media_name(presentation, *mime), id, *mime);
    const InsertedImageResult result{shapes.size(), id, *mime, picture.position, std::nullopt};
    if (!stores.pin_and_cache(ImageKey{std::string(presentation_path), id}, std::move(bytes))) {
        log::warn(api_log_target, "pptx_image_cache mutex poisoned em insert_pptx_image_bytes");
        return std::unexpected(not_cached(std::move(id), presentation_path));
    }
    shapes.push_back(Shape{std::move(picture)});
    log::info(api_log_target, "insert_pptx_image_bytes OK (UX-066: imagem colada/arrastada inserida)",
              {{"slide_idx", slide_idx}, {"shape_idx", result.shape_idx}, {"pixel_w", pixel_w}, {"pixel_h", pixel_h}});
    return result;
}

Result<InsertedImageResult, SlidesError> insert_pptx_svg_image_bytes(Presentation& presentation,
                                                                     std::string_view presentation_path, std::size_t slide_idx,
                                                                     std::string fallback_png, std::string svg, std::int64_t x_emu,
                                                                     std::int64_t y_emu, ImageStores& stores) {
    if (svg.size() > max_image_bytes) return std::unexpected(SlidesError(ImageValidationError{ImageValidationError::TooLarge{svg.size()}}));
    if (auto valid = validate_svg_bytes(svg); !valid) return std::unexpected(SlidesError(std::move(valid.error())));
    auto fallback_mime = sniff_image_mime(fallback_png);
    if (!fallback_mime) return std::unexpected(SlidesError(std::move(fallback_mime.error())));
    if (*fallback_mime != "image/png") {
        return std::unexpected(SlidesError(ImageValidationError{ImageValidationError::UnsupportedFormat{*fallback_mime}}));
    }
    auto inserted = insert_pptx_image_bytes(presentation, presentation_path, slide_idx, std::move(fallback_png), x_emu, y_emu, stores);
    if (!inserted) return inserted;
    std::string svg_id = short_sha256_hex(svg);
    std::vector<Shape>& shapes = presentation.slides[slide_idx].shapes;
    if (!stores.pin_and_cache(ImageKey{std::string(presentation_path), svg_id}, std::move(svg))) {
        log::warn(api_log_target, "pptx_image_cache mutex poisoned em insert_pptx_svg_image_bytes");
        shapes.pop_back();
        return std::unexpected(not_cached(std::move(svg_id), presentation_path));
    }
    if (auto* picture = std::get_if<Shape::Image>(&shapes[inserted->shape_idx].value)) picture->svg_image_id = svg_id;
    inserted->svg_image_id = std::move(svg_id);
    return inserted;
}

Result<std::pair<std::string, std::string>, SlidesError> cache_image_bytes(std::string_view presentation_path,
                                                                           std::string bytes, ImageStores& stores) {
    if (bytes.size() > max_image_bytes) return std::unexpected(SlidesError(ImageValidationError{ImageValidationError::TooLarge{bytes.size()}}));
    auto mime = sniff_image_mime(bytes);
    if (!mime) return std::unexpected(SlidesError(std::move(mime.error())));
    std::string id = short_sha256_hex(bytes);
    if (!stores.pin_and_cache(ImageKey{std::string(presentation_path), id}, std::move(bytes))) {
        return std::unexpected(not_cached(std::move(id), presentation_path));
    }
    return std::pair{std::move(id), std::move(*mime)};
}

Result<std::pair<std::string, std::string>, SlidesError> replace_image_in_cache(std::string_view presentation_path,
                                                                                const std::filesystem::path& new_image,
                                                                                ImageStores& stores) {
    auto bytes = read_file_bytes(new_image);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    std::string id = short_sha256_hex(*bytes);
    std::string mime(mime_from_file_name(new_image.filename().string()));
    if (!stores.pin_and_cache(ImageKey{std::string(presentation_path), id}, std::move(*bytes))) {
        log::warn(api_log_target, "pptx_image_cache mutex poisoned em replace_image_in_cache");
        return std::unexpected(not_cached(std::move(id), presentation_path));
    }
    log::info(api_log_target, "replace_image_in_cache OK (D13: novo image_id injetado no cache)",
              {{"pptx", presentation_path}, {"new_image", new_image.string()}, {"mime", mime}});
    return std::pair{std::move(id), std::move(mime)};
}

std::optional<std::string> read_pptx_image_bytes(std::string_view presentation_path, std::string_view image_id,
                                                 ImageStores& stores) {
    if (auto cached = stores.get_cached(presentation_path, image_id)) return cached;
    if (presentation_path.empty()) return std::nullopt;
    const std::filesystem::path path{std::string(presentation_path)};
    auto file = read_file_bytes(path);
    if (!file) return std::nullopt;
    SaveSource source{.path = std::string(presentation_path),
                      .opened = std::make_shared<const std::string>(std::move(*file)),
                      .index = std::nullopt,
                      .archive = std::nullopt,
                      .index_key = content_index_key(path)};
    auto bytes = lookup_save_bytes(stores, source, image_id);
    if (!bytes) return std::nullopt;
    if (auto cache = stores.cache().lock()) (*cache)->insert(ImageKey{std::string(presentation_path), std::string(image_id)}, *bytes);
    return bytes;
}

Result<InsertedMediaResult, SlidesError> insert_media_bytes(Presentation& presentation, std::string_view presentation_path,
                                                            std::size_t slide_idx, std::string bytes, MediaKind kind,
                                                            std::int64_t x_emu, std::int64_t y_emu, MediaInsertExtras extras,
                                                            ImageStores& stores) {
    if (auto checked = check_slide_index(presentation, slide_idx); !checked) return std::unexpected(std::move(checked.error()));
    if (bytes.size() > max_media_bytes) {
        return std::unexpected(SlidesError(MediaValidationError{MediaValidationError::TooLarge{bytes.size(), max_media_mb}}));
    }
    auto format = sniff_media_format(bytes, kind == MediaKind::Audio);
    if (!format) return std::unexpected(SlidesError(std::move(format.error())));
    const std::string media_id = short_sha256_hex(bytes);
    const std::string prefix = extras.filename_prefix && is_safe_prefix(*extras.filename_prefix) ? *extras.filename_prefix : "media";
    const std::string media_filename = fmt::format("{}_{}.{}", prefix, media_id, format->extension);

    std::string poster;
    std::int64_t width = inserted_audio_side_emu, height = inserted_audio_side_emu;
    if (kind == MediaKind::Audio) {
        poster = audio_poster_png();
    } else {
        const auto [w, h] = mp4_display_size(bytes).value_or(std::pair<std::uint32_t, std::uint32_t>{16, 9});
        poster = video_poster_png(w, h);
        width = inserted_picture_width_emu;
        height = scaled_height(w, h);
    }
    const std::string image_id = short_sha256_hex(poster);
    const std::uint64_t size_bytes = bytes.size();
    {
        auto cache = stores.cache().lock();
        if (!cache) return std::unexpected(not_cached(image_id, presentation_path));
        auto pinned = stores.pinned().lock();
        if (!pinned) return std::unexpected(not_cached(image_id, presentation_path));
        const std::string key(presentation_path);
        (*cache)->insert(ImageKey{key, image_id}, poster);
        (**pinned)[ImageKey{key, image_id}] = std::make_shared<const std::string>(std::move(poster));
        (**pinned)[ImageKey{key, media_id}] = std::make_shared<const std::string>(std::move(bytes));
    }

    Shape::Image picture = new_picture(x_emu, y_emu, width, height, "../media/" + media_filename, image_id, "image/png");
    picture.media_kind = kind;
    picture.media_filename = media_filename;
    picture.media_id = media_id;
    picture.media_mime_type = format->mime_type;
    picture.media_options = extras.options.value_or(MediaOptions{});
    picture.hyperlink = Hyperlink{Hyperlink::Action{HyperlinkAction{HyperlinkAction::Unsupported{std::string(media_action)}}, std::nullopt}};
    std::vector<Shape>& shapes = presentation.slides[slide_idx].shapes;
    InsertedMediaResult result{shapes.size(), kind, media_id, format->mime_type, media_filename, image_id, "image/png",
                               picture.position, size_bytes};
    shapes.push_back(Shape{std::move(picture)});
    return result;
}

Result<InsertedMediaResult, SlidesError> insert_media_file(Presentation& presentation, std::string_view presentation_path,
                                                           std::size_t slide_idx, const std::filesystem::path& file_path,
                                                           MediaKind kind, std::int64_t x_emu, std::int64_t y_emu,
                                                           ImageStores& stores) {
    if (auto checked = check_slide_index(presentation, slide_idx); !checked) return std::unexpected(std::move(checked.error()));
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file_path, error);
    if (error) return std::unexpected(SlidesError(SlidesError::ReadFile{file_path.string(), error.message()}));
    if (size > max_media_bytes) {
        return std::unexpected(SlidesError(MediaValidationError{MediaValidationError::TooLarge{size, max_media_mb}}));
    }
    auto bytes = read_file_bytes(file_path);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return insert_media_bytes(presentation, presentation_path, slide_idx, std::move(*bytes), kind, x_emu, y_emu, {}, stores);
}

Result<std::optional<InkAnnotation>, SlidesError> build_ink_annotation(std::string_view presentation_path,
                                                                       const std::vector<InkStroke>& strokes,
                                                                       std::string_view color, double width_emu,
                                                                       std::uint32_t shape_id,
                                                                       std::optional<std::string> fallback_png,
                                                                       ImageStores& stores) {
    auto block = build_ink_block(strokes, color, width_emu, shape_id);
    if (!block) return std::optional<InkAnnotation>();
    InkAnnotation annotation;
    annotation.ink_part_id = short_sha256_hex(block->inkml);
    if (!stores.pin_and_cache(ImageKey{std::string(presentation_path), annotation.ink_part_id}, std::move(block->inkml))) {
        return std::unexpected(not_cached(annotation.ink_part_id, presentation_path));
    }
    if (fallback_png) {
        auto fallback = cache_image_bytes(presentation_path, std::move(*fallback_png), stores);
        if (!fallback) return std::unexpected(std::move(fallback.error()));
        annotation.fallback_image_id = std::move(fallback->first);
        annotation.fallback_mime_type = std::move(fallback->second);
    }
    annotation.block_xml = std::move(block->block_xml);
    annotation.position = block->position;
    return std::optional<InkAnnotation>(std::move(annotation));
}

}  // namespace ondrel::slides::api
