// The JSON form of the styles and numbering of a document: the style definitions, the raw pieces
// of the styles part, the document defaults, the resolved style cascade and the numbering table
// keyed by numbering id.
#include "docs/model/enum_serde.hpp"
#include "docs/model/enum_text.hpp"
#include "docs/model/model_serde.hpp"
#include "serde/detail/json_lexer.hpp"
#include "serde/detail/messages.hpp"
#include "serde/dsl.hpp"
#include "serde/serde.hpp"
#include "serde/sink.hpp"
#include "serde/source.hpp"

#include <string>
#include <string_view>

namespace ondrel::docs {

using namespace serde::dsl;

namespace {

constexpr std::string_view kNotANumberKey = "invalid value: expected key to be a number in quotes";
constexpr std::string_view kIdWord = "u64";

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A numbering id from its key text: plain decimal digits, as the writer puts them. The key is read
// as one JSON number, so a sign, a fraction or an exponent is met as such and refused by type;
// these messages carry no position, the key being a text of its own.
bool read_numbering_id(serde::Source& source, std::string_view key, std::uint64_t& id) {
    if (key.empty() || !(key[0] == '-' || is_digit(key[0]))) return source.fail(std::string(kNotANumberKey));
    const std::size_t first_digit = key[0] == '-' ? 1 : 0;
    if (key.size() > first_digit + 1 && key[first_digit] == '0' && is_digit(key[first_digit + 1])) {
        return source.fail("invalid number");
    }
    serde::Json number;
    serde::detail::JsonLexer lexer(key);
    if (!lexer.read_number(number)) return source.fail("invalid number");
    if (!lexer.at_end()) return source.fail(std::string(kNotANumberKey));
    switch (number.kind()) {
        case serde::JsonKind::UInt: id = number.as_u64(); return true;
        case serde::JsonKind::NegInt:
            return source.fail(serde::detail::invalid_value(serde::detail::found_int(number.as_i64()), kIdWord));
        default:
            return source.fail(serde::detail::invalid_type(serde::detail::found_float(number.as_f64()), kIdWord));
    }
}

// The numbering table: an object keyed by the decimal text of each id, written in ascending
// numeric order (the map's own order).
class NumberingCodec final : public serde::CustomCodec {
public:
    bool read(serde::Source& source, void* out) const override {
        auto& table = *static_cast<NumberingTable*>(out);
        const serde::Codec& levels = serde::codec_of<std::vector<NumberingLevel>>();
        if (!source.open_map("a map")) return false;
        std::string key;
        for (;;) {
            bool has = false;
            if (!source.next_entry(has)) return false;
            if (!has) break;
            std::uint64_t id = 0;
            if (!source.read_map_key_string(key) || !read_numbering_id(source, key, id)) return false;
            auto& slot = table[id];
            slot.clear();
            if (!serde::read_value(source, levels, &slot)) return false;
        }
        source.close_map();
        return true;
    }

    void write(serde::Sink& sink, const void* value) const override {
        const auto& table = *static_cast<const NumberingTable*>(value);
        const serde::Codec& levels = serde::codec_of<std::vector<NumberingLevel>>();
        sink.begin_map(table.size());
        for (const auto& [id, list] : table) {
            sink.write_key_u64(id);
            serde::write_value(sink, levels, &list);
        }
        sink.end_map();
    }

