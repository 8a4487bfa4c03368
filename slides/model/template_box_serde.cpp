// The JSON form of a template edit's box. The operation that holds it is internally tagged, so
// the box is read from a buffered copy of the operation's members.
#include "serde/dsl.hpp"
#include "slides/model/template_box.hpp"

namespace ondrel::slides {

using namespace serde::dsl;

const serde::Codec& serde_codec(const Caixa*) {
    static const auto codec =
        record<Caixa>("Caixa").field("x", &Caixa::x).field("y", &Caixa::y).field("cx", &Caixa::cx).field("cy", &Caixa::cy);
    return codec;
}

}  // namespace ondrel::slides
