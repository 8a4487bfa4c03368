#include "render/shape/font_face.hpp"

#include <hb-ot.h>
#include <hb.h>

#include <limits>
#include <utility>

namespace ondrel::render {
namespace {

// A big-endian reader over one table blob; every read is checked against the blob's length.
class Table {
public:
    Table(hb_face_t* face, hb_tag_t tag) : blob_(hb_face_reference_table(face, tag)) {
        unsigned int length = 0;
        data_ = reinterpret_cast<const unsigned char*>(hb_blob_get_data(blob_, &length));
        length_ = length;
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    ~Table() { hb_blob_destroy(blob_); }

    bool has(std::size_t offset, std::size_t size) const {
        return data_ != nullptr && offset + size <= length_;
    }
    std::uint16_t u16(std::size_t offset) const {
        return static_cast<std::uint16_t>((data_[offset] << 8) | data_[offset + 1]);
    }
    std::int16_t i16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }

private:
    hb_blob_t* blob_;
    const unsigned char* data_ = nullptr;
    std::size_t length_ = 0;
};

constexpr std::uint16_t use_typo_metrics_bit = 1u << 7;

FontFace::VerticalMetrics read_vertical_metrics(hb_face_t* face, hb_font_t* font) {
    FontFace::VerticalMetrics metrics;
    const Table os2(face, HB_TAG('O', 'S', '/', '2'));
    const Table hhea(face, HB_TAG('h', 'h', 'e', 'a'));
    if (os2.has(62, 2) && (os2.u16(62) & use_typo_metrics_bit) != 0 && os2.has(68, 6)) {
        metrics = {static_cast<double>(os2.i16(68)), static_cast<double>(os2.i16(70)),
                   static_cast<double>(os2.i16(72))};
    } else if (hhea.has(4, 6)) {
        metrics = {static_cast<double>(hhea.i16(4)), static_cast<double>(hhea.i16(6)),
                   static_cast<double>(hhea.i16(8))};
    }
    metrics.ascender += hb_ot_metrics_get_variation(font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER);
    metrics.descender += hb_ot_metrics_get_variation(font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER);
    metrics.line_gap += hb_ot_metrics_get_variation(font, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP);
    return metrics;
}

std::optional<FontFace::LineMetric> line_metric(hb_font_t* font, hb_ot_metrics_tag_t size_tag,
                                                hb_ot_metrics_tag_t offset_tag) {
    hb_position_t thickness = 0;
    hb_position_t position = 0;
    if (!hb_ot_metrics_get_position(font, size_tag, &thickness) ||
        !hb_ot_metrics_get_position(font, offset_tag, &position)) {
        return std::nullopt;
    }
    return FontFace::LineMetric{static_cast<double>(thickness), static_cast<double>(position)};
}

void release_bytes(void* user_data) { delete static_cast<FontBytes*>(user_data); }

// HarfBuzz's draw callbacks, forwarded to an OutlineSink.
struct DrawTarget {
    OutlineSink* sink;
    bool drew = false;
};

void on_move_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
    auto* target = static_cast<DrawTarget*>(data);
    target->drew = true;
    target->sink->move_to(x, y);
}
void on_line_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
    static_cast<DrawTarget*>(data)->sink->line_to(x, y);
}
void on_quad_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x,
                float y, void*) {
    static_cast<DrawTarget*>(data)->sink->quad_to(cx, cy, x, y);
}
void on_cubic_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x,
                 float c2y, float x, float y, void*) {
    static_cast<DrawTarget*>(data)->sink->curve_to(c1x, c1y, c2x, c2y, x, y);
}
void on_close(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
    static_cast<DrawTarget*>(data)->sink->close();
}

hb_draw_funcs_t* draw_funcs() {
    static hb_draw_funcs_t* const funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, on_move_to, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, on_line_to, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, on_quad_to, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, on_cubic_to, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, on_close, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

}  // namespace

std::optional<FontFace> FontFace::parse(FontBytes data, std::uint32_t face_index) {
    if (!data || data->empty() || data->size() > std::numeric_limits<unsigned int>::max()) {
        return std::nullopt;
    }
    // The blob keeps its own reference to the bytes, released when HarfBuzz drops the blob.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data->data()),
                                     static_cast<unsigned int>(data->size()),
                                     HB_MEMORY_MODE_READONLY, new FontBytes(data), release_bytes);
    const bool has_face = face_index < hb_face_count(blob);
    hb_face_t* face = has_face ? hb_face_create(blob, face_index) : nullptr;
    hb_blob_destroy(blob);
    if (face == nullptr) return std::nullopt;
    hb_font_t* font = hb_font_create(face);
    return FontFace(std::move(data), face, font);
}

FontFace::FontFace(FontBytes data, hb_face_t* face, hb_font_t* font)
    : data_(std::move(data)), face_(face), font_(font) {
    const Table head(face, HB_TAG('h', 'e', 'a', 'd'));
    units_per_em_ = head.has(18, 2) ? head.u16(18) : 0;
    vertical_ = read_vertical_metrics(face, font);
    color_ = hb_ot_color_has_png(face) || hb_ot_color_has_layers(face) || hb_ot_color_has_svg(face);
}

FontFace::FontFace(FontFace&& other) noexcept
    : data_(std::move(other.data_)),
      face_(std::exchange(other.face_, nullptr)),
      font_(std::exchange(other.font_, nullptr)),
      units_per_em_(other.units_per_em_),
      vertical_(other.vertical_),
      color_(other.color_) {}

FontFace& FontFace::operator=(FontFace&& other) noexcept {
    if (this == &other) return *this;
    hb_font_destroy(font_);
    hb_face_destroy(face_);
    data_ = std::move(other.data_);
    face_ = std::exchange(other.face_, nullptr);
    font_ = std::exchange(other.font_, nullptr);
    units_per_em_ = other.units_per_em_;
    vertical_ = other.vertical_;
    color_ = other.color_;
    return *this;
}

FontFace::~FontFace() {
    hb_font_destroy(font_);
    hb_face_destroy(face_);
}

std::optional<FontFace::LineMetric> FontFace::underline_metrics() const {
    return line_metric(font_, HB_OT_METRICS_TAG_UNDERLINE_SIZE, HB_OT_METRICS_TAG_UNDERLINE_OFFSET);
}

std::optional<FontFace::LineMetric> FontFace::strikeout_metrics() const {
    return line_metric(font_, HB_OT_METRICS_TAG_STRIKEOUT_SIZE, HB_OT_METRICS_TAG_STRIKEOUT_OFFSET);
}

std::uint32_t FontFace::nominal_glyph(char32_t c) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(font_, c, &glyph) ? glyph : 0;
}

bool FontFace::draw_glyph(std::uint32_t glyph_id, OutlineSink& sink) const {
    DrawTarget target{&sink};
    hb_font_get_glyph_shape(font_, glyph_id, draw_funcs(), &target);
    return target.drew;
}

}  // namespace ondrel::render
