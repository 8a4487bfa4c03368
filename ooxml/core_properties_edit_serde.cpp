#include "ooxml/core_properties_edit_serde.hpp"

#include "serde/dsl.hpp"

namespace ondrel::ooxml {

using namespace serde::dsl;

const serde::Codec& serde_codec(const CorePropertiesEdit*) {
    static const auto codec = record<CorePropertiesEdit>("CorePropertiesEdit")
                                  .field("title", &CorePropertiesEdit::title, if_set)
                                  .field("creator", &CorePropertiesEdit::creator, if_set)
                                  .field("subject", &CorePropertiesEdit::subject, if_set)
                                  .field("keywords", &CorePropertiesEdit::keywords, if_set)
                                  .field("description", &CorePropertiesEdit::description, if_set);
    return codec;
}

}  // namespace ondrel::ooxml
