#pragma once
// Building and filling presentations in memory: a new presentation on the default built-in
// theme, slides added on any offered layout, pictures (files, pasted bytes, SVG with a PNG
// fallback), audio and video with posters, and ink. New bytes go into the image stores under
// (presentation path, content id) at once; nothing reaches a file before the next save. Every
// failed insertion leaves the presentation as it was.
//
//   auto presentation = new_presentation();
//   auto index = add_pptx_slide(presentation, "slideLayout2");
//   auto picture = insert_pptx_image_bytes(presentation, "", *index, png_bytes, 0, 0);
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "slides/error.hpp"
#include "slides/image_cache.hpp"
#include "slides/media_probe.hpp"
#include "slides/model/annotations.hpp"
#include "slides/model/command_records.hpp"
#include "slides/model/presentation.hpp"

namespace ondrel::time {
class Clock;
}

namespace ondrel::slides::api {

// The width every inserted picture and video gets.
inline constexpr std::int64_t inserted_picture_width_emu = 4000000;
// The side of an inserted audio's square icon.
inline constexpr std::int64_t inserted_audio_side_emu = 457200;
// The file name that stands for pasted or dropped bytes in the error texts.
inline constexpr std::string_view clipboard_file_name = "<clipboard/drop>";

// The default theme with one title slide; when the theme cannot be built, a 16:9 presentation
// with one empty slide and no layouts (logged).
Presentation new_presentation(ImageStores& stores, const time::Clock& clock);
Presentation new_presentation();
// The page of 16:9 with one empty slide on no layout.
Presentation empty_slide_presentation();

// Appends a slide on a layout of `available_layouts` with the layout's empty placeholders;
// returns its index. LayoutNotFound for any other id.
Result<std::size_t, SlidesError> add_pptx_slide(Presentation& presentation, std::string_view layout_id);

// One more than the largest N of the pictures' media names "imageN..." (1 when there is none).
std::uint32_t next_media_image_number(const std::vector<Slide>& slides);

// An image file as a picture 4,000,000 EMU wide at (x, y), the file read once and measured by
// its content.
Result<InsertedImageResult, SlidesError> insert_pptx_image(Presentation& presentation, std::string_view presentation_path,
                                                           std::size_t slide_idx, const std::filesystem::path& file_path,
                                                           std::int64_t x_emu, std::int64_t y_emu,
                                                           ImageStores& stores = pptx_image_stores());
// Pasted or dropped picture bytes; every refusal is an ImageDimensions naming "<clipboard/drop>".
Result<InsertedImageResult, SlidesError> insert_pptx_image_bytes(Presentation& presentation, std::string_view presentation_path,
                                                                 std::size_t slide_idx, std::string bytes, std::int64_t x_emu,
                                                                 std::int64_t y_emu, ImageStores& stores = pptx_image_stores());
// An SVG drawing shown through its PNG fallback picture, which the picture carries besides.
Result<InsertedImageResult, SlidesError> insert_pptx_svg_image_bytes(Presentation& presentation,
                                                                     std::string_view presentation_path, std::size_t slide_idx,
                                                                     std::string fallback_png, std::string svg, std::int64_t x_emu,
                                                                     std::int64_t y_emu, ImageStores& stores = pptx_image_stores());

// (image id, MIME type) of picture bytes the front end registers, once validated and stored.
Result<std::pair<std::string, std::string>, SlidesError> cache_image_bytes(std::string_view presentation_path,
                                                                           std::string bytes,
                                                                           ImageStores& stores = pptx_image_stores());
// (image id, MIME type by the file name) of a replacement image file, stored unchecked.
Result<std::pair<std::string, std::string>, SlidesError> replace_image_in_cache(std::string_view presentation_path,
                                                                                const std::filesystem::path& new_image,
                                                                                ImageStores& stores = pptx_image_stores());
// The bytes of an image: from the stores, else the one entry of the presentation file that holds
// them (found through the file's content index), which is then cached.
std::optional<std::string> read_pptx_image_bytes(std::string_view presentation_path, std::string_view image_id,
                                                 ImageStores& stores = pptx_image_stores());

// Audio or video bytes as a picture carrying the medium, its poster and the media click action.
Result<InsertedMediaResult, SlidesError> insert_media_bytes(Presentation& presentation, std::string_view presentation_path,
                                                            std::size_t slide_idx, std::string bytes, MediaKind kind,
                                                            std::int64_t x_emu, std::int64_t y_emu, MediaInsertExtras extras,
                                                            ImageStores& stores = pptx_image_stores());
// A media file, refused by its size before it is read.
Result<InsertedMediaResult, SlidesError> insert_media_file(Presentation& presentation, std::string_view presentation_path,
                                                           std::size_t slide_idx, const std::filesystem::path& file_path,
                                                           MediaKind kind, std::int64_t x_emu, std::int64_t y_emu,
                                                           ImageStores& stores = pptx_image_stores());

// Drawn strokes as an ink annotation for the caller to put on a slide (its InkML and fallback
// stored); nothing when no stroke has a point.
Result<std::optional<InkAnnotation>, SlidesError> build_ink_annotation(std::string_view presentation_path,
                                                                       const std::vector<InkStroke>& strokes,
                                                                       std::string_view color, double width_emu,
                                                                       std::uint32_t shape_id,
                                                                       std::optional<std::string> fallback_png,
                                                                       ImageStores& stores = pptx_image_stores());

}  // namespace ondrel::slides::api
