#pragma once
// The JSON form of the slide render request, as the PDF export's "slides" argument carries it.
#include <expected>

#include "render/input/slide_input.hpp"
#include "serde/error.hpp"
#include "serde/fwd.hpp"

namespace ondrel::render {

const serde::Codec& serde_codec(const SlideLayoutInput*);
const serde::Codec& serde_codec(const SlidesEngineInput*);

// The whole request, all or nothing: the first read error, in key order, is the only result.
std::expected<SlidesEngineInput, serde::Error> read_slides_engine_input(const serde::Json& value);

}  // namespace ondrel::render
