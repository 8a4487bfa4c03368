#pragma once
// The JSON form of the rich text of a render request: paragraphs, their runs, tab stops, borders
// and inline pictures, and the plain colours they use.
#include "render/input/text_input.hpp"
#include "render/rgba.hpp"
#include "serde/fwd.hpp"

namespace ondrel::render {

const serde::Codec& serde_codec(const Rgba*);
const serde::Codec& serde_codec(const CellImageInput*);
const serde::Codec& serde_codec(const RunFieldKind*);
const serde::Codec& serde_codec(const RunInput*);
const serde::Codec& serde_codec(const ParagraphAlign*);
const serde::Codec& serde_codec(const TabStopAlign*);
const serde::Codec& serde_codec(const TabStopLeader*);
const serde::Codec& serde_codec(const TabStop*);
const serde::Codec& serde_codec(const ParagraphBorderSideInput*);
const serde::Codec& serde_codec(const ParagraphBordersInput*);
const serde::Codec& serde_codec(const ParagraphInput*);
const serde::Codec& serde_codec(const TextAnchor*);
const serde::Codec& serde_codec(const TextVert*);
const serde::Codec& serde_codec(const TextWrap*);
const serde::Codec& autofit_codec();
const serde::Codec& serde_codec(const TextBody*);

namespace autofit {
const serde::Codec& serde_codec(const NormalAutofit*);
}  // namespace autofit

}  // namespace ondrel::render
