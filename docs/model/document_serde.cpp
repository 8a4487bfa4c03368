// The JSON form of the whole document: its 29 keys in declaration order, each left out on writing
// when it holds what the reader gives for an absent key, so that a document read and written back
// keeps every value the front end set. The nested records have descriptors of their own beside
// their types.
#include "docs/model/model_serde.hpp"
#include "serde/dsl.hpp"
#include "serde/serde.hpp"

namespace ondrel::docs {

using namespace serde::dsl;

const serde::Codec& serde_codec(const Document*) {
    using D = Document;
    static const auto codec = record<D>("Document")
                                  .field("blocks", &D::blocks)
                                  .field("headers", &D::headers, if_not_empty)
                                  .field("footers", &D::footers, if_not_empty)
                                  .field("header_variants", &D::header_variants, defaulted | skip_if_default)
                                  .field("footer_variants", &D::footer_variants, defaulted | skip_if_default)
                                  .field("comments", &D::comments, if_not_empty)
                                  .field("footnotes", &D::footnotes, if_not_empty)
                                  .field("footnotes_dirty", &D::footnotes_dirty, if_true)
                                  .field("watermark", &D::watermark, if_set)
                                  .field("watermark_style", &D::watermark_style, if_set)
                                  .field("columns", &D::columns, defaulted | skip_if_default)
                                  .field("bibliography", &D::bibliography, if_not_empty)
                                  .field("endnotes", &D::endnotes, if_not_empty)
                                  .field("endnotes_dirty", &D::endnotes_dirty, if_true)
                                  .field("sections", &D::sections, if_not_empty)
                                  .field("custom_xml_entries", &D::custom_xml_entries, if_not_empty)
                                  .field("styles", &D::styles, if_not_empty)
                                  .field("styles_preamble", &D::styles_preamble, if_set)
                                  .field("doc_defaults", &D::doc_defaults, if_set)
                                  .field("style_cascade", &D::style_cascade, if_not_empty)
                                  .field("numbering", &D::numbering, &numbering_codec, if_not_empty)
                                  .field("protection", &D::protection, if_set)
                                  .field("hyphenation", &D::hyphenation, if_set)
                                  .field("page_background", &D::page_background, if_set)
                                  .field("format_changes", &D::format_changes, if_not_empty)
                                  .field("even_and_odd_headers", &D::even_and_odd_headers, if_true)
                                  .field("read_only_recommended", &D::read_only_recommended, if_true)
                                  .field("remove_personal_data", &D::remove_personal_data, if_true)
                                  .field("core_properties", &D::core_properties, if_set);
    return codec;
}

std::expected<Document, serde::Error> deserialize_document(const serde::Json& value) {
    return serde::from_json<Document>(value);
}

void serialize_document(std::string& out, const Document& document) { serde::append_json(out, document); }

}  // namespace ondrel::docs