    bool is_empty(const void* value) const override { return static_cast<const NumberingTable*>(value)->empty(); }
};

}  // namespace

const serde::Codec& numbering_codec() {
    static const NumberingCodec codec;
    return codec;
}

const serde::Codec& serde_codec(const StyleType*) {
    return named_enum_codec<StyleType>("StyleType");
}

const serde::Codec& serde_codec(const StyleDefinition*) {
    using S = StyleDefinition;
    static const auto codec = record<S>("StyleDefinition")
                                  .field("style_id", &S::style_id)
                                  .field("style_type", &S::style_type, defaulted)
                                  .field("default", &S::default_, if_true)
                                  .field("custom", &S::custom, if_true)
                                  .field("name", &S::name, if_not_empty)
                                  .field("based_on", &S::based_on, if_set)
                                  .field("next", &S::next, if_set)
                                  .field("run_props_xml", &S::run_props_xml, if_set)
                                  .field("para_props_xml", &S::para_props_xml, if_set)
                                  .field("raw_children", &S::raw_children, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const StylesPreamble*) {
    using P = StylesPreamble;
    static const auto codec = record<P>("StylesPreamble")
                                  .field("doc_defaults_xml", &P::doc_defaults_xml, if_set)
                                  .field("latent_styles_xml", &P::latent_styles_xml, if_set)
                                  .field("root_extra_attrs", &P::root_extra_attrs, if_set);
    return codec;
}

const serde::Codec& serde_codec(const DocDefaults*) {
    using D = DocDefaults;
    static const auto codec = record<D>("DocDefaults")
                                  .field("font_family", &D::font_family, if_set)
                                  .field("size_half_points", &D::size_half_points, if_set)
                                  .field("line_twips", &D::line_twips, if_set)
                                  .field("line_rule", &D::line_rule, if_set)
                                  .field("after_twips", &D::after_twips, if_set);
    return codec;
}

const serde::Codec& serde_codec(const ParagraphSpacing*) {
    using P = ParagraphSpacing;
    static const auto codec = record<P>("ParagraphSpacing")
                                  .field("before_twips", &P::before_twips, if_set)
                                  .field("after_twips", &P::after_twips, if_set)
                                  .field("line_twips", &P::line_twips, if_set)
                                  .field("line_rule", &P::line_rule, if_set);
    return codec;
}

const serde::Codec& serde_codec(const StyleFormat*) {
    using F = StyleFormat;
    static const auto codec = record<F>("StyleFormat")
                                  .field("indent", &F::indent, if_set)
                                  .field("spacing", &F::spacing, if_set)
                                  .field("contextual_spacing", &F::contextual_spacing, if_set)
                                  .field("keep_next", &F::keep_next, if_set)
                                  .field("bold", &F::bold, if_set)
                                  .field("italic", &F::italic, if_set)
                                  .field("size", &F::size, if_set)
                                  .field("color", &F::color, if_set)
                                  .field("font_family", &F::font_family, if_set)
                                  .field("alignment", &F::alignment, if_set);
    return codec;
}

const serde::Codec& serde_codec(const NumberingLevel*) {
    using L = NumberingLevel;
    static const auto codec = record<L>("NumberingLevel")
                                  .field("level", &L::level)
                                  .field("format", &L::format)
                                  .field("text", &L::text)
                                  .field("start", &L::start)
                                  .field("indent", &L::indent, if_set)
                                  .field("suffix", &L::suffix, if_set)
                                  .field("restart", &L::restart, if_set);
    return codec;
}

std::expected<std::vector<StyleDefinition>, serde::Error> deserialize_style_definitions(const serde::Json& value) {
    return serde::from_json<std::vector<StyleDefinition>>(value);
}

std::expected<StyleCascade, serde::Error> deserialize_style_cascade(const serde::Json& value) {
    return serde::from_json<StyleCascade>(value);
}

void serialize_style_format(std::string& out, const StyleCascade& cascade) { serde::append_json(out, cascade); }

std::expected<std::optional<DocDefaults>, serde::Error> deserialize_doc_defaults(const serde::Json& value) {
    return serde::from_json<std::optional<DocDefaults>>(value);
}

std::expected<std::optional<StylesPreamble>, serde::Error> deserialize_styles_preamble(const serde::Json& value) {
    return serde::from_json<std::optional<StylesPreamble>>(value);
}

std::expected<NumberingTable, serde::Error> deserialize_numbering(const serde::Json& value) {
    NumberingTable table;
    if (auto read = serde::read_json_value(value, numbering_codec(), &table); !read) {
        return std::unexpected(std::move(read.error()));
    }
    return table;
}

}  // namespace ondrel::docs
