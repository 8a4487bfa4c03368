// The JSON form of runs: the run record with its marks, its tracked revision (tagged inside its
// own object by "type"), and its legacy form field.
#include "docs/model/enum_serde.hpp"
#include "docs/model/enum_text.hpp"
#include "docs/model/model_serde.hpp"
#include "serde/dsl.hpp"
#include "serde/serde.hpp"

namespace ondrel::docs {

using namespace serde::dsl;

namespace {

// The fields of one kind of revision. Both kinds carry the same two fields, so the record of
// either is the Revision itself; only the name in messages differs.
template <RevisionType K>
const serde::Codec& revision_fields() {
    static const auto codec = record<Revision>("Revision", K == RevisionType::Insertion ? "Insertion" : "Deletion")
                                  .field("author", &Revision::author)
                                  .field("timestamp_utc", &Revision::timestamp_utc, if_set);
    return codec;
}

// A revision is an enumeration on the wire (its kind is the tag) but one record in the model: the
// variant's content is the record, and choosing a variant sets its kind.
class RevisionCodec final : public serde::EnumCodec {
public:
    RevisionCodec() {
        repr = serde::EnumRepr::Internal;
        tag = "type";
        internal::name_enum(*this, "Revision");
        internal::add_variant(*this, to_text(RevisionType::Insertion), "Insertion", false,
                              &revision_fields<RevisionType::Insertion>);
        internal::add_variant(*this, to_text(RevisionType::Deletion), "Deletion", false,
                              &revision_fields<RevisionType::Deletion>);
    }
    std::size_t index(const void* value) const override {
        return static_cast<std::size_t>(static_cast<const Revision*>(value)->type);
    }
    const void* content(const void* value) const override { return value; }
    void* emplace(void* value, std::size_t index) const override {
        auto* revision = static_cast<Revision*>(value);
        *revision = Revision{.type = static_cast<RevisionType>(index)};
        return revision;
    }
};

}  // namespace

const serde::Codec& serde_codec(const VertAlign*) {
    return named_enum_codec<VertAlign>("VertAlign");
}

const serde::Codec& serde_codec(const RevisionType*) {
    return named_enum_codec<RevisionType>("RevisionType");
}

const serde::Codec& serde_codec(const Revision*) {
    static const RevisionCodec codec;
    return codec;
}

const serde::Codec& serde_codec(const FormFieldKind*) {
    return named_enum_codec<FormFieldKind>("FormFieldKind");
}

const serde::Codec& serde_codec(const FormField*) {
    static const auto codec = record<FormField>("FormField")
                                  .field("kind", &FormField::kind)
                                  .field("name", &FormField::name, if_not_empty)
                                  .field("value", &FormField::value, if_not_empty)
                                  .field("options", &FormField::options, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const Run*) {
    static const auto codec = record<Run>("Run")
                                  .field("text", &Run::text)
                                  .field("bold", &Run::bold, if_true)
                                  .field("italic", &Run::italic, if_true)
                                  .field("underline", &Run::underline, if_true)
                                  .field("strike", &Run::strike, if_true)
                                  .field("size", &Run::size, if_set)
                                  .field("color", &Run::color, if_set)
                                  .field("href", &Run::href, if_set)
                                  .field("revision", &Run::revision, if_set)
                                  .field("footnote_ref", &Run::footnote_ref, if_set)
                                  .field("endnote_ref", &Run::endnote_ref, if_set)
                                  .field("field_instr", &Run::field_instr, if_set)
                                  .field("form_field", &Run::form_field, if_set)
                                  .field("font_family", &Run::font_family, if_set)
                                  .field("highlight", &Run::highlight, if_set)
                                  .field("shading", &Run::shading, if_set)
                                  .field("vert_align", &Run::vert_align, if_set)
                                  .field("line_break", &Run::line_break, if_true)
                                  .field("page_break", &Run::page_break, if_true)
                                  .field("column_break", &Run::column_break, if_true)
                                  .field("rpr_extras_xml", &Run::rpr_extras_xml, if_set)
                                  .field("rtl", &Run::rtl, if_set)
                                  .field("hyperlink_style", &Run::hyperlink_style, if_true)
                                  .field("inline_image", &Run::inline_image, if_set)
                                  .field("inline_drawing_xml", &Run::inline_drawing_xml, if_set);
    return codec;
}

std::expected<std::vector<Run>, serde::Error> deserialize_runs(const serde::Json& value) {
    return serde::from_json<std::vector<Run>>(value);
}

std::expected<Run, serde::Error> deserialize_run(const serde::Json& value) { return serde::from_json<Run>(value); }

void serialize_runs(std::string& out, const std::vector<Run>& runs) { serde::append_json(out, runs); }

}  // namespace ondrel::docs
