// The JSON form of the font-embedding option.
#include "docs/api/save_docx.hpp"
#include "serde/dsl.hpp"

namespace ondrel::docs::api {

using namespace ondrel::serde::dsl;

const serde::Codec& serde_codec(const EmbedFonts*) {
    static const auto codec =
        record<EmbedFonts>("OpcaoDeEmbutir").field("ligado", &EmbedFonts::ligado).field("soUsados", &EmbedFonts::so_usados);
    return codec;
}

}  // namespace ondrel::docs::api
