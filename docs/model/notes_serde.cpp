// The JSON form of the document's notes and comments: footnotes and endnotes by id and text,
// comments and replies with their anchored ranges, and the tracked formatting changes kept as raw
// XML with their place in the body.
#include "docs/model/model_serde.hpp"
#include "serde/dsl.hpp"
#include "serde/serde.hpp"

namespace ondrel::docs {

using namespace serde::dsl;

const serde::Codec& serde_codec(const Comment*) {
    using C = Comment;
    static const auto codec = record<C>("Comment")
                                  .field("id", &C::id)
                                  .field("author", &C::author)
                                  .field("date", &C::date, if_not_empty)
                                  .field("text", &C::text)
                                  .field("range_paragraph_index", &C::range_paragraph_index, if_set)
                                  .field("range_text_preview", &C::range_text_preview, if_not_empty)
                                  .field("start_offset", &C::start_offset, if_set)
                                  .field("end_offset", &C::end_offset, if_set)
                                  .field("end_paragraph_index", &C::end_paragraph_index, if_set)
                                  .field("parent_id", &C::parent_id, if_set)
                                  .field("resolved", &C::resolved, if_true)
                                  .field("created_at", &C::created_at, defaulted | skip_if_default);
    return codec;
}

const serde::Codec& serde_codec(const Footnote*) {
    static const auto codec =
        record<Footnote>("Footnote").field("id", &Footnote::id).field("text", &Footnote::text);
    return codec;
}

const serde::Codec& serde_codec(const Endnote*) {
    static const auto codec = record<Endnote>("Endnote").field("id", &Endnote::id).field("text", &Endnote::text);
    return codec;
}

const serde::Codec& serde_codec(const FormatChangeAnchor*) {
    using A = FormatChangeAnchor;
    static const auto codec = record<A>("FormatChangeAnchor")
                                  .field("paragraph_index", &A::paragraph_index)
                                  .field("run_index", &A::run_index, if_set)
                                  .field("author", &A::author, if_not_empty)
                                  .field("timestamp_utc", &A::timestamp_utc, if_set)
                                  .field("raw_xml", &A::raw_xml);
    return codec;
}

std::expected<std::vector<Comment>, serde::Error> deserialize_comments(const serde::Json& value) {
    return serde::from_json<std::vector<Comment>>(value);
}

std::expected<std::vector<Footnote>, serde::Error> deserialize_footnotes(const serde::Json& value) {
    return serde::from_json<std::vector<Footnote>>(value);
}

std::expected<std::vector<Endnote>, serde::Error> deserialize_endnotes(const serde::Json& value) {
    return serde::from_json<std::vector<Endnote>>(value);
}

std::expected<std::vector<FormatChangeAnchor>, serde::Error> deserialize_format_change_anchors(
    const serde::Json& value) {
    return serde::from_json<std::vector<FormatChangeAnchor>>(value);
}

}  // namespace ondrel::docs
