// The JSON form of the two records a slide keeps beside its shapes: the drawn previews of its
// diagrams, and what its shape tree held for each shape in the file it came from (keyed by
// shape id in the slide, as a map whose keys are numbers in quotes).
#include "serde/dsl.hpp"
#include "slides/model/model_serde.hpp"

namespace ondrel::slides {

using namespace serde::dsl;

const serde::Codec& serde_codec(const DiagramPreview*) {
    using D = DiagramPreview;
    static const auto codec = record<D>("DiagramPreview")
                                  .field("source_id", &D::source_id)
                                  .field("name", &D::name, if_not_empty)
                                  .field("position", &D::position)
                                  .field("has_drawing", &D::has_drawing, defaulted)
                                  .field("shapes", &D::shapes, if_not_empty)
                                  .field("before_source_id", &D::before_source_id, if_set);
    return codec;
}

const serde::Codec& serde_codec(const OriginShape*) {
    using O = OriginShape;
    static const auto codec = record<O>("OriginShape")
                                  .field("kind", &O::kind)
                                  .field("attrs", &O::attrs)
                                  .field("z", &O::z, if_set)
                                  .field("pai", &O::pai, if_set)
                                  .field("decorativo", &O::decorativo, if_true)
                                  .field("ext_lst", &O::ext_lst, if_set);
    return codec;
}

}  // namespace ondrel::slides
