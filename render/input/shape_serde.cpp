// A style is read straight from the request inside a table cell and from the buffered members of
// a shape; the same descriptors serve both, the fill's kind index being accepted only in the latter.
#include "render/input/shape_serde.hpp"

#include "render/input/fill_serde.hpp"
#include "render/input/text_serde.hpp"
#include "serde/dsl.hpp"

namespace ondrel::render {

using namespace serde::dsl;

const serde::Codec& serde_codec(const LineSpec*) {
    static const auto codec = record<LineSpec>("LineSpec")
                                  .field("fill", &LineSpec::fill, &fill_codec)
                                  .field("width_emu", &LineSpec::width_emu);
    return codec;
}

// A left-out line is no line in both forms.
const serde::Codec& serde_codec(const ShapeStyle*) {
    static const auto codec = record<ShapeStyle>("ShapeStyle")
                                  .field("fill", &ShapeStyle::fill, &fill_codec)
                                  .field("line", &ShapeStyle::line, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const TableColumn*) {
    static const auto codec = record<TableColumn>("TableColumn").field("width_emu", &TableColumn::width_emu);
    return codec;
}

// A cell without "style" gets the empty style; every field has its default.
const serde::Codec& serde_codec(const TableCell*) {
    static const auto codec = record<TableCell>("TableCell")
                                  .field("text", &TableCell::text, defaulted)
                                  .field("style", &TableCell::style, defaulted)
                                  .field("col_span", &TableCell::col_span, defaulted)
                                  .field("row_span", &TableCell::row_span, defaulted)
                                  .field("h_merge", &TableCell::h_merge, defaulted)
                                  .field("v_merge", &TableCell::v_merge, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const TableRow*) {
    static const auto codec = record<TableRow>("TableRow")
                                  .field("height_emu", &TableRow::height_emu)
                                  .field("cells", &TableRow::cells, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const TableBody*) {
    static const auto codec =
        record<TableBody>("TableBody").field("columns", &TableBody::columns).field("rows", &TableBody::rows);
    return codec;
}

}  // namespace ondrel::render
