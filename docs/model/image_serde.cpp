// The JSON form of pictures: the picture record of a block or run, its crop and offset, and the
// picture reference of a drawing kept as raw XML.
#include "docs/model/enum_serde.hpp"
#include "docs/model/enum_text.hpp"
#include "docs/model/model_serde.hpp"
#include "serde/dsl.hpp"
#include "serde/serde.hpp"

namespace ondrel::docs {

using namespace serde::dsl;

const serde::Codec& serde_codec(const ImageWrap*) {
    return named_enum_codec<ImageWrap>("ImageWrap");
}

const serde::Codec& serde_codec(const AnchorWrap*) {
    return named_enum_codec<AnchorWrap>("RawXmlWrap");
}

const serde::Codec& serde_codec(const ImageCrop*) {
    static constexpr Opt kNonZero = defaulted | skip_if_default;
    static const auto codec = record<ImageCrop>("ImageCrop")
                                  .field("l", &ImageCrop::l, kNonZero)
                                  .field("t", &ImageCrop::t, kNonZero)
                                  .field("r", &ImageCrop::r, kNonZero)
                                  .field("b", &ImageCrop::b, kNonZero);
    return codec;
}

const serde::Codec& serde_codec(const ImageOffset*) {
    static const auto codec = record<ImageOffset>("ImageOffset")
                                  .field("x", &ImageOffset::x, defaulted)
                                  .field("y", &ImageOffset::y, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const Image*) {
    static const auto codec = record<Image>("Image")
                                  .field("source_path_in_zip", &Image::source_path_in_zip)
                                  .field("image_id", &Image::image_id)
                                  .field("mime_type", &Image::mime_type)
                                  .field("alt", &Image::alt, if_set)
                                  .field("decorative", &Image::decorative, if_true)
                                  .field("width_emu", &Image::width_emu)
                                  .field("height_emu", &Image::height_emu)
                                  .field("wrap", &Image::wrap, if_set)
                                  .field("crop", &Image::crop, if_set)
                                  .field("offset_emu", &Image::offset_emu, if_set)
                                  .field("ppr_extras_xml", &Image::ppr_extras_xml, if_set);
    return codec;
}

const serde::Codec& serde_codec(const RawXmlImageRef*) {
    using R = RawXmlImageRef;
    static const auto codec = record<R>("RawXmlImageRef")
                                  .field("image_id", &R::image_id)
                                  .field("mime_type", &R::mime_type)
                                  .field("width_emu", &R::width_emu, if_set)
                                  .field("height_emu", &R::height_emu, if_set)
                                  .field("pos_h_offset_emu", &R::pos_h_offset_emu, if_set)
                                  .field("pos_v_offset_emu", &R::pos_v_offset_emu, if_set)
                                  .field("rel_from_h", &R::rel_from_h, if_set)
                                  .field("rel_from_v", &R::rel_from_v, if_set)
                                  .field("align_h", &R::align_h, if_set)
                                  .field("align_v", &R::align_v, if_set)
                                  .field("behind_doc", &R::behind_doc, if_set)
                                  .field("dist_l_emu", &R::dist_l_emu, if_set)
                                  .field("dist_r_emu", &R::dist_r_emu, if_set)
                                  .field("dist_t_emu", &R::dist_t_emu, if_set)
                                  .field("dist_b_emu", &R::dist_b_emu, if_set)
                                  .field("alt", &R::alt, if_set)
                                  .field("decorative", &R::decorative, if_true);
    return codec;
}

std::expected<Image, serde::Error> deserialize_image(const serde::Json& value) { return serde::from_json<Image>(value); }

void serialize_image(std::string& out, const Image& image) { serde::append_json(out, image); }

}  // namespace ondrel::docs
