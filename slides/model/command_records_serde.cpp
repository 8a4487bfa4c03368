// The JSON form of the records presentation commands take or answer beside the presentation:
// template edits, slide arrangements, insertion results and media extras, and monitor keys.
#include "serde/dsl.hpp"
#include "slides/model/model_serde.hpp"

namespace ondrel::slides {

using namespace serde::dsl;

const serde::Codec& serde_codec(const Caixa*) {
    static const auto codec =
        record<Caixa>("Caixa").field("x", &Caixa::x).field("y", &Caixa::y).field("cx", &Caixa::cx).field("cy", &Caixa::cy);
    return codec;
}

// ---- template edits ----

const serde::Codec& serde_codec(const TemplatePart*) {
    static const auto codec =
        enum_of<TemplatePart>("TemplatePart", adjacently_tagged("kind", "id")).variant("master", "Master").variant("layout", "Layout");
    return codec;
}

const serde::Codec& serde_codec(const TemplateEdit::Move*) {
    using M = TemplateEdit::Move;
    static const auto codec =
        record<M>("TemplateEdit", "Move").field("part", &M::part).field("shape_id", &M::shape_id).field("caixa", &M::caixa);
    return codec;
}

const serde::Codec& serde_codec(const TemplateEdit::Delete*) {
    using D = TemplateEdit::Delete;
    static const auto codec = record<D>("TemplateEdit", "Delete").field("part", &D::part).field("shape_id", &D::shape_id);
    return codec;
}

const serde::Codec& serde_codec(const TemplateEdit::InsertRect*) {
    using R = TemplateEdit::InsertRect;
    static const auto codec = record<R>("TemplateEdit", "InsertRect").field("part", &R::part).field("caixa", &R::caixa);
    return codec;
}

const serde::Codec& serde_codec(const TemplateEdit::InsertText*) {
    using T = TemplateEdit::InsertText;
    static const auto codec =
        record<T>("TemplateEdit", "InsertText").field("part", &T::part).field("caixa", &T::caixa).field("text", &T::text);
    return codec;
}

const serde::Codec& serde_codec(const TemplateEdit::InsertImage*) {
    using I = TemplateEdit::InsertImage;
    static const auto codec = record<I>("TemplateEdit", "InsertImage")
                                  .field("part", &I::part)
                                  .field("caixa", &I::caixa)
                                  .field("image_id", &I::image_id)
                                  .field("mime_type", &I::mime_type);
    return codec;
}

const serde::Codec& serde_codec(const TemplateEdit::Background*) {
    using B = TemplateEdit::Background;
    static const auto codec = record<B>("TemplateEdit", "Background").field("part", &B::part).field("hex", &B::hex);
    return codec;
}

const serde::Codec& serde_codec(const TemplateEdit*) {
    static const auto codec = enum_of<TemplateEdit>("TemplateEdit", internally_tagged("op"))
                                  .variant("move", "Move")
                                  .variant("delete", "Delete")
                                  .variant("insert_rect", "InsertRect")
                                  .variant("insert_text", "InsertText")
                                  .variant("insert_image", "InsertImage")
                                  .variant("background", "Background");
    return codec;
}

// ---- slide arrangement ----

const serde::Codec& serde_codec(const Crop*) {
    static const auto codec =
        record<Crop>("Crop").field("l", &Crop::l).field("t", &Crop::t).field("r", &Crop::r).field("b", &Crop::b);
    return codec;
}

const serde::Codec& serde_codec(const ShapePlacement*) {
    using P = ShapePlacement;
    static const auto codec = record<P>("ShapePlacement")
                                  .field("shape_idx", &P::shape_idx, usize)
                                  .field("x_emu", &P::x_emu)
                                  .field("y_emu", &P::y_emu)
                                  .field("width_emu", &P::width_emu)
                                  .field("height_emu", &P::height_emu)
                                  .field("crop", &P::crop, if_set);
    return codec;
}

const serde::Codec& serde_codec(const SlideArrangement*) {
    static const auto codec = record<SlideArrangement>("SlideArrangement")
                                  .field("layout_id", &SlideArrangement::layout_id, if_set)
                                  .field("placements", &SlideArrangement::placements);
    return codec;
}

// ---- insertion results ----

const serde::Codec& serde_codec(const InsertedImageResult*) {
    using R = InsertedImageResult;
    static const auto codec = record<R>("InsertedImageResult")
                                  .field("shape_idx", &R::shape_idx, usize)
                                  .field("image_id", &R::image_id)
                                  .field("mime_type", &R::mime_type)
                                  .field("position", &R::position)
                                  .field("svg_image_id", &R::svg_image_id, if_set);
    return codec;
}

const serde::Codec& serde_codec(const InsertedMediaResult*) {
    using R = InsertedMediaResult;
    static const auto codec = record<R>("InsertedMediaResult")
                                  .field("shape_idx", &R::shape_idx, usize)
                                  .field("media_kind", &R::media_kind)
                                  .field("media_id", &R::media_id)
                                  .field("media_mime_type", &R::media_mime_type)
                                  .field("media_filename", &R::media_filename)
                                  .field("image_id", &R::image_id)
                                  .field("mime_type", &R::mime_type)
                                  .field("position", &R::position)
                                  .field("size_bytes", &R::size_bytes);
    return codec;
}

const serde::Codec& serde_codec(const MediaInsertExtras*) {
    static const auto codec = record<MediaInsertExtras>("MediaInsertExtras")
                                  .field("filename_prefix", &MediaInsertExtras::filename_prefix, if_set)
                                  .field("options", &MediaInsertExtras::options, if_set);
    return codec;
}

// ---- monitors ----

// The name is written even when the system gives the display none, as null.
const serde::Codec& serde_codec(const MonitorKey*) {
    static const auto codec =
        record<MonitorKey>("MonitorKey").field("name", &MonitorKey::name).field("x", &MonitorKey::x).field("y", &MonitorKey::y);
    return codec;
}

}  // namespace ondrel::slides
