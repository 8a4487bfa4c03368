// The JSON form of the core-properties edit, shared by the word processor's document and the
// workbook: one descriptor, so both models write and read it alike.
#include "ooxml/core_properties_edit.hpp"
#include "serde/dsl.hpp"

namespace ondrel::ooxml {

using namespace serde::dsl;

const serde::Codec& serde_codec(const CorePropertiesEdit*) {
    using E = CorePropertiesEdit;
    static const auto codec = record<E>("CorePropertiesEdit")
                                  .field("title", &E::title, if_set)
                                  .field("creator", &E::creator, if_set)
                                  .field("subject", &E::subject, if_set)
                                  .field("keywords", &E::keywords, if_set)
                                  .field("description", &E::description, if_set);
    return codec;
}

}  // namespace ondrel::ooxml
