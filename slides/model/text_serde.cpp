// The JSON and MessagePack form of text: runs and paragraphs with their bullets and spacing, and
// the body properties and insets of a text shape.
#include <utility>

#include "serde/dsl.hpp"
#include "slides/model/model_serde.hpp"

namespace ondrel::serde {

// Inherited body properties nest a record of their own type; they travel as that record.
template <class T>
struct CodecOf<slides::Indirect<T>> {
    class IndirectCodec final : public BoxedCodec {
    public:
        IndirectCodec() : BoxedCodec(&CodecOf<T>::get) {}
        const void* value(const void* box) const override { return &**static_cast<const slides::Indirect<T>*>(box); }
        void* emplace(void* box) const override {
            auto& held = *static_cast<slides::Indirect<T>*>(box);
            held = slides::Indirect<T>();
            return &*held;
        }
    };
    static const Codec& get() {
        static const IndirectCodec codec;
        return codec;
    }
};

}  // namespace ondrel::serde

namespace ondrel::slides {

using namespace serde::dsl;

const serde::Codec& serde_codec(const BulletStyle::Char*) {
    static const auto codec =
        record<BulletStyle::Char>("BulletStyle", "Char").field("char", &BulletStyle::Char::character, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const BulletStyle::AutoNum*) {
    static const auto codec =
        record<BulletStyle::AutoNum>("BulletStyle", "AutoNum").field("type", &BulletStyle::AutoNum::type, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const BulletStyle*) {
    static const auto codec = enum_of<BulletStyle>("BulletStyle", internally_tagged("kind"))
                                  .variant("none", "None")
                                  .variant("char", "Char")
                                  .variant("auto_num", "AutoNum");
    return codec;
}

const serde::Codec& serde_codec(const SpacingValue::Percent*) {
    static const auto codec =
        record<SpacingValue::Percent>("SpacingValue", "Percent").field("val", &SpacingValue::Percent::val);
    return codec;
}

const serde::Codec& serde_codec(const SpacingValue::Points*) {
    static const auto codec =
        record<SpacingValue::Points>("SpacingValue", "Points").field("val", &SpacingValue::Points::val);
    return codec;
}

const serde::Codec& serde_codec(const SpacingValue*) {
    static const auto codec =
        enum_of<SpacingValue>("SpacingValue", internally_tagged("kind")).variant("percent").variant("points");
    return codec;
}

const serde::Codec& serde_codec(const TextField*) {
    static const auto codec =
        record<TextField>("TextField").field("id", &TextField::id).field("type", &TextField::type, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Run*) {
    static const auto codec = record<Run>("Run")
                                  .field("text", &Run::text)
                                  .field("bold", &Run::bold, if_true)
                                  .field("italic", &Run::italic, if_true)
                                  .field("underline", &Run::underline, if_true)
                                  .field("size_hundredths", &Run::size_hundredths, if_set)
                                  .field("color", &Run::color, if_set)
                                  .field("highlight", &Run::highlight, if_set)
                                  .field("font_face", &Run::font_face, if_set)
                                  .field("hyperlink", &Run::hyperlink, if_set)
                                  .field("hyperlink_mouse_over", &Run::hyperlink_mouse_over, if_set)
                                  .field("strike", &Run::strike, if_set)
                                  .field("spc", &Run::spc, if_set)
                                  .field("baseline", &Run::baseline, if_set)
                                  .field("caps", &Run::caps, if_set)
                                  .field("kern", &Run::kern, if_set)
                                  .field("lang", &Run::lang, if_set)
                                  .field("rpr_extra_children_xml", &Run::rpr_extra_children_xml, if_set)
                                  .field("line_break", &Run::line_break, if_true)
                                  .field("field", &Run::field, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Paragraph*) {
    using P = Paragraph;
    static const auto codec = record<P>("Paragraph")
                                  .field("runs", &P::runs)
                                  .field("indent_level", &P::indent_level, defaulted | skip_if_default)
                                  .field("bullet_style", &P::bullet_style, if_set)
                                  .field("align", &P::align, if_set)
                                  .field("line_spacing", &P::line_spacing, if_set)
                                  .field("space_before", &P::space_before, if_set)
                                  .field("space_after", &P::space_after, if_set)
                                  .field("margin_left_emu", &P::margin_left_emu, if_set)
                                  .field("indent_emu", &P::indent_emu, if_set)
                                  .field("ppr_extra_children_xml", &P::ppr_extra_children_xml, if_set)
                                  .field("ppr_bu_extras_xml", &P::ppr_bu_extras_xml, if_set)
                                  .field("end_para_rpr_xml", &P::end_para_rpr_xml, if_set);
    return codec;
}

const serde::Codec& serde_codec(const TextAnchor*) {
    static const auto codec = unit_enum<TextAnchor>("TextAnchor", {"top", "middle", "bottom", "justify", "distribute"});
    return codec;
}

const serde::Codec& serde_codec(const TextWrap*) {
    static const auto codec = unit_enum<TextWrap>("TextWrap", {"square", "none"});
    return codec;
}

const serde::Codec& serde_codec(const AutofitKind::NormalAutofit*) {
    using N = AutofitKind::NormalAutofit;
    static const auto codec = record<N>("AutofitKind", "NormalAutofit")
                                  .field("font_scale_x1000", &N::font_scale_x1000, if_set)
                                  .field("line_spacing_reduction_x1000", &N::line_spacing_reduction_x1000, if_set);
    return codec;
}

const serde::Codec& serde_codec(const AutofitKind*) {
    static const auto codec = enum_of<AutofitKind>("AutofitKind", internally_tagged("kind"))
                                  .variant("no_autofit", "NoAutofit")
                                  .variant("normal_autofit", "NormalAutofit")
                                  .variant("shape_autofit", "ShapeAutofit");
    return codec;
}

const serde::Codec& serde_codec(const TextBodyProperties*) {
    using B = TextBodyProperties;
    static const auto codec = record<B>("TextBodyProperties")
                                  .field("anchor", &B::anchor, if_set)
                                  .field("vert", &B::vert, if_set)
                                  .field("wrap", &B::wrap, if_set)
                                  .field("rotation_60k", &B::rotation_60k, if_set)
                                  .field("column_count", &B::column_count, if_set)
                                  .field("column_spacing_emu", &B::column_spacing_emu, if_set)
                                  .field("autofit", &B::autofit, if_set)
                                  .field("inherited", &B::inherited, if_set);
    return codec;
}

const serde::Codec& serde_codec(const TextInsets*) {
    static const auto codec = record<TextInsets>("TextInsets")
                                  .field("l_emu", &TextInsets::l_emu)
                                  .field("t_emu", &TextInsets::t_emu)
                                  .field("r_emu", &TextInsets::r_emu)
                                  .field("b_emu", &TextInsets::b_emu);
    return codec;
}

}  // namespace ondrel::slides
