// The JSON form of the formatting records: border lines, shading, indentation, tab stops and the
// enumerations that name alignments, leaders and line rules.
#include "docs/model/enum_serde.hpp"
#include "docs/model/enum_text.hpp"
#include "docs/model/model_serde.hpp"
#include "serde/dsl.hpp"
#include "serde/sink.hpp"
#include "serde/source.hpp"

#include <string>

namespace ondrel::docs {

using namespace serde::dsl;

namespace {

// An open enumeration travels as its text: a named kind or any other text, kept as it came.
template <class E>
class OpenEnumCodec final : public serde::CustomCodec {
public:
    bool read(serde::Source& source, void* out) const override {
        std::string text;
        if (!source.read_string(text, "a string")) return false;
        *static_cast<E*>(out) = E::from_text(text);
        return true;
    }
    void write(serde::Sink& sink, const void* value) const override {
        sink.write_string(static_cast<const E*>(value)->text());
    }
};

}  // namespace

const serde::Codec& serde_codec(const ParagraphAlignment*) {
    return named_enum_codec<ParagraphAlignment>("ParagraphAlignment");
}

const serde::Codec& serde_codec(const LineRule*) {
    return named_enum_codec<LineRule>("LineRule");
}

const serde::Codec& serde_codec(const TabAlignment*) {
    return named_enum_codec<TabAlignment>("TabAlignment");
}

const serde::Codec& serde_codec(const TabLeader*) {
    return named_enum_codec<TabLeader>("TabLeader");
}

const serde::Codec& serde_codec(const BorderStyle*) {
    static const OpenEnumCodec<BorderStyle> codec;
    return codec;
}

const serde::Codec& serde_codec(const ShadingPattern*) {
    static const OpenEnumCodec<ShadingPattern> codec;
    return codec;
}

const serde::Codec& serde_codec(const BorderProperties*) {
    static const auto codec = record<BorderProperties>("BorderProperties")
                                  .field("style", &BorderProperties::style)
                                  .field("width_eighths_pt", &BorderProperties::width_eighths_pt)
                                  .field("color", &BorderProperties::color)
                                  .field("space_pt", &BorderProperties::space_pt, defaulted | skip_if_default)
                                  .field("shadow", &BorderProperties::shadow, if_true)
                                  .field("frame", &BorderProperties::frame, if_true)
                                  .field("theme_color", &BorderProperties::theme_color, if_not_empty)
                                  .field("theme_tint", &BorderProperties::theme_tint, if_not_empty)
                                  .field("theme_shade", &BorderProperties::theme_shade, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const Shading*) {
    static const auto codec = record<Shading>("Shading")
                                  .field("fill", &Shading::fill)
                                  .field("pattern", &Shading::pattern, defaulted)
                                  .field("color", &Shading::color, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const Indent*) {
    static const auto codec = record<Indent>("Indent")
                                  .field("left", &Indent::left, if_set)
                                  .field("right", &Indent::right, if_set)
                                  .field("first_line", &Indent::first_line, if_set)
                                  .field("hanging", &Indent::hanging, if_set);
    return codec;
}

const serde::Codec& serde_codec(const TabStop*) {
    static const auto codec = record<TabStop>("TabStop")
                                  .field("position_twips", &TabStop::position_twips)
                                  .field("alignment", &TabStop::alignment, defaulted)
                                  .field("leader", &TabStop::leader, defaulted)
                                  .field("legacy_alias", &TabStop::legacy_alias, if_true);
    return codec;
}

const serde::Codec& serde_codec(const ParagraphBorders*) {
    static const auto codec = record<ParagraphBorders>("ParagraphBorders")
                                  .field("top", &ParagraphBorders::top, if_set)
                                  .field("bottom", &ParagraphBorders::bottom, if_set)
                                  .field("left", &ParagraphBorders::left, if_set)
                                  .field("right", &ParagraphBorders::right, if_set)
                                  .field("between", &ParagraphBorders::between, if_set);
    return codec;
}

}  // namespace ondrel::docs
