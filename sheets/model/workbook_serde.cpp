// The JSON form of the workbook-level records: one descriptor line per key, in key order.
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

// A named style always carries its format, written as an object even when it sets nothing.
const serde::Codec& serde_codec(const CellStyleDef*) {
    static const auto codec = record<CellStyleDef>("CellStyleDef")
                                  .field("name", &CellStyleDef::name)
                                  .field("xf_id", &CellStyleDef::xf_id)
                                  .field("builtin_id", &CellStyleDef::builtin_id, if_set)
                                  .field("custom_builtin", &CellStyleDef::custom_builtin, if_true)
                                  .field("hidden", &CellStyleDef::hidden, if_true)
                                  .field("format", &CellStyleDef::format, defaulted)
                                  .field("modified", &CellStyleDef::modified, if_true)
                                  .field("deleted", &CellStyleDef::deleted, if_true);
    return codec;
}

}  // namespace ondrel::sheets
