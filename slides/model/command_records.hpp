#pragma once
// The small records that presentation commands take or answer beside the presentation itself:
// template edits and the parts they work on, a slide's new arrangement, what an inserted picture
// or medium became, and the displays of a two-screen slide show.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "slides/model/position.hpp"
#include "slides/model/shape.hpp"
#include "slides/model/template_box.hpp"

namespace ondrel::slides {

// Which part of the template an edit works on: the master, or a layout by its identifier.
struct TemplatePart {
    struct Master {
        bool operator==(const Master&) const = default;
    };
    std::variant<Master, std::string> value;

    bool operator==(const TemplatePart&) const = default;
};

// The edits, kept outside TemplateEdit so that their member defaults count when the variant is
// built (a nested class's defaults are not usable before the enclosing class is complete).
struct TemplateEditMove {
    TemplatePart part;
    std::uint32_t shape_id = 0;
    Caixa caixa;

    bool operator==(const TemplateEditMove&) const = default;
};
struct TemplateEditDelete {
    TemplatePart part;
    std::uint32_t shape_id = 0;

    bool operator==(const TemplateEditDelete&) const = default;
};
struct TemplateEditInsertRect {
    TemplatePart part;
    Caixa caixa;

    bool operator==(const TemplateEditInsertRect&) const = default;
};
struct TemplateEditInsertText {
    TemplatePart part;
    Caixa caixa;
    std::string text;

    bool operator==(const TemplateEditInsertText&) const = default;
};
struct TemplateEditInsertImage {
    TemplatePart part;
    Caixa caixa;
    std::string image_id;
    std::string mime_type;

    bool operator==(const TemplateEditInsertImage&) const = default;
};
struct TemplateEditBackground {
    TemplatePart part;
    std::string hex;

    bool operator==(const TemplateEditBackground&) const = default;
};

struct TemplateEdit {
    using Move = TemplateEditMove;
    using Delete = TemplateEditDelete;
    using InsertRect = TemplateEditInsertRect;
    using InsertText = TemplateEditInsertText;
    using InsertImage = TemplateEditInsertImage;
    using Background = TemplateEditBackground;

    std::variant<Move, Delete, InsertRect, InsertText, InsertImage, Background> value;

    bool operator==(const TemplateEdit&) const = default;
};

// Picture crop, in thousandths of a percent of each edge.
struct Crop {
    std::int32_t l = 0;
    std::int32_t t = 0;
    std::int32_t r = 0;
    std::int32_t b = 0;

    bool operator==(const Crop&) const = default;
};

struct ShapePlacement {
    std::uint64_t shape_idx = 0;
    std::int64_t x_emu = 0;
    std::int64_t y_emu = 0;
    std::int64_t width_emu = 0;
    std::int64_t height_emu = 0;
    std::optional<Crop> crop;

    bool operator==(const ShapePlacement&) const = default;
};

struct SlideArrangement {
    std::optional<std::string> layout_id;
    std::vector<ShapePlacement> placements;

    bool operator==(const SlideArrangement&) const = default;
};

struct InsertedImageResult {
    std::uint64_t shape_idx = 0;
    std::string image_id;
    std::string mime_type;
    Position position;
    std::optional<std::string> svg_image_id;

    bool operator==(const InsertedImageResult&) const = default;
};

struct InsertedMediaResult {
    std::uint64_t shape_idx = 0;
    MediaKind media_kind = MediaKind::Video;
    std::string media_id;
    std::string media_mime_type;
    std::string media_filename;
    std::string image_id;
    std::string mime_type;
    Position position;
    std::uint64_t size_bytes = 0;

    bool operator==(const InsertedMediaResult&) const = default;
};

struct MediaInsertExtras {
    std::optional<std::string> filename_prefix;
    std::optional<MediaOptions> options;

    bool operator==(const MediaInsertExtras&) const = default;
};

// One display of the computer, as the monitor list names it.
struct MonitorKey {
    std::optional<std::string> name;
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const MonitorKey&) const = default;
};

}  // namespace ondrel::slides
