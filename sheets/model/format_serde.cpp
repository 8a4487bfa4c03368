// The JSON and MessagePack form of cell formats: one descriptor line per key, in key order.
//
// Plain flags are written only when true and optional values only when set, so a format at its
// defaults is `{}` (the empty map 0x80). Every key may be absent on reading; `locked` and
// `formula_hidden` keep three states, the other flags two. A cell names its format either by a
// bare number (an index into the workbook's `cell_formats`, kept until the save resolves it) or
// by the whole record; that slot has its own codec below.
#include "serde/dsl.hpp"
#include "serde/source.hpp"
#include "serde/sink.hpp"
#include "sheets/model/format.hpp"

#include <limits>
#include <memory>
#include <string>

namespace ondrel::sheets {

using namespace serde::dsl;

namespace {
constexpr Opt kFormatFlag = defaulted | skip_if_false;
constexpr Opt kFormatIfSet = defaulted | skip_if_none;
}  // namespace

const serde::Codec& serde_codec(const UnderlineStyle*) {
    static const auto codec = unit_enum<UnderlineStyle>("UnderlineStyle", wire_names<UnderlineStyle>());
    return codec;
}

const serde::Codec& serde_codec(const BorderEdge*) {
    static const auto codec = record<BorderEdge>("BorderEdge")
                                  .field("style", &BorderEdge::style)
                                  .field("color", &BorderEdge::color, kFormatIfSet);
    return codec;
}

const serde::Codec& serde_codec(const CellBorders*) {
    static const auto codec = record<CellBorders>("CellBorders")
                                  .field("top", &CellBorders::top, kFormatIfSet)
                                  .field("right", &CellBorders::right, kFormatIfSet)
                                  .field("bottom", &CellBorders::bottom, kFormatIfSet)
                                  .field("left", &CellBorders::left, kFormatIfSet)
                                  .field("diagonal", &CellBorders::diagonal, kFormatIfSet)
                                  .field("diagonal_up", &CellBorders::diagonal_up, kFormatFlag)
                                  .field("diagonal_down", &CellBorders::diagonal_down, kFormatFlag);
    return codec;
}

const serde::Codec& serde_codec(const CellFormat*) {
    static const auto codec = record<CellFormat>("CellFormat")
                                  .field("bold", &CellFormat::bold, kFormatFlag)
                                  .field("italic", &CellFormat::italic, kFormatFlag)
                                  .field("underline", &CellFormat::underline, kFormatIfSet)
                                  .field("color", &CellFormat::color, kFormatIfSet)
                                  .field("bg_color", &CellFormat::bg_color, kFormatIfSet)
                                  .field("align", &CellFormat::align, kFormatIfSet)
                                  .field("num_format", &CellFormat::num_format, kFormatIfSet)
                                  .field("pattern_type", &CellFormat::pattern_type, kFormatIfSet)
                                  .field("font_family", &CellFormat::font_family, kFormatIfSet)
                                  .field("font_size", &CellFormat::font_size, kFormatIfSet)
                                  .field("border", &CellFormat::border, kFormatIfSet)
                                  .field("borders", &CellFormat::borders, kFormatIfSet)
                                  .field("valign", &CellFormat::valign, kFormatIfSet)
                                  .field("wrap_text", &CellFormat::wrap_text, kFormatFlag)
                                  .field("text_rotation", &CellFormat::text_rotation, kFormatIfSet)
                                  .field("indent", &CellFormat::indent, kFormatIfSet)
                                  .field("shrink_to_fit", &CellFormat::shrink_to_fit, kFormatFlag)
                                  .field("strike", &CellFormat::strike, kFormatFlag)
                                  .field("font_scheme", &CellFormat::font_scheme, kFormatIfSet)
                                  .field("quote_prefix", &CellFormat::quote_prefix, kFormatFlag)
                                  .field("locked", &CellFormat::locked, kFormatIfSet)
                                  .field("formula_hidden", &CellFormat::formula_hidden, kFormatIfSet)
                                  .field("vert_align", &CellFormat::vert_align, kFormatIfSet)
                                  .field("font_family_id", &CellFormat::font_family_id, kFormatIfSet)
                                  .field("font_charset", &CellFormat::font_charset, kFormatIfSet)
                                  .field("gradient_fill_xml", &CellFormat::gradient_fill_xml, kFormatIfSet)
                                  .field("style_xf_id", &CellFormat::style_xf_id, kFormatIfSet);
    return codec;
}

const serde::Codec& serde_codec(const ColumnFormatRange*) {
    static const auto codec = record<ColumnFormatRange>("ColumnFormatRange")
                                  .field("first", &ColumnFormatRange::first)
                                  .field("last", &ColumnFormatRange::last)
                                  .field("format", &ColumnFormatRange::format);
    return codec;
}

namespace {

constexpr std::string_view kFormatOrIndex = "um objeto CellFormat ou um índice numérico de `cell_formats`";

// null (or nil): no format; a non-negative integer in an unsigned form: an index record; a map:
// the whole format. Everything else, the array form of a format and integers in a signed
// MessagePack form included, is refused.
class FormatHandleCodec final : public serde::CustomCodec {
public:
    bool read(serde::Source& source, void* out) const override {
        auto& handle = *static_cast<FormatHandle*>(out);
        serde::ValueKind kind{};
        if (!source.peek(kind)) return false;
        switch (kind) {
            case serde::ValueKind::Null: {
                bool was_null = false;
                if (!source.take_null(was_null)) return false;
                handle.reset();
                return true;
            }
            case serde::ValueKind::UInt: {
                std::uint64_t id = 0;
                if (!source.read_uint(id, std::numeric_limits<std::uint64_t>::max(), "u64")) return false;
                if (id > std::numeric_limits<std::uint32_t>::max()) {
                    return source.fail("format_id " + std::to_string(id) + " não cabe em u32");
                }
                handle = make_format_index(static_cast<std::uint32_t>(id));
                return true;
            }
            case serde::ValueKind::Map: {
                // Read in place: a format has 27 members, and a sheet may hold a million of them.
                auto shared = std::make_shared<SharedCellFormat>();
                if (!serde::read_value(source, serde::codec_of<CellFormat>(), &shared->format)) return false;
                handle = std::move(shared);
                return true;
            }
            default: return source.reject_value(kFormatOrIndex);
        }
    }

    void write(serde::Sink& sink, const void* value) const override {
        const auto& handle = *static_cast<const FormatHandle*>(value);
        if (!handle) {
            sink.write_null();
        } else if (handle->format_id) {
            sink.write_u64(*handle->format_id);
        } else {
            serde::write_value(sink, serde::codec_of<CellFormat>(), &handle->format);
        }
    }

    bool is_empty(const void* value) const override { return !*static_cast<const FormatHandle*>(value); }
};

}  // namespace

const serde::Codec& format_handle_codec() {
    static const FormatHandleCodec codec;
    return codec;
}

}  // namespace ondrel::sheets
