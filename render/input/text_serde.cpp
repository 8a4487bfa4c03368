// Paragraphs and runs are read straight from the request. Every field of a paragraph and of a run
// but the run's text has a default, so their arrays may stop after any element; the border
// records alone refuse keys they do not know.
#include "render/input/text_serde.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <initializer_list>

#include "serde/dsl.hpp"
#include "serde/sink.hpp"
#include "serde/source.hpp"

namespace ondrel::render {

using namespace serde::dsl;

namespace {

// A tab stop's alignment and leader take any text: the known names pick their value, every other
// text the catch-all one, since a document may carry names this layout does not draw.
template <class E>
class LenientNameCodec final : public serde::CustomCodec {
public:
    using Names = std::initializer_list<std::pair<std::string_view, E>>;
    LenientNameCodec(Names names, E other, std::string_view other_name) : names_(names), other_(other), other_name_(other_name) {}

    bool read(serde::Source& source, void* out) const override {
        std::string text;
        if (!source.read_string(text, "a string")) return false;
        E value = other_;
        for (const auto& [name, named] : names_) {
            if (name == text) value = named;
        }
        *static_cast<E*>(out) = value;
        return true;
    }
    void write(serde::Sink& sink, const void* value) const override {
        const E e = *static_cast<const E*>(value);
        for (const auto& [name, named] : names_) {
            if (named == e) return sink.write_string(name);
        }
        sink.write_string(other_name_);
    }

private:
    std::vector<std::pair<std::string_view, E>> names_;
    E other_;
    std::string_view other_name_;
};

}  // namespace

const serde::Codec& serde_codec(const Rgba*) {
    static const auto codec =
        record<Rgba>("Rgba").field("r", &Rgba::r).field("g", &Rgba::g).field("b", &Rgba::b).field("a", &Rgba::a);
    return codec;
}

const serde::Codec& serde_codec(const CellImageInput*) {
    static const auto codec = record<CellImageInput>("CellImageInput")
                                  .field("image_id", &CellImageInput::image_id)
                                  .field("mime_type", &CellImageInput::mime_type, defaulted)
                                  .field("width_px", &CellImageInput::width_px)
                                  .field("height_px", &CellImageInput::height_px);
    return codec;
}

const serde::Codec& serde_codec(const RunFieldKind*) {
    static const auto codec = unit_enum<RunFieldKind>("PageField", {"page", "num_pages"});
    return codec;
}

const serde::Codec& serde_codec(const RunInput*) {
    static const auto codec = record<RunInput>("RunInput")
                                  .field("text", &RunInput::text)
                                  .field("font_family", &RunInput::font_family, defaulted)
                                  .field("size_px", &RunInput::size_px, defaulted)
                                  .field("bold", &RunInput::bold, defaulted)
                                  .field("italic", &RunInput::italic, defaulted)
                                  .field("underline", &RunInput::underline, defaulted)
                                  .field("strike", &RunInput::strike, defaulted)
                                  .field("color", &RunInput::color, defaulted)
                                  .field("background", &RunInput::background, defaulted)
                                  .field("field", &RunInput::field, defaulted)
                                  .field("vert_align", &RunInput::vert_align, defaulted)
                                  .field("rtl", &RunInput::rtl, defaulted)
                                  .field("line_break", &RunInput::line_break, defaulted)
                                  .field("column_break", &RunInput::column_break, defaulted)
                                  .field("inline_image", &RunInput::inline_image, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const ParagraphAlign*) {
    static const auto codec = unit_enum<ParagraphAlign>("ParagraphAlign", {"left", "center", "right", "justify"});
    return codec;
}

const serde::Codec& serde_codec(const TabStopAlign*) {
    static const LenientNameCodec<TabStopAlign> codec({{"left", TabStopAlign::Left},
                                                       {"start", TabStopAlign::Left},
                                                       {"center", TabStopAlign::Center},
                                                       {"right", TabStopAlign::Right},
                                                       {"end", TabStopAlign::Right},
                                                       {"decimal", TabStopAlign::Decimal},
                                                       {"bar", TabStopAlign::Bar}},
                                                      TabStopAlign::Other, "other");
    return codec;
}

const serde::Codec& serde_codec(const TabStopLeader*) {
    static const LenientNameCodec<TabStopLeader> codec({{"dot", TabStopLeader::Dot},
                                                        {"hyphen", TabStopLeader::Hyphen},
                                                        {"underscore", TabStopLeader::Underscore},
                                                        {"heavy", TabStopLeader::Heavy},
                                                        {"middle_dot", TabStopLeader::MiddleDot}},
                                                       TabStopLeader::None, "none");
    return codec;
}

const serde::Codec& serde_codec(const TabStop*) {
    static const auto codec = record<TabStop>("TabStop")
                                  .field("pos_px", &TabStop::pos_px)
                                  .field("align", &TabStop::align, defaulted)
                                  .field("leader", &TabStop::leader, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const ParagraphBorderSideInput*) {
    static const auto codec = record<ParagraphBorderSideInput>("ParagraphBorderSideInput")
                                  .field("color", &ParagraphBorderSideInput::color, defaulted)
                                  .field("width_px", &ParagraphBorderSideInput::width_px, defaulted)
                                  .field("space_px", &ParagraphBorderSideInput::space_px, defaulted)
                                  .deny_unknown_fields();
    return codec;
}

const serde::Codec& serde_codec(const ParagraphBordersInput*) {
    static const auto codec = record<ParagraphBordersInput>("ParagraphBordersInput")
                                  .field("top", &ParagraphBordersInput::top, defaulted)
                                  .field("bottom", &ParagraphBordersInput::bottom, defaulted)
                                  .field("left", &ParagraphBordersInput::left, defaulted)
                                  .field("right", &ParagraphBordersInput::right, defaulted)
                                  .deny_unknown_fields();
    return codec;
}

const serde::Codec& serde_codec(const ParagraphInput*) {
    static const auto codec = record<ParagraphInput>("ParagraphInput")
                                  .field("align", &ParagraphInput::align, defaulted)
                                  .field("runs", &ParagraphInput::runs, defaulted)
                                  .field("line_height_mult", &ParagraphInput::line_height_mult, defaulted)
                                  .field("space_before_px", &ParagraphInput::space_before_px, defaulted)
                                  .field("space_after_px", &ParagraphInput::space_after_px, defaulted)
                                  .field("indent_left_px", &ParagraphInput::indent_left_px, defaulted)
                                  .field("indent_right_px", &ParagraphInput::indent_right_px, defaulted)
                                  .field("indent_first_line_px", &ParagraphInput::indent_first_line_px, defaulted)
                                  .field("keep_with_next", &ParagraphInput::keep_with_next, defaulted)
                                  .field("tab_stops", &ParagraphInput::tab_stops, defaulted)
                                  .field("default_tab_interval_px", &ParagraphInput::default_tab_interval_px, defaulted)
                                  .field("bullet", &ParagraphInput::bullet, defaulted)
                                  .field("rtl", &ParagraphInput::rtl, defaulted)
                                  .field("borders", &ParagraphInput::borders, defaulted)
                                  .field("shading", &ParagraphInput::shading, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const TextAnchor*) {
    static const auto codec = unit_enum<TextAnchor>("TextAnchor", {"top", "middle", "bottom", "justify", "distribute"});
    return codec;
}

const serde::Codec& serde_codec(const TextVert*) {
    static const auto codec = unit_enum<TextVert>("TextVert", {"vert", "vert270"});
    return codec;
}

const serde::Codec& serde_codec(const TextWrap*) {
    static const auto codec = unit_enum<TextWrap>("TextWrap", {"square", "none"});
    return codec;
}

const serde::Codec& autofit::serde_codec(const NormalAutofit*) {
    static const auto codec = record<NormalAutofit>("Autofit", "NormalAutofit")
                                  .field("font_scale_x1000", &NormalAutofit::font_scale_x1000, defaulted)
                                  .field("line_spacing_reduction_x1000", &NormalAutofit::line_spacing_reduction_x1000, defaulted);
    return codec;
}

const serde::Codec& autofit_codec() {
    static const auto codec = enum_of<Autofit>("Autofit", internally_tagged("kind"))
                                  .variant("no_autofit")
                                  .variant("normal_autofit")
                                  .variant("shape_autofit");
    return codec;
}

namespace {

class OptionalAutofitCodec final : public serde::OptionalCodec {
    using O = std::optional<Autofit>;

public:
    OptionalAutofitCodec() : OptionalCodec(&autofit_codec) {}
    bool has_value(const void* o) const override { return static_cast<const O*>(o)->has_value(); }
    const void* value(const void* o) const override { return &**static_cast<const O*>(o); }
    void* emplace(void* o) const override { return &static_cast<O*>(o)->emplace(); }
    void reset(void* o) const override { static_cast<O*>(o)->reset(); }
};

const serde::Codec& optional_autofit_codec() {
    static const OptionalAutofitCodec codec;
    return codec;
}

}  // namespace

const serde::Codec& serde_codec(const TextBody*) {
    static const auto codec = record<TextBody>("TextBody")
                                  .field("paragraphs", &TextBody::paragraphs)
                                  .field("l_ins_emu", &TextBody::l_ins_emu, defaulted)
                                  .field("t_ins_emu", &TextBody::t_ins_emu, defaulted)
                                  .field("r_ins_emu", &TextBody::r_ins_emu, defaulted)
                                  .field("b_ins_emu", &TextBody::b_ins_emu, defaulted)
                                  .field("anchor", &TextBody::anchor, defaulted)
                                  .field("autofit", &TextBody::autofit, &optional_autofit_codec, defaulted)
                                  .field("column_count", &TextBody::column_count, defaulted)
                                  .field("column_spacing_emu", &TextBody::column_spacing_emu, defaulted)
                                  .field("vert", &TextBody::vert, defaulted)
                                  .field("wrap", &TextBody::wrap, defaulted);
    return codec;
}

}  // namespace ondrel::render
