// The JSON form of the workbook-level records.
#include "serde/dsl.hpp"
#include "sheets/model/workbook.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

const serde::Codec& serde_codec(const DefaultFont*) {
    static const auto codec = record<DefaultFont>("DefaultFont")
                                  .field("font_family", &DefaultFont::font_family, defaulted | skip_if_none)
                                  .field("font_size", &DefaultFont::font_size, defaulted | skip_if_none);
    return codec;
}

}  // namespace ondrel::sheets
