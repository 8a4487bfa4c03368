// The JSON form of the document-wide settings: the look of the watermark, hyphenation, the
// editing restriction, the bibliography sources and the list of custom XML parts.
#include "docs/model/enum_serde.hpp"
#include "docs/model/enum_text.hpp"
#include "docs/model/model_serde.hpp"
#include "serde/dsl.hpp"
#include "serde/serde.hpp"
#include "serde/sink.hpp"
#include "serde/source.hpp"

#include <optional>
#include <string>

namespace ondrel::docs {

using namespace serde::dsl;

namespace {

// A new protection password travels from the front end to the save only: it is read like any
// optional text and never written, so no answer of the back end ever carries it.
class WriteOnlyInboundTextCodec final : public serde::CustomCodec {
    using Text = std::optional<std::string>;

public:
    bool read(serde::Source& source, void* out) const override {
        return serde::read_value(source, serde::codec_of<Text>(), out);
    }
    void write(serde::Sink& sink, const void* value) const override {
        serde::write_value(sink, serde::codec_of<Text>(), value);
    }
    bool is_empty(const void*) const override { return true; }
};

const serde::Codec& inbound_only_text_codec() {
    static const WriteOnlyInboundTextCodec codec;
    return codec;
}

}  // namespace

const serde::Codec& serde_codec(const ProtectionEdit*) {
    return named_enum_codec<ProtectionEdit>("DocumentProtectionEdit");
}

const serde::Codec& serde_codec(const BibType*) {
    return named_enum_codec<BibType>("BibEntryType");
}

const serde::Codec& serde_codec(const WatermarkStyle*) {
    using W = WatermarkStyle;
    static const auto codec = record<W>("WatermarkStyle")
                                  .field("font_family", &W::font_family, if_set)
                                  .field("color", &W::color, if_set)
                                  .field("opacity_pct", &W::opacity_pct, if_set)
                                  .field("horizontal", &W::horizontal, if_true);
    return codec;
}

const serde::Codec& serde_codec(const DocumentHyphenation*) {
    using H = DocumentHyphenation;
    static const auto codec = record<H>("DocumentHyphenation")
                                  .field("auto_hyphenation", &H::auto_hyphenation, defaulted)
                                  .field("hyphenation_zone_twips", &H::hyphenation_zone_twips, if_set)
                                  .field("do_not_hyphenate_caps", &H::do_not_hyphenate_caps, defaulted)
                                  .field("auto_hyphenation_present", &H::auto_hyphenation_present, if_true)
                                  .field("do_not_hyphenate_caps_present", &H::do_not_hyphenate_caps_present, if_true);
    return codec;
}

const serde::Codec& serde_codec(const DocumentProtection*) {
    using P = DocumentProtection;
    static const auto codec = record<P>("DocumentProtection")
                                  .field("edit", &P::edit)
                                  .field("enforced", &P::enforced, defaulted)
                                  .field("raw_attrs", &P::raw_attrs, if_not_empty)
                                  .field("set_password", &P::set_password, &inbound_only_text_codec,
                                         defaulted | skip_if_empty);
    return codec;
}

const serde::Codec& serde_codec(const BibEntry*) {
    static const auto codec = record<BibEntry>("BibEntry")
                                  .field("id", &BibEntry::id)
                                  .field("type", &BibEntry::type, defaulted)
                                  .field("authors", &BibEntry::authors)
                                  .field("year", &BibEntry::year)
                                  .field("title", &BibEntry::title)
                                  .field("publisher", &BibEntry::publisher, if_set);
    return codec;
}

const serde::Codec& serde_codec(const CustomXmlEntry*) {
    static const auto codec = record<CustomXmlEntry>("CustomXmlEntry")
                                  .field("path", &CustomXmlEntry::path)
                                  .field("byte_size", &CustomXmlEntry::byte_size);
    return codec;
}

std::expected<std::optional<WatermarkStyle>, serde::Error> deserialize_watermark_style(const serde::Json& value) {
    return serde::from_json<std::optional<WatermarkStyle>>(value);
}

std::expected<std::optional<DocumentHyphenation>, serde::Error> deserialize_document_hyphenation(
    const serde::Json& value) {
    return serde::from_json<std::optional<DocumentHyphenation>>(value);
}

std::expected<std::optional<DocumentProtection>, serde::Error> deserialize_document_protection(
    const serde::Json& value) {
    return serde::from_json<std::optional<DocumentProtection>>(value);
}

std::expected<std::vector<BibEntry>, serde::Error> deserialize_bib_entries(const serde::Json& value) {
    return serde::from_json<std::vector<BibEntry>>(value);
}

std::expected<std::vector<CustomXmlEntry>, serde::Error> deserialize_custom_xml_entries(const serde::Json& value) {
    return serde::from_json<std::vector<CustomXmlEntry>>(value);
}

}  // namespace ondrel::docs
